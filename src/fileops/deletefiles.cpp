#include "fileops/changefailure.h"
#include "fileops/operations.h"
#include "fileops/workspace.h"
#include "panes/drivelistbox.h"
#include "panes/filelistbox.h"
#include "platform/copyprogress.h"
#include "platform/drives.h"
#include "platform/fsops.h"
#include "platform/messagebox.h"
#include "platform/namecodec.h"

#include <algorithm>

namespace fileops {

namespace {

// The drives the two panes show, each once: the worker reads their figures so that the
// panels need no query of their own.
QList<platform::Drive> drivesOfPanes(Workspace &ws)
{
    QList<platform::Drive> result;
    for (const panes::PaneSide side : {panes::PaneSide::Left, panes::PaneSide::Right}) {
        const std::optional<platform::Drive> drive =
            platform::driveByText(ws.pane(side).drive->Drive());
        if (drive && std::none_of(result.begin(), result.end(), [&](const platform::Drive &d) {
                return d.mountPoint == drive->mountPoint;
            }))
            result.append(*drive);
    }
    return result;
}

} // namespace

void deleteSelectedFiles(Workspace &ws, panes::PaneSide side)
{
    const panes::Pane &pane = ws.pane(side);
    // The names are taken once, in list order: the list is refreshed only after the
    // loop, and what goes is what was selected when the command started. The directory
    // cannot change meanwhile, since every window is blocked while the run goes on.
    QList<QString> names;
    for (const int row : pane.file->selectedRows())
        names.append(pane.file->List(row));
    const QString prefix = panes::PaneFilePath(pane, QString());
    // Check1 cannot change during the run either.
    const bool ask = !ws.record().Check1;
    // The disk panels are filled after every file; the mount table is read once.
    const platform::DriveListHold driveList;
    const QList<platform::Drive> paneDrives = drivesOfPanes(ws);

    platform::CopyProgress progress;
    progress.filesTotal.store(names.size());
    // The loop runs off the window's thread so that the window keeps answering; the
    // questions, messages and panels run on the window's thread, in the loop's order.
    const auto loop = [&] {
        for (const QString &name : names) {
            if (progress.cancelRequested.load())
                return;
            const QString path = prefix + name;
            progress.setCurrentName(platform::displayName(name));
            bool confirmed = true;
            if (ask)
                platform::runOnWindowThread([&] {
                    confirmed = platform::MessageBox(
                                    ws.ownerWindow(),
                                    platform::displayName(path) + QStringLiteral("を削除します"),
                                    platform::MbYesNo | platform::MbIconQuestion |
                                        platform::MbDefaultButton2,
                                    QStringLiteral("ファイル削除")) == platform::IdYes;
                });
            progress.filesDone.fetch_add(1);
            if (!confirmed)
                continue;
            const int error = platform::removeFile(path);
            if (!error) {
                for (const platform::Drive &drive : paneDrives)
                    platform::prefetchDiskSpace(drive);
            }
            platform::runOnWindowThread([&] {
                if (error) {
                    // Told, and the next selected file is still offered.
                    reportChangeFailure(ws.ownerWindow(), Change::DeleteFile, path, error);
                    return;
                }
                ws.UpdateDiskStatus(panes::PaneSide::Left);
                ws.UpdateDiskStatus(panes::PaneSide::Right);
            });
        }
    };
    if (!names.isEmpty())
        platform::runWithProgress(ws.ownerWindow(), QStringLiteral("ファイル削除"), progress,
                                  platform::RunShowDelayMs, loop);

    ws.pane(panes::PaneSide::Left).file->Refresh();
    ws.pane(panes::PaneSide::Right).file->Refresh();
}

} // namespace fileops
