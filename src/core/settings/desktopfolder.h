#pragma once

#include <QString>

namespace settings {

// The folder the first desktop choice (Option1) stands for. With the variable "windir"
// set and not empty, as where the settings came from, it is the "ﾃﾞｽｸﾄｯﾌﾟ" folder under
// the folder windir names; otherwise it is the user's desktop directory (XDG_DESKTOP_DIR,
// "~/デスクトップ" under a Japanese desktop).
QString systemDesktopFolder();

} // namespace settings
