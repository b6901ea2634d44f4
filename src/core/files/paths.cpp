/*
 * Builds directory paths around the platform separator and turns a pane's selection into the two
 * forms another program takes. The selection becomes a text of decoded paths, one a line, and a
 * URI list percent-encoded from the paths' raw bytes.
 */
#include "core/files/paths.h"

#include "core/files/trashinfo.h"
#include "core/platform/fs.h"
#include "core/platform/namecodec.h"

#include <QStringList>

#include <vector>

namespace files {

QString dirWithSeparator(const QString &path)
{
    return path.endsWith(platform::Separator) ? path : path + platform::Separator;
}

bool endsInSeparator(const QString &path)
{
    return path.endsWith(platform::Separator);
}

PathsToHand pathsToHand(const QString &directory, const platform::ListedNames &selected)
{
    const QByteArray dir = platform::encodeName(directory);
    std::vector<QByteArray> paths;
    // With nothing selected the folder itself is handed, as its encoded path, with no slash added.
    if (selected.entries.empty()) {
        paths.push_back(dir);
    } else {
        // The slash is added only when missing, so a root "/" does not become "//" before each
        // name.
        const QByteArray prefix = dir.endsWith('/') ? dir : dir + '/';
        paths.reserve(selected.entries.size());
        for (std::size_t i = 0; i < selected.entries.size(); ++i)
            paths.push_back(prefix + selected.encoded(i));
    }
    QStringList lines;
    PathsToHand hand;
    for (const QByteArray &path : paths) {
        lines << platform::decodeName(path);
        // The bytes themselves, so a name that is not valid UTF-8 reaches the other
        // program as it is.
        hand.uriList += "file://" + encodeTrashPath(path) + "\r\n";
    }
    // Lines are joined by "\n" with no final newline, while every line of the URI list ends in CR
    // LF.
    hand.text = lines.join(QLatin1Char('\n'));
    return hand;
}

} // namespace files
