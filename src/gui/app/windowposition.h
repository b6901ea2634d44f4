#pragma once

#include "core/settings/inifile.h"
#include "core/settings/settingsrecord.h"

class QWidget;

namespace app {

// The main window's place when none is stored, in twips (screen coordinates of the
// window's outer corner).
inline constexpr int DefaultTop = 2355;
inline constexpr int DefaultLeft = 2085;

// Places window's outer corner at the `top` and `left` of section `main` of the settings
// file (twips). Call it before the window is first shown, so that the window manager puts
// the frame's corner there.
// The default place stands in when `top` is empty, when either value is not a whole
// number, and when the stored place would put the window wholly off every screen.
void restoreWindowPosition(QWidget &window);

// Writes `top`, then `left`, of section `main`: the window's outer corner in twips when
// record.rememberWindowPosition is set (when it is minimised, maximised or full screen, the outer
// corner it last had in its normal state, followed since restoreWindowPosition), empty texts
// otherwise. Where the platform cannot tell the window's place (Wayland), a
// set Check6 leaves both keys as they are. Both keys go in one save; returns its failure, if any
// (error 0 when none).
settings::WriteResult saveWindowPosition(const QWidget &window,
                                         const settings::SettingsRecord &record);

} // namespace app
