#pragma once

#include "core/platform/fs.h"

#include <QByteArray>
#include <QString>

namespace files {

// path with the separator appended, unless it already ends in one (a drive root).
QString dirWithSeparator(const QString &path);
// Whether a directory path ends in the separator, which only the root of a drive does
// ("/"); a mount point such as "/media/usb" does not.
bool endsInSeparator(const QString &path);

// The full paths of the selected entries of directory, the folder itself when none is
// selected, as another program takes them: text holds one path a line, each as the name
// codec decodes it; uriList is a "text/uri-list" of file URIs whose paths keep the names'
// bytes (platform spelling, percent-encoded), each line ended by CR LF.
struct PathsToHand
{
    QString text;
    QByteArray uriList;
};
PathsToHand pathsToHand(const QString &directory, const platform::ListedNames &selected);

} // namespace files
