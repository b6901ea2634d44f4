#pragma once

#include "core/settings/inifile.h"

class QWidget;

namespace settings {

// Tells the user that a save of the settings file failed, in the program's one failure form:
// the file's path, then "設定を保存できませんでした：" and the system's reason, style 48,
// title "設定保存エラー". Shows nothing for a result without error.
void reportSaveFailure(QWidget *owner, const WriteResult &result);

} // namespace settings
