#include "fileops/operations.h"

#include "fileops/workspace.h"
#include "panes/dirlistbox.h"
#include "panes/pane.h"
#include "platform/messagebox.h"
#include "platform/namecodec.h"
#include "platform/treecopy.h"

namespace fileops {

void copyDirectoryTree(Workspace &ws, panes::PaneSide side)
{
    using panes::PaneSide;
    QWidget *owner = ws.ownerWindow();
    const QString source = panes::paneDirectory(ws.pane(side));
    if (panes::isDriveRoot(source)) {
        platform::MessageBox(owner, QStringLiteral("フォルダを選択してください"),
                             platform::MbIconExclamation, QStringLiteral("フォルダ選択"));
        return;
    }
    const QString target = panes::paneDirectory(ws.pane(panes::opposite(side)));
    const QString question = platform::displayName(source) + QStringLiteral("を") +
                             platform::displayName(target) +
                             QStringLiteral("にコピーしてもいいですか？");
    if (platform::MessageBox(owner, question, platform::MbYesNo | platform::MbIconQuestion,
                             QStringLiteral("フォルダコピー")) != platform::IdYes)
        return;

    // Returns when the copy has ended, however it ended; the window painted meanwhile.
    platform::ShellFileOperation(owner, source, target, 2);

    ws.pane(PaneSide::Left).dir->Refresh();
    ws.pane(PaneSide::Right).dir->Refresh();
    // A drive that cannot be queried keeps its panels as they were; the copy is done.
    ws.UpdateDiskStatus(PaneSide::Left);
    ws.UpdateDiskStatus(PaneSide::Right);
}

} // namespace fileops
