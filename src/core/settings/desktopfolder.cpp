/*
 * Builds the system desktop folder path: a fixed name under windir's directory when set, else Qt's
 * desktop location.
 */
#include "core/settings/desktopfolder.h"

#include "core/files/paths.h"
#include "core/platform/namecodec.h"

#include <QStandardPaths>

namespace settings {

QString systemDesktopFolder()
{
    const QByteArray windir = qgetenv("windir");
    // A windir set to nothing counts as unset and falls through.
    if (!windir.isEmpty())
        return files::dirWithSeparator(platform::decodeName(windir)) +
               QStringLiteral("ﾃﾞｽｸﾄｯﾌﾟ"); // a folder's name
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

} // namespace settings
