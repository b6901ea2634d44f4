/*
 * Reports a failed settings save to the user under the file's display name. A result with error 0
 * shows nothing.
 */
#include "settings/savefailure.h"

#include "platform/messagebox.h"
#include "platform/namecodec.h"

namespace settings {

void reportSaveFailure(QWidget *owner, const WriteResult &result)
{
    if (!result.error)
        return;
    platform::reportFailure(owner, platform::displayName(result.path), QStringLiteral("設定を保存"),
                            QStringLiteral("設定保存エラー"), result.error);
}

} // namespace settings
