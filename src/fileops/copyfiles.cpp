#include "fileops/operations.h"

#include "fileops/workspace.h"
#include "panes/filelistbox.h"
#include "panes/pane.h"
#include "platform/copyprogress.h"
#include "platform/filecopy.h"
#include "platform/fs.h"
#include "platform/messagebox.h"
#include "platform/namecodec.h"

namespace fileops {

namespace {

using panes::PaneSide;

const QString ErrorTitle = QStringLiteral("エラー");

enum class RunEnd
{
    Normal,
    Failed,
    Cancelled
};

void reportExisting(Workspace &ws, const QString &name)
{
    platform::MessageBox(ws.ownerWindow(),
                         platform::displayName(name) +
                             QStringLiteral("がディレクトリの中にあります"),
                         platform::MbIconExclamation, ErrorTitle);
}

bool updateBothPanels(Workspace &ws)
{
    return ws.UpdateDiskStatus(PaneSide::Left) && ws.UpdateDiskStatus(PaneSide::Right);
}

} // namespace

void copySelectedFiles(Workspace &ws, PaneSide side)
{
    panes::Pane &source = ws.pane(side);
    panes::Pane &target = ws.pane(panes::opposite(side));
    // Quoted by the abort message, so it lives for the whole run.
    QString sourcePath;

    const RunEnd end = [&] {
        // The lists are not read again inside the loop: the rows keep naming what was
        // listed when the run began. Every window is blocked while a copy's progress
        // window or a message is up, so the selection cannot change under the loop.
        for (const int i : source.file->selectedRows()) {
            const QString name = source.file->List(i);
            sourcePath = panes::PaneFilePath(source, name);
            const QString targetPath = panes::PaneFilePath(target, name);
            // Any entry of that name counts: a hidden file, a directory or a symlink is
            // never copied over or into.
            if (platform::pathExists(targetPath)) {
                reportExisting(ws, name);
                continue;
            }
            const platform::CopyResult r =
                platform::copyFileShowingProgress(ws.ownerWindow(), sourcePath, targetPath);
            if (r.outcome == platform::CopyOutcome::TargetExists ||
                r.outcome == platform::CopyOutcome::SameFile) {
                // Taken since the test above (or the very file itself): nothing written.
                reportExisting(ws, name);
                continue;
            }
            if (r.outcome == platform::CopyOutcome::Cancelled)
                return RunEnd::Cancelled;
            if (!r.ok() || !updateBothPanels(ws))
                return RunEnd::Failed;
        }
        // Only the left-to-right direction reads the panels once more at the end.
        target.file->Refresh();
        if (side == PaneSide::Left && !updateBothPanels(ws))
            return RunEnd::Failed;
        return RunEnd::Normal;
    }();

    if (end == RunEnd::Normal)
        return;
    if (end == RunEnd::Cancelled)
        platform::MessageBox(ws.ownerWindow(),
                             QStringLiteral("コピーを中止しました。") +
                                 platform::displayName(sourcePath) +
                                 QStringLiteral("以降のファイルはコピーされていません"),
                             platform::MbIconInformation, QStringLiteral("ファイルコピー"));
    else
        platform::MessageBox(ws.ownerWindow(),
                             QStringLiteral("ディスクがいっぱいです。") +
                                 platform::displayName(sourcePath) +
                                 QStringLiteral("のファイルコピーは途中で終了しました"),
                             platform::MbIconExclamation, ErrorTitle);
    ws.pane(PaneSide::Left).file->Refresh();
    ws.pane(PaneSide::Right).file->Refresh();
    ws.UpdateDiskStatus(PaneSide::Left);
    ws.UpdateDiskStatus(PaneSide::Right);
}

} // namespace fileops
