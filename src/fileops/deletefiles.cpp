#include "fileops/changefailure.h"
#include "fileops/operations.h"
#include "fileops/panedrives.h"
#include "fileops/workspace.h"
#include "panes/filelistbox.h"
#include "platform/copyprogress.h"
#include "platform/drives.h"
#include "platform/fsops.h"
#include "platform/messagebox.h"
#include "platform/namecodec.h"

namespace fileops {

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
    progress.setNameList(&names);
    // The loop runs off the window's thread so that the window keeps answering; the
    // questions, messages and panels run on the window's thread, in the loop's order.
    // Questions and messages wait for the user; the panels are handed over without
    // waiting (a failed update changes nothing in a delete run).
    const auto loop = [&](platform::WindowQueue &window) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (progress.cancelRequested.load())
                return;
            const QString path = prefix + names.at(i);
            progress.currentIndex.store(i);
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
            if (const int error = platform::removeFile(path)) {
                // Told, and the next selected file is still offered.
                platform::runOnWindowThread([&] {
                    reportChangeFailure(ws.ownerWindow(), Change::DeleteFile, path, error);
                });
                continue;
            }
            for (const platform::Drive &drive : paneDrives)
                platform::prefetchDiskSpace(drive);
            window.post([&ws] {
                ws.UpdateDiskStatus(panes::PaneSide::Left);
                ws.UpdateDiskStatus(panes::PaneSide::Right);
            });
        }
    };
    if (!names.isEmpty())
        platform::runWithProgress(ws.ownerWindow(), QStringLiteral("ファイル削除"), progress,
                                  platform::RunShowDelayMs, [&] {
                                      platform::WindowQueue window;
                                      loop(window);
                                      // The last panels are filled before the lists are
                                      // refreshed.
                                      window.drain();
                                  });

    ws.pane(panes::PaneSide::Left).file->Refresh();
    ws.pane(panes::PaneSide::Right).file->Refresh();
}

} // namespace fileops
