#include "fileops/changefailure.h"
#include "fileops/operations.h"
#include "fileops/workspace.h"
#include "panes/filelistbox.h"
#include "platform/fsops.h"
#include "platform/messagebox.h"
#include "platform/namecodec.h"

namespace fileops {

void deleteSelectedFiles(Workspace &ws, panes::PaneSide side)
{
    const panes::Pane &pane = ws.pane(side);
    // The names are taken once, in list order: the list is refreshed only after the
    // loop, and what goes is what was selected when the command started.
    QList<QString> names;
    for (const int row : pane.file->selectedRows())
        names.append(pane.file->List(row));

    for (const QString &name : names) {
        const QString path = panes::PaneFilePath(pane, name);
        if (!ws.record().Check1) {
            const int answer = platform::MessageBox(
                ws.ownerWindow(), platform::displayName(path) + QStringLiteral("を削除します"),
                platform::MbYesNo | platform::MbIconQuestion | platform::MbDefaultButton2,
                QStringLiteral("ファイル削除"));
            if (answer != platform::IdYes)
                continue;
        }
        if (const int error = platform::removeFile(path)) {
            // Told, and the next selected file is still offered.
            reportChangeFailure(ws.ownerWindow(), Change::DeleteFile, path, error);
            continue;
        }
        ws.UpdateDiskStatus(panes::PaneSide::Left);
        ws.UpdateDiskStatus(panes::PaneSide::Right);
    }

    ws.pane(panes::PaneSide::Left).file->Refresh();
    ws.pane(panes::PaneSide::Right).file->Refresh();
}

} // namespace fileops
