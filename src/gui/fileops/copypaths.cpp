#include "core/files/trashinfo.h"
#include "core/platform/namecodec.h"
#include "gui/fileops/operations.h"
#include "gui/fileops/workspace.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace fileops {

void copySelectedPaths(Workspace &ws, panes::PaneSide side)
{
    const platform::ListedNames selected = ws.selectedNames(side);
    const QByteArray dir = platform::encodeName(ws.directory(side));
    std::vector<QByteArray> paths;
    if (selected.entries.empty()) {
        paths.push_back(dir);
    } else {
        const QByteArray prefix = dir.endsWith('/') ? dir : dir + '/';
        for (std::size_t i = 0; i < selected.entries.size(); ++i)
            paths.push_back(prefix + selected.encoded(i));
    }
    QStringList lines;
    QByteArray uris;
    for (const QByteArray &path : paths) {
        lines << platform::decodeName(path);
        // The bytes themselves, so a name that is not valid UTF-8 reaches the other
        // program as it is.
        uris += "file://" + files::encodeTrashPath(path) + "\r\n";
    }
    auto *mime = new QMimeData;
    mime->setText(lines.join(QLatin1Char('\n')));
    mime->setData(QStringLiteral("text/uri-list"), uris);
    QGuiApplication::clipboard()->setMimeData(mime);
}

} // namespace fileops
