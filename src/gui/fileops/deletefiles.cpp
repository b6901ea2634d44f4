#include "core/platform/drives.h"
#include "core/platform/fsops.h"
#include "core/platform/namecodec.h"
#include "core/platform/opendirectory.h"
#include "gui/fileops/changefailure.h"
#include "gui/fileops/operations.h"
#include "gui/fileops/panedrives.h"
#include "gui/fileops/workspace.h"
#include "gui/widgets/copyprogress.h"
#include "gui/widgets/messagebox.h"

namespace fileops {

void deleteSelectedFiles(Workspace &ws, panes::PaneSide side)
{
    // The panes follow the disk again after the run's own refreshes.
    const LiveRefreshHold hold(ws);
    // The names are taken once, in list order: the list is refreshed only after the
    // loop, and what goes is what was selected when the command started. The directory
    // cannot change meanwhile, since every window is blocked while the run goes on.
    const platform::ListedNames selected = ws.selectedNames(side);
    // Decoded by the worker: a few hundred thousand names would hold the window.
    QList<QString> names;
    const QString prefix = ws.filePath(side, QString());
    const QByteArray dirPath = platform::encodeName(ws.directory(side));
    // Check1 cannot change during the run either.
    const bool ask = !ws.record().deleteWithoutConfirmation;
    // The disk panels are filled after every file; the mount table is read once.
    const platform::DriveListHold driveList;
    const QList<platform::Drive> paneDrives = drivesOfPanes(ws);

    files::CopyProgress progress;
    progress.filesTotal.store(static_cast<qint64>(selected.entries.size()));
    progress.bytesTotal.store(-1);
    progress.setNameList(&names);
    // The loop runs off the window's thread so that the window keeps answering; the
    // questions, messages and panels run on the window's thread, in the loop's order.
    // Questions and messages wait for the user; the panels are handed over without
    // waiting (a failed update changes nothing in a delete run).
    const auto loop = [&](widgets::WindowQueue &window) {
        names = selected.decoded();
        // The folder is opened once and every file removed from that open folder: one
        // swapped for a link to another while the run goes on loses nothing of the other.
        // A folder that cannot be opened fails every removal with its reason.
        platform::OpenDirectory dir;
        platform::OpenDirectory::open(dirPath, &dir);
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (progress.cancelRequested.load())
                return;
            const QString path = prefix + names.at(i);
            progress.currentIndex.store(i);
            bool confirmed = true;
            if (ask)
                widgets::runOnWindowThread([&] {
                    confirmed =
                        widgets::messageBox(
                            ws.ownerWindow(),
                            platform::displayNameInText(path) + QStringLiteral("を削除します"),
                            widgets::MbYesNo | widgets::MbIconQuestion | widgets::MbDefaultButton2,
                            QStringLiteral("ファイル削除")) == widgets::IdYes;
                });
            progress.filesDone.fetch_add(1);
            if (!confirmed)
                continue;
            const int error =
                dir.isOpen()
                    ? platform::removeFileAt(dir, selected.encoded(static_cast<std::size_t>(i)))
                    : dir.openError();
            if (error) {
                // Told, and the next selected file is still offered.
                widgets::runOnWindowThread([&] {
                    reportChangeFailure(ws.ownerWindow(), Change::DeleteFile, path, error);
                });
                continue;
            }
            for (const platform::Drive &drive : paneDrives)
                platform::prefetchDiskSpace(drive);
            window.post([&ws] {
                ws.updateDiskStatus(panes::PaneSide::Left);
                ws.updateDiskStatus(panes::PaneSide::Right);
            });
        }
    };
    if (!selected.entries.empty())
        widgets::runWithProgress(ws.ownerWindow(), QStringLiteral("ファイル削除"), progress,
                                 widgets::RunShowDelayMs, [&] {
                                     widgets::WindowQueue window;
                                     loop(window);
                                     // The last panels are filled before the lists are
                                     // refreshed.
                                     window.drain();
                                 });

    ws.refreshFiles(panes::PaneSide::Left);
    ws.refreshFiles(panes::PaneSide::Right);
}

} // namespace fileops
