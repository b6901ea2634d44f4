#pragma once

#include <QString>

namespace files {

// path with the separator appended, unless it already ends in one (a drive root).
QString dirWithSeparator(const QString &path);
// Whether a directory path ends in the separator, which only the root of a drive does
// ("/"); a mount point such as "/media/usb" does not.
bool endsInSeparator(const QString &path);

} // namespace files
