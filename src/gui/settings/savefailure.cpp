/*
 * Reports a failed settings save through the shared failure dialog, showing the path as the name
 * codec makes it displayable.
 */
#include "gui/settings/savefailure.h"

#include "core/platform/namecodec.h"
#include "gui/widgets/messagebox.h"

namespace settings {

void reportSaveFailure(QWidget *owner, const WriteResult &result)
{
    // A result with no error is a successful save, so nothing is shown.
    if (!result.error)
        return;
    widgets::reportFailure(owner, platform::displayNameInText(result.path),
                           QStringLiteral("設定を保存"), QStringLiteral("設定保存エラー"),
                           result.error);
}

} // namespace settings
