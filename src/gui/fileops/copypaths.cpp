/*
 * Puts the paths of a pane's selected names on the clipboard both as plain text and as a
 * text/uri-list, each built by files::pathsToHand.
 */
#include "core/files/paths.h"
#include "gui/fileops/operations.h"
#include "gui/fileops/workspace.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace fileops {

void copySelectedPaths(Workspace &ws, panes::PaneSide side)
{
    const files::PathsToHand paths = files::pathsToHand(ws.directory(side), ws.selectedNames(side));
    auto *mime = new QMimeData;
    mime->setText(paths.text);
    mime->setData(QStringLiteral("text/uri-list"), paths.uriList);
    // The clipboard takes ownership of mime.
    QGuiApplication::clipboard()->setMimeData(mime);
}

} // namespace fileops
