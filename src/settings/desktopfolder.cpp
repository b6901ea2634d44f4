/*
 * Finds the desktop folder. When the windir environment variable is set and not empty, it is a
 * fixed name under that folder; otherwise it is Qt's writable desktop location.
 */
#include "settings/desktopfolder.h"

#include "panes/pathrules.h"
#include "platform/namecodec.h"

#include <QStandardPaths>

namespace settings {

QString systemDesktopFolder()
{
    const QByteArray windir = qgetenv("windir");
    if (!windir.isEmpty())
        return panes::DirWithSeparator(platform::decodeName(windir)) + QStringLiteral("ﾃﾞｽｸﾄｯﾌﾟ");
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

} // namespace settings
