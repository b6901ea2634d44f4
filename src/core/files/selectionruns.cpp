/*
 * Runs the copy and the delete of a pane's selected files on the calling thread, one name at a
 * time in list order. Each run first stores its file count in CopyProgress. NameList then decodes
 * the names and lends them to the progress window while the run lasts, and FigureReader rereads
 * the panes' drive space after each handled file. The folders are opened once, and every file is
 * reached relative to them by its encoded name. Cancel is checked before each file, and also
 * inside the copy's byte callback; each outcome goes to SelectionEvents before the run moves on or
 * ends.
 */
#include "core/files/selectionruns.h"

#include "core/files/copyprogress.h"
#include "core/files/paths.h"
#include "core/platform/filecopy.h"
#include "core/platform/namecodec.h"
#include "core/platform/opendirectory.h"

#include <cerrno>

namespace files {

namespace {

// The run's names, decoded on its own thread (a few hundred thousand names would hold
// the window), and shown by the progress window while the run holds them.
class NameList
{
public:
    // The names are decoded into m_names before the progress is pointed at them. m_progress is
    // borrowed, so the CopyProgress must outlive this object.
    NameList(const platform::ListedNames &names, CopyProgress &progress)
        : m_names(names.decoded()), m_progress(progress)
    {
        m_progress.setNameList(&m_names);
    }
    ~NameList()
    {
        // The window may read the name once more after the run: it keeps the last one.
        const qint64 index = m_progress.currentIndex.load();
        // An index outside the list leaves an empty name instead of reading past the end.
        m_progress.setCurrentName(index >= 0 && index < m_names.size() ? m_names.at(index)
                                                                       : QString());
        // The pointer is cleared here, before m_names is destroyed with this object.
        m_progress.setNameList(nullptr);
    }
    NameList(const NameList &) = delete;
    NameList &operator=(const NameList &) = delete;

    const QList<QString> &names() const { return m_names; }

private:
    QList<QString> m_names;
    CopyProgress &m_progress;
};

// Reads the figures of the panes' drives, each drive once, here on the run's thread.
class FigureReader
{
public:
    explicit FigureReader(const SelectionJob &job) : m_left(job.leftDrive), m_right(job.rightDrive)
    {
    }

    PaneFigures read() const
    {
        PaneFigures figures;
        figures.left = readOne(m_left);
        // Both panes on one mount point share a single query: left and right both "/home" read the
        // disk once.
        figures.right = m_right == m_left ? figures.left : readOne(m_right);
        return figures;
    }

private:
    static std::optional<platform::DiskSpace> readOne(const QString &mountPoint)
    {
        // A side without a mount point has no figures, so PaneFigures::known() is false.
        if (mountPoint.isEmpty())
            return std::nullopt;
        return platform::diskSpace(platform::Drive{mountPoint, QString()});
    }

    QString m_left;
    QString m_right;
};

RunResult ended(RunEnd end, const QString &path)
{
    RunResult result;
    result.end = end;
    result.path = path;
    return result;
}

// Any of the three errors counts as a full disk, whether the source or the target side reported
// it.
bool isFullDisk(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

} // namespace

RunResult copySelection(const SelectionJob &job, CopyProgress &progress, SelectionEvents &events)
{
    const std::size_t count = job.names.entries.size();
    progress.filesTotal.store(static_cast<qint64>(count));
    // An empty selection returns the default result, Done with an empty path, without opening
    // either folder.
    if (count == 0)
        return {};
    const NameList list(job.names, progress);
    const QList<QString> &names = list.names();
    const QString sourcePrefix = dirWithSeparator(job.sourceDirectory);
    const QString targetPrefix = dirWithSeparator(job.targetDirectory);
    const FigureReader figures(job);

    // A folder that cannot be opened fails the first copy with its reason.
    platform::OpenDirectory sourceDir;
    // The return value is not checked here: a source folder that failed to open is left to
    // copyFileAt.
    platform::OpenDirectory::open(platform::encodeName(job.sourceDirectory), &sourceDir);
    platform::OpenDirectory targetDir;
    // Leftover temporaries are removed only when the target folder opened.
    if (platform::OpenDirectory::open(platform::encodeName(job.targetDirectory), &targetDir) == 0)
        platform::removeStaleTemporaries(targetDir);
    // The byte total is taken once before the loop, from the source folder as it was opened.
    progress.bytesTotal.store(platform::totalFileLength(sourceDir, job.names));
    qint64 bytesBase = 0;
    platform::CopyControl control;
    // done counts only the current file's bytes, and bytesBase adds those of the files before it.
    // For example, 3000 done after earlier files of 5000 stores 8000. The callback returns false
    // once a cancel is requested.
    control.progress = [&](qint64 done, qint64) {
        progress.bytesDone.store(bytesBase + done);
        return !progress.cancelRequested.load();
    };
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        const QString sourcePath = sourcePrefix + name;
        if (progress.cancelRequested.load())
            return ended(RunEnd::Cancelled, sourcePath);
        progress.currentIndex.store(i);
        const QByteArray encoded = job.names.encoded(static_cast<std::size_t>(i));
        // Any entry of that name counts: a hidden file, a directory or a symlink is never
        // copied over or into. One taken after this test (or the very file itself) makes
        // the copy write nothing and is told the same way.
        platform::CopyResult r;
        if (platform::existsAt(targetDir, encoded))
            r.outcome = platform::CopyOutcome::TargetExists;
        else
            r = platform::copyFileAt(sourceDir, encoded, targetDir, encoded, control);
        switch (r.outcome) {
        case platform::CopyOutcome::Copied:
            break;
        case platform::CopyOutcome::TargetExists:
        // A passed-over file counts as done but adds no bytes and makes no fileDone call.
        case platform::CopyOutcome::SameFile:
            events.targetExists(name);
            progress.filesDone.fetch_add(1);
            continue;
        case platform::CopyOutcome::Cancelled:
            return ended(RunEnd::Cancelled, sourcePath);
        case platform::CopyOutcome::NotRegular:
            events.failed(SelectionFailure::NotRegular, sourcePath, 0);
            return ended(RunEnd::Failed, sourcePath);
        case platform::CopyOutcome::SourceError:
        case platform::CopyOutcome::TargetError: {
            const bool target = r.outcome == platform::CopyOutcome::TargetError;
            const SelectionFailure kind = isFullDisk(r.error) ? SelectionFailure::FullDisk
                                          : target            ? SelectionFailure::CannotWrite
                                                              : SelectionFailure::CannotRead;
            // The reported path is the target only for a write failure that is not a full disk;
            // the run's result path is always the source.
            events.failed(kind,
                          target && kind != SelectionFailure::FullDisk ? targetPrefix + name
                                                                       : sourcePath,
                          r.error);
            return ended(RunEnd::Failed, sourcePath);
        }
        }
        // The next file counts on from the figure the callback stored last.
        bytesBase = progress.bytesDone.load();
        progress.filesDone.fetch_add(1);
        // Figures are reread after every copied file, and a false answer stops the run on this
        // file.
        if (!events.fileDone(figures.read()))
            return ended(RunEnd::Stopped, sourcePath);
    }
    // The path is the last name even when that file was passed over, and the figures are read once
    // more.
    return {RunEnd::Done, sourcePrefix + names.last(), figures.read()};
}

RunResult deleteSelection(const SelectionJob &job, CopyProgress &progress, SelectionEvents &events)
{
    const std::size_t count = job.names.entries.size();
    progress.filesTotal.store(static_cast<qint64>(count));
    // A bytesTotal of -1 means the delete has no byte figure.
    progress.bytesTotal.store(-1);
    if (count == 0)
        return {};
    const NameList list(job.names, progress);
    const QList<QString> &names = list.names();
    const QString prefix = dirWithSeparator(job.sourceDirectory);
    const FigureReader figures(job);

    // A folder that cannot be opened fails every removal with its reason.
    platform::OpenDirectory dir;
    platform::OpenDirectory::open(platform::encodeName(job.sourceDirectory), &dir);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString path = prefix + names.at(i);
        if (progress.cancelRequested.load())
            return ended(RunEnd::Cancelled, path);
        progress.currentIndex.store(i);
        // With confirmEach off, confirmDelete is never called.
        const bool confirmed = !job.confirmEach || events.confirmDelete(path);
        // A declined file still counts as done, so filesDone reaches filesTotal even when some
        // files are kept.
        progress.filesDone.fetch_add(1);
        if (!confirmed)
            continue;
        // If the folder did not open, its open error stands in for every file, so each one is
        // reported as CannotDelete.
        const int error =
            dir.isOpen()
                ? platform::removeFileAt(dir, job.names.encoded(static_cast<std::size_t>(i)))
                : dir.openError();
        if (error) {
            events.failed(SelectionFailure::CannotDelete, path, error);
            // Unlike the copy, a failed removal goes on to the next file.
            continue;
        }
        if (!events.fileDone(figures.read()))
            return ended(RunEnd::Stopped, path);
    }
    // The delete's Done carries no path and no figures.
    return {};
}

} // namespace files
