#include "gui/fileops/operations.h"

#include "core/platform/drives.h"
#include "core/platform/filecopy.h"
#include "core/platform/fs.h"
#include "core/platform/namecodec.h"
#include "core/platform/opendirectory.h"
#include "gui/fileops/changefailure.h"
#include "gui/fileops/panedrives.h"
#include "gui/fileops/workspace.h"
#include "gui/widgets/copyprogress.h"
#include "gui/widgets/messagebox.h"

#include <cerrno>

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
    widgets::messageBox(ws.ownerWindow(),
                        platform::displayNameInText(name) +
                            QStringLiteral("がディレクトリの中にあります"),
                        widgets::MbIconExclamation, ErrorTitle);
}

// A copy that failed for want of space is told with the designed message; any other
// failure is told as it was, with the path that failed and the system's reason.
bool isFullDisk(const platform::CopyResult &r)
{
    return (r.outcome == platform::CopyOutcome::SourceError ||
            r.outcome == platform::CopyOutcome::TargetError) &&
           (r.error == ENOSPC || r.error == EDQUOT || r.error == EFBIG);
}

void reportCopyFailure(Workspace &ws, const platform::CopyResult &r, const QString &sourcePath,
                       const QString &targetPath)
{
    if (r.outcome == platform::CopyOutcome::NotRegular)
        reportChangeFailure(ws.ownerWindow(), Change::CopyFile, sourcePath,
                            QStringLiteral("通常のファイルではありません"));
    else
        reportChangeFailure(
            ws.ownerWindow(), Change::CopyFile,
            r.outcome == platform::CopyOutcome::TargetError ? targetPath : sourcePath, r.error);
}

bool updateBothPanels(Workspace &ws)
{
    return ws.updateDiskStatus(PaneSide::Left) && ws.updateDiskStatus(PaneSide::Right);
}

} // namespace

void copySelectedFiles(Workspace &ws, PaneSide side)
{
    const PaneSide targetSide = panes::opposite(side);
    // The panes follow the disk again after the run's own refreshes.
    const LiveRefreshHold hold(ws);
    // Quoted by the abort message, so it lives for the whole run.
    QString sourcePath;
    // The copy that ended the run, if one did, and its target.
    platform::CopyResult failure;
    QString failedTarget;

    // The lists are not read again inside the loop: the names are what was listed and
    // selected when the run began. The directories cannot change during the run either,
    // since every window is blocked while it goes on.
    const platform::ListedNames selected = ws.selectedNames(side);
    // Decoded by the worker: a few hundred thousand names would hold the window.
    QList<QString> names;
    const QByteArray sourceDirPath = platform::encodeName(ws.directory(side));
    const QByteArray targetDirPath = platform::encodeName(ws.directory(targetSide));
    const QString sourcePrefix = ws.filePath(side, QString());
    const QString targetPrefix = ws.filePath(targetSide, QString());
    // The disk panels are filled after every file; the mount table is read once.
    const platform::DriveListHold driveList;
    const QList<platform::Drive> paneDrives = drivesOfPanes(ws);

    files::CopyProgress progress;
    progress.filesTotal.store(static_cast<qint64>(selected.entries.size()));
    progress.setNameList(&names);
    RunEnd end = RunEnd::Normal;
    // The loop runs off the window's thread so that the window keeps answering; what
    // it shows or updates runs on the window's thread, in the loop's order.
    const auto loop = [&](widgets::WindowQueue &window, std::atomic<qsizetype> &lateFailure) {
        names = selected.decoded();
        // Both folders are opened once and every file is copied between those open
        // folders: a folder swapped for a link to another while the run goes on still
        // gets the rest, and nothing goes anywhere else. A folder that cannot be opened
        // fails the first copy with its reason.
        platform::OpenDirectory sourceDir;
        platform::OpenDirectory::open(sourceDirPath, &sourceDir);
        platform::OpenDirectory targetDir;
        if (platform::OpenDirectory::open(targetDirPath, &targetDir) == 0)
            platform::removeStaleTemporaries(targetDir);
        qint64 bytesBase = 0;
        {
            const auto lengths = platform::fileLengths(sourceDir, selected);
            qint64 total = 0;
            for (const auto &length : lengths)
                total += length.value_or(0);
            progress.bytesTotal.store(total);
        }
        platform::CopyControl control;
        control.progress = [&](qint64 done, qint64) {
            progress.bytesDone.store(bytesBase + done);
            return !progress.cancelRequested.load();
        };
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (const qsizetype failed = lateFailure.load(); failed >= 0) {
                sourcePath = sourcePrefix + names.at(failed);
                return RunEnd::Failed;
            }
            const QString &name = names.at(i);
            sourcePath = sourcePrefix + name;
            if (progress.cancelRequested.load())
                return RunEnd::Cancelled;
            progress.currentIndex.store(i);
            const QString targetPath = targetPrefix + name;
            const QByteArray encoded = selected.encoded(static_cast<std::size_t>(i));
            // Any entry of that name counts: a hidden file, a directory or a symlink is
            // never copied over or into.
            if (platform::existsAt(targetDir, encoded)) {
                widgets::runOnWindowThread([&] { reportExisting(ws, name); });
                progress.filesDone.fetch_add(1);
                continue;
            }
            const platform::CopyResult r =
                platform::copyFileAt(sourceDir, encoded, targetDir, encoded, control);
            if (r.outcome == platform::CopyOutcome::TargetExists ||
                r.outcome == platform::CopyOutcome::SameFile) {
                // Taken since the test above (or the very file itself): nothing written.
                widgets::runOnWindowThread([&] { reportExisting(ws, name); });
                progress.filesDone.fetch_add(1);
                continue;
            }
            if (r.outcome == platform::CopyOutcome::Cancelled)
                return RunEnd::Cancelled;
            if (!r.ok()) {
                failure = r;
                failedTarget = targetPath;
                return RunEnd::Failed;
            }
            bytesBase = progress.bytesDone.load();
            progress.filesDone.fetch_add(1);
            for (const platform::Drive &drive : paneDrives)
                platform::prefetchDiskSpace(drive);
            if (ws.diskStatusReadable(PaneSide::Left) && ws.diskStatusReadable(PaneSide::Right)) {
                // The panels will be filled: the next file need not wait for them. Should
                // the window find otherwise after all, the run ends at the next file.
                window.post([&ws, &lateFailure, i] {
                    qsizetype none = -1;
                    if (!updateBothPanels(ws))
                        lateFailure.compare_exchange_strong(none, i);
                });
                continue;
            }
            bool updated = false;
            widgets::runOnWindowThread([&] { updated = updateBothPanels(ws); });
            if (!updated)
                return RunEnd::Failed;
        }
        return RunEnd::Normal;
    };
    if (!selected.entries.empty())
        widgets::runWithProgress(ws.ownerWindow(), QStringLiteral("ファイルコピー"), progress,
                                 widgets::RunShowDelayMs, [&] {
                                     std::atomic<qsizetype> lateFailure{-1};
                                     widgets::WindowQueue window;
                                     end = loop(window, lateFailure);
                                     // The panels of the last files are filled before
                                     // the run's own end refreshes anything.
                                     window.drain();
                                     if (const qsizetype failed = lateFailure.load();
                                         failed >= 0 && end != RunEnd::Failed) {
                                         sourcePath = sourcePrefix + names.at(failed);
                                         end = RunEnd::Failed;
                                     }
                                 });

    if (end == RunEnd::Normal) {
        // Only the left-to-right direction reads the panels once more at the end.
        ws.refreshFiles(targetSide);
        if (side == PaneSide::Left && !updateBothPanels(ws))
            end = RunEnd::Failed;
    }
    if (end == RunEnd::Normal)
        return;
    if (end == RunEnd::Cancelled)
        widgets::messageBox(ws.ownerWindow(),
                            QStringLiteral("コピーを中止しました。") +
                                platform::displayNameInText(sourcePath) +
                                QStringLiteral("以降のファイルはコピーされていません"),
                            widgets::MbIconInformation, QStringLiteral("ファイルコピー"));
    else if (!failure.ok() && !isFullDisk(failure))
        reportCopyFailure(ws, failure, sourcePath, failedTarget);
    else
        widgets::messageBox(ws.ownerWindow(),
                            QStringLiteral("ディスクがいっぱいです。") +
                                platform::displayNameInText(sourcePath) +
                                QStringLiteral("のファイルコピーは途中で終了しました"),
                            widgets::MbIconExclamation, ErrorTitle);
    ws.refreshFiles(PaneSide::Left);
    ws.refreshFiles(PaneSide::Right);
    ws.updateDiskStatus(PaneSide::Left);
    ws.updateDiskStatus(PaneSide::Right);
}

} // namespace fileops
