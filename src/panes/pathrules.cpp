/*
 * Side marks and path helpers for the panes; a path that ends in the platform separator counts as
 * a drive root.
 */
#include "panes/pathrules.h"

#include "platform/fs.h"

namespace panes {

QString sideMark(PaneSide side)
{
    return side == PaneSide::Left ? QStringLiteral("Ｌ") : QStringLiteral("Ｒ");
}

QString DirWithSeparator(const QString &path)
{
    return path.endsWith(platform::Separator) ? path : path + platform::Separator;
}

bool isDriveRoot(const QString &path)
{
    return path.endsWith(platform::Separator);
}

} // namespace panes
