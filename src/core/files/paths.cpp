#include "core/files/paths.h"

#include "core/platform/fs.h"

namespace files {

QString dirWithSeparator(const QString &path)
{
    return path.endsWith(platform::Separator) ? path : path + platform::Separator;
}

bool endsInSeparator(const QString &path)
{
    return path.endsWith(platform::Separator);
}

} // namespace files
