#include "gui/fileops/operations.h"

#include "core/files/paths.h"
#include "core/platform/namecodec.h"
#include "gui/fileops/treecopywindow.h"
#include "gui/fileops/workspace.h"
#include "gui/widgets/messagebox.h"

namespace fileops {

void copyDirectoryTree(Workspace &ws, panes::PaneSide side)
{
    using panes::PaneSide;
    QWidget *owner = ws.ownerWindow();
    const QString source = ws.directory(side);
    if (files::endsInSeparator(source)) {
        widgets::tell(owner, widgets::Tell::Warning, QStringLiteral("フォルダを選択してください"),
                      QStringLiteral("フォルダ選択"));
        return;
    }
    const QString target = ws.directory(panes::opposite(side));
    const QString question = platform::displayNameInText(source) + QStringLiteral("を") +
                             platform::displayNameInText(target) +
                             QStringLiteral("にコピーしてもいいですか？");
    if (!widgets::ask(owner, question, QStringLiteral("フォルダコピー"), widgets::Default::Yes))
        return;

    // The panes follow the disk again after the run's own refreshes.
    const LiveRefreshHold hold(ws);
    // Returns when the copy has ended, however it ended; the window painted meanwhile.
    copyOrMoveTree(owner, source, target, files::TreeCopyMode::Copy);

    ws.refreshDirectories(PaneSide::Left);
    ws.refreshDirectories(PaneSide::Right);
    // A drive that cannot be queried keeps its panels as they were; the copy is done.
    ws.updateDiskStatus(PaneSide::Left);
    ws.updateDiskStatus(PaneSide::Right);
}

} // namespace fileops
