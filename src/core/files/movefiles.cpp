/*
 * Moves listed entries one by one between two opened directories. Each entry is renamed without
 * replacing when the folders allow it. Otherwise it is copied (a symlink is recreated from its
 * text), synced with its folder, and only then removed at the source. A name already present at
 * the target is reported and skipped. The first error or a Cancel ends the run with the index of
 * the entry it stopped on. Byte progress is a running base of the finished files plus the copy's
 * own count.
 */
#include "core/files/movefiles.h"

#include "core/files/trashinfo.h"
#include "core/platform/durable.h"
#include "core/platform/encodedfs.h"
#include "core/platform/opendirectory.h"

#include <cerrno>

namespace files {

namespace {

MoveRunResult failed(qsizetype index, platform::CopyOutcome outcome, int error, bool targetSide)
{
    MoveRunResult r;
    r.end = MoveEnd::Failed;
    r.index = index;
    r.failure = {outcome, error};
    r.targetSide = targetSide;
    return r;
}

} // namespace

MoveRunResult moveFiles(const QByteArray &sourcePath, const QByteArray &targetPath,
                        const platform::ListedNames &names, CopyProgress &progress,
                        MoveEvents &events)
{
    using platform::CopyOutcome;
    platform::OpenDirectory sourceDir;
    platform::OpenDirectory targetDir;
    if (const int error = platform::OpenDirectory::open(sourcePath, &sourceDir))
        return failed(0, CopyOutcome::SourceError, error, false);
    if (const int error = platform::OpenDirectory::open(targetPath, &targetDir))
        return failed(0, CopyOutcome::TargetError, error, true);
    platform::removeStaleTemporaries(targetDir);
    // Totalled before the first move, so the byte figure has its full length from the start.
    progress.bytesTotal.store(platform::totalFileLength(sourceDir, names));
    platform::EntryStatus sourceFolder;
    platform::EntryStatus targetFolder;
    platform::statusAt(sourceDir, ".", &sourceFolder, true);
    platform::statusAt(targetDir, ".", &targetFolder, true);
    // folderWay changes only inside the Rename branch, after a rename has given its result.
    MoveWay folderWay = chooseMoveWay(sourceFolder.device, targetFolder.device);

    qint64 bytesBase = 0;
    platform::CopyControl control;
    control.noFollow = true;
    // Adds the files already moved to the copy's count. For example, after files of 100 and 50
    // bytes, 30 bytes into the third shows 180. Returning false asks the copy to stop once Cancel
    // is set.
    control.progress = [&](qint64 done, qint64) {
        progress.bytesDone.store(bytesBase + done);
        return !progress.cancelRequested.load();
    };
    for (std::size_t i = 0; i < names.entries.size(); ++i) {
        const auto index = static_cast<qsizetype>(i);
        // Checked between files, so a Cancel never stops a rename or removal halfway. The index is
        // the first file left untouched.
        if (progress.cancelRequested.load()) {
            MoveRunResult r;
            r.end = MoveEnd::Cancelled;
            r.index = index;
            return r;
        }
        progress.currentIndex.store(index);
        const QByteArray name = names.encoded(i);
        // Any entry of that name counts: nothing is moved over or into it.
        if (platform::existsAt(targetDir, name)) {
            events.targetExists(index);
            progress.filesDone.fetch_add(1);
            continue;
        }
        platform::EntryStatus status;
        if (const int error = platform::statusAt(sourceDir, name, &status, false))
            return failed(index, CopyOutcome::SourceError, error, false);
        MoveWay way = folderWay;
        if (way == MoveWay::Rename) {
            const int error = platform::renameNoReplaceAt(sourceDir, name, targetDir, name);
            // The name appeared after the check above, so it is treated the same way.
            if (error == EEXIST) {
                events.targetExists(index);
                progress.filesDone.fetch_add(1);
                continue;
            }
            // Any other error lets moveWayAfterRename choose a way. If that is still Rename, the
            // error is a failure on the source side.
            way = error == 0 ? MoveWay::Rename : moveWayAfterRename(error);
            if (way == MoveWay::Rename && error != 0)
                return failed(index, CopyOutcome::SourceError, error, false);
            // Two mounts of one file system: the rest of the run copies as well.
            folderWay = way;
        }
        if (way == MoveWay::CopyThenRemove) {
            // A symlink is recreated from its link text rather than copied through its target.
            if (status.kind == platform::EntryKind::Symlink) {
                QByteArray link;
                if (const int error = platform::readSymlinkAt(sourceDir, name, &link))
                    return failed(index, CopyOutcome::SourceError, error, false);
                const int error = platform::makeSymlinkAt(link, targetDir, name);
                if (error == EEXIST) {
                    events.targetExists(index);
                    progress.filesDone.fetch_add(1);
                    continue;
                }
                if (error != 0)
                    return failed(index, CopyOutcome::TargetError, error, true);
            } else {
                const platform::CopyResult copied =
                    platform::copyFileAt(sourceDir, name, targetDir, name, control);
                // SameFile is treated like an existing target: nothing is copied and the source
                // stays.
                if (copied.outcome == CopyOutcome::TargetExists ||
                    copied.outcome == CopyOutcome::SameFile) {
                    events.targetExists(index);
                    progress.filesDone.fetch_add(1);
                    continue;
                }
                if (copied.outcome == CopyOutcome::Cancelled) {
                    MoveRunResult r;
                    r.end = MoveEnd::Cancelled;
                    r.index = index;
                    return r;
                }
                // targetSide follows the copy's own outcome, so a TargetError is reported against
                // the target path.
                if (!copied.ok())
                    return failed(index, copied.outcome, copied.error,
                                  copied.outcome == CopyOutcome::TargetError);
                // The file and then its folder are synced, so the new entry is on disk before the
                // source is removed. On failure the copy is removed, leaving the file only at its
                // source.
                int error = platform::syncFileAt(targetDir, name);
                if (error == 0)
                    error = platform::syncDirectory(targetDir);
                if (error != 0) {
                    platform::removeFileAt(targetDir, name);
                    return failed(index, CopyOutcome::TargetError, error, true);
                }
            }
            // The copy is whole and on the disk: only now does the source go. Where it
            // cannot, the copy goes again, so the file stays whole at one place.
            if (const int error = platform::removeFileAt(sourceDir, name)) {
                platform::removeFileAt(targetDir, name);
                return failed(index, CopyOutcome::SourceError, error, false);
            }
        }
        // bytesBase grows by the source size read before the move, which the next file's progress
        // builds on.
        bytesBase += status.size;
        progress.bytesDone.store(bytesBase);
        progress.filesDone.fetch_add(1);
        events.moved(index);
    }
    // A default result: Normal end and index -1.
    return {};
}

} // namespace files
