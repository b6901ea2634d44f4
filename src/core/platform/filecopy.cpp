#include "core/platform/filecopy.h"
#include "core/platform/testseam.h"

#include "core/platform/namecodec.h"
#include "core/platform/opendirectory.h"
#include "core/platform/ownedtemporary.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <optional>

namespace platform {

namespace {

using Method = TestSeam::CopyMethod;

TestSeam::CopyFaultHook &faultHook()
{
    static TestSeam::CopyFaultHook hook;
    return hook;
}

Method &firstMethod()
{
    static Method method = Method::CopyFileRange;
    return method;
}

// Without a progress callback one request moves as much as the kernel takes at once.
constexpr qint64 WholeRequest = qint64(1) << 30;
constexpr std::size_t ReadWriteBuffer = std::size_t(1) << 20;

// A fast path that is refused for this pair of files before anything has moved: the
// next way is tried instead.
bool unsupported(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EBADF;
}

// Moves the content of in to out, one chunk per call, falling from one way to the
// next while nothing has moved yet.
class ContentMover
{
public:
    ContentMover(int in, int out, qint64 sourceLength)
        : m_in(in), m_out(out), m_length(sourceLength), m_method(firstMethod())
    {
    }

    // Bytes moved, 0 at the end of the source, or -1 with *error set and *sourceSide
    // telling whether reading (rather than writing) failed.
    qint64 move(qint64 request, qint64 done, int *error, bool *sourceSide)
    {
        *sourceSide = false;
        for (;;) {
            if (m_method == Method::CopyFileRange) {
                const ssize_t n = ::copy_file_range(m_in, nullptr, m_out, nullptr,
                                                    static_cast<std::size_t>(request), 0);
                if (n > 0)
                    return n;
                // Some file systems (proc, sys) answer "nothing" for content they have.
                if (n == 0 && !(done == 0 && m_length > 0))
                    return 0;
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && (done > 0 || !unsupported(errno))) {
                    *error = errno;
                    return -1;
                }
                m_method = Method::SendFile;
                continue;
            }
            if (m_method == Method::SendFile) {
                const ssize_t n =
                    ::sendfile(m_out, m_in, nullptr,
                               static_cast<std::size_t>(std::min<qint64>(request, 0x7ffff000)));
                if (n >= 0)
                    return n;
                if (errno == EINTR)
                    continue;
                if (done > 0 || !unsupported(errno)) {
                    *error = errno;
                    return -1;
                }
                m_method = Method::ReadWrite;
                continue;
            }
            return readWrite(request, error, sourceSide);
        }
    }

private:
    qint64 readWrite(qint64 request, int *error, bool *sourceSide)
    {
        if (!m_buffer)
            m_buffer = std::make_unique<char[]>(ReadWriteBuffer);
        qint64 total = 0;
        while (total < request) {
            const auto want = static_cast<std::size_t>(
                std::min<qint64>(request - total, static_cast<qint64>(ReadWriteBuffer)));
            const ssize_t got = ::read(m_in, m_buffer.get(), want);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                *error = errno;
                *sourceSide = true;
                return -1;
            }
            if (got == 0)
                break;
            ssize_t written = 0;
            while (written < got) {
                const ssize_t w = ::write(m_out, m_buffer.get() + written,
                                          static_cast<std::size_t>(got - written));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w < 0) {
                    *error = errno;
                    return -1;
                }
                written += w;
            }
            total += got;
        }
        return total;
    }

    int m_in = -1;
    int m_out = -1;
    qint64 m_length = 0;
    Method m_method = Method::CopyFileRange;
    std::unique_ptr<char[]> m_buffer;
};

CopyResult failure(CopyOutcome outcome, int error)
{
    return CopyResult{outcome, error};
}

// Whether the file has a hole before its end. Only a file that takes less room on the
// disk than its length is asked: the question costs a small file's copy a good part of
// its time. File systems without holes answer with the end (or refuse), so they take the
// plain way.
bool hasHoles(int fd, const struct stat &st)
{
    const qint64 length = st.st_size;
    if (length <= 0 || static_cast<qint64>(st.st_blocks) * 512 >= length)
        return false;
    const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
    const bool holes = hole >= 0 && hole < length;
    (void)::lseek(fd, 0, SEEK_SET);
    return holes;
}

// The outcome for a target name that is already taken, or nothing when it is free.
std::optional<CopyResult> takenName(const OpenDirectory &dir, const QByteArray &name,
                                    const struct stat &source)
{
    struct stat there;
    if (::fstatat(dir.fd(), name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    const bool same = ::fstatat(dir.fd(), name.constData(), &there, 0) == 0 &&
                      there.st_dev == source.st_dev && there.st_ino == source.st_ino;
    return failure(same ? CopyOutcome::SameFile : CopyOutcome::TargetExists, 0);
}

bool &unnamedAllowed()
{
    static bool allowed = true;
    return allowed;
}

// The file a copy writes, which gets its final name only once it is complete. It is
// made without a name (O_TMPFILE) in the target's folder, so even a killed process
// leaves nothing; where the file system cannot do that, under a hidden free name in
// the same folder that says whose it is, removed again on any failure (and by a later
// run, should this process be killed before).
class PendingTarget
{
public:
    PendingTarget(const OpenDirectory &dir, const QByteArray &name) : m_dir(dir), m_name(name) {}
    ~PendingTarget() { discard(); }
    PendingTarget(const PendingTarget &) = delete;
    PendingTarget &operator=(const PendingTarget &) = delete;

    int fd() const { return m_fd; }

    // Owner-only until the content is complete; the source's bits come at the end.
    int open()
    {
        if (unnamedAllowed()) {
            m_fd = ::openat(m_dir.fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            if (m_fd >= 0)
                return 0;
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return errno;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_temporary = ownedTemporaryName("torvi");
            m_fd = ::openat(m_dir.fd(), m_temporary.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_fd >= 0)
                return 0;
            if (errno != EEXIST)
                break;
        }
        const int e = errno;
        m_temporary.clear();
        return e;
    }

    // Gives the complete file its final name, never replacing anything there (EEXIST).
    // Returns 0 or the errno; on failure nothing is left.
    int publish()
    {
        int e = 0;
        if (m_temporary.isEmpty()) {
            e = linkUnnamed();
        } else {
            e = renameNoReplaceAt(m_dir, m_temporary, m_dir, m_name);
            if (e == 0)
                m_temporary.clear();
        }
        if (e) {
            discard();
            return e;
        }
        // Some file systems (NFS) report a failed write only here.
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) {
            e = errno;
            ::unlinkat(m_dir.fd(), m_name.constData(), 0);
        }
        return e;
    }

    void discard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (!m_temporary.isEmpty())
            ::unlinkat(m_dir.fd(), m_temporary.constData(), 0);
        m_temporary.clear();
    }

private:
    // Names the unnamed file. The descriptor itself is linked (AT_EMPTY_PATH) where the
    // kernel lets the process that opened it do so (newer kernels): that saves a
    // walk through /proc for every file, a good part of a small file's copy. Older kernels
    // let only a holder of CAP_DAC_READ_SEARCH do that (ENOENT), and the name is given
    // through /proc from then on.
    int linkUnnamed()
    {
        static std::atomic<bool> descriptorRefused{false};
        if (!descriptorRefused.load(std::memory_order_relaxed)) {
            if (::linkat(m_fd, "", m_dir.fd(), m_name.constData(), AT_EMPTY_PATH) == 0)
                return 0;
            if (errno != ENOENT)
                return errno;
        }
        char self[40];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
        if (::linkat(AT_FDCWD, self, m_dir.fd(), m_name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            descriptorRefused.store(true, std::memory_order_relaxed);
            return 0;
        }
        return errno;
    }

    const OpenDirectory &m_dir;
    QByteArray m_name;
    QByteArray m_temporary; // empty for an unnamed file
    int m_fd = -1;
};

// Splits a path into its folder and last name; the folder is "." for a bare name.
std::pair<QByteArray, QByteArray> splitPath(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArray("."), path};
    return {slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

// The copy itself, between folders the caller opened. A folder that could not be opened
// fails the copy with the errno of that open, the source's first. sourcePath and
// targetPath name the files for the test seam, else they are formed from the folders'.
CopyResult copyBetween(const OpenDirectory &sourceDir, const QByteArray &sourceName,
                       const OpenDirectory &targetDir, const QByteArray &targetName,
                       const CopyControl &control, const QByteArray &sourcePath,
                       const QByteArray &targetPath);

} // namespace

CopyResult copyFile(const QString &source, const QString &target, const CopyControl &control)
{
    return copyFileEncoded(encodeName(source), encodeName(target), control);
}

CopyResult copyFileEncoded(const QByteArray &source, const QByteArray &target,
                           const CopyControl &control)
{
    const auto [sourceFolder, sourceName] = splitPath(source);
    const auto [targetFolder, targetName] = splitPath(target);
    OpenDirectory sourceDir;
    OpenDirectory::open(sourceFolder, &sourceDir);
    OpenDirectory targetDir;
    if (OpenDirectory::open(targetFolder, &targetDir) == 0)
        removeStaleTemporaries(targetDir);
    return copyBetween(sourceDir, sourceName, targetDir, targetName, control, source, target);
}

CopyResult copyFileAt(const OpenDirectory &sourceDir, const QByteArray &sourceName,
                      const OpenDirectory &targetDir, const QByteArray &targetName,
                      const CopyControl &control)
{
    return copyBetween(sourceDir, sourceName, targetDir, targetName, control, QByteArray(),
                       QByteArray());
}

namespace {

CopyResult copyBetween(const OpenDirectory &sourceDir, const QByteArray &sourceName,
                       const OpenDirectory &targetDir, const QByteArray &targetName,
                       const CopyControl &control, const QByteArray &sourcePath,
                       const QByteArray &targetPath)
{
    const TestSeam::CopyFaultHook &hook = faultHook();
    // The seam names the files by path, as the caller knows them.
    QByteArray source;
    QByteArray target;
    if (hook) {
        source = !sourcePath.isEmpty() ? sourcePath : sourceDir.pathOf(sourceName);
        target = !targetPath.isEmpty() ? targetPath : targetDir.pathOf(targetName);
        if (const int e = hook(source, target, -1))
            return failure(CopyOutcome::SourceError, e);
    }
    if (!sourceDir.isOpen())
        return failure(CopyOutcome::SourceError, sourceDir.openError());
    // O_NONBLOCK so that a fifo put in place of the file cannot hang the open; it
    // changes nothing for a regular file.
    const int in =
        ::openat(sourceDir.fd(), sourceName.constData(),
                 O_RDONLY | O_CLOEXEC | O_NONBLOCK | (control.noFollow ? O_NOFOLLOW : 0));
    if (in < 0) {
        const int e = errno;
        return failure(
            control.noFollow && e == ELOOP ? CopyOutcome::NotRegular : CopyOutcome::SourceError, e);
    }
    struct stat st;
    if (::fstat(in, &st) != 0) {
        const int e = errno;
        ::close(in);
        return failure(CopyOutcome::SourceError, e);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(in);
        return failure(CopyOutcome::NotRegular, 0);
    }

    // A name already taken is found before anything is written; one taken while the
    // copy runs is found when the copy is given its name, which never replaces.
    if (!targetDir.isOpen()) {
        ::close(in);
        return failure(CopyOutcome::TargetError, targetDir.openError());
    }
    if (const std::optional<CopyResult> taken = takenName(targetDir, targetName, st)) {
        ::close(in);
        return *taken;
    }
    PendingTarget out(targetDir, targetName);
    if (const int e = out.open()) {
        ::close(in);
        return failure(CopyOutcome::TargetError, e);
    }
    // Whatever stops the copy from here leaves no file behind.
    const auto abandon = [&](CopyResult r) {
        out.discard();
        ::close(in);
        return r;
    };

    const qint64 length = st.st_size;
    if (length >= (qint64(1) << 20))
        (void)::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL); // larger read-ahead
    const qint64 request = control.progress ? CopyChunkSize : WholeRequest;
    if (control.progress && !control.progress(0, length))
        return abandon(failure(CopyOutcome::Cancelled, 0));
    ContentMover mover(in, out.fd(), length);
    // A sparse source is copied one data extent at a time, so its holes stay holes.
    const bool sparse = hasHoles(in, st);
    qint64 extentEnd = sparse ? 0 : std::numeric_limits<qint64>::max();
    qint64 done = 0;  // how far into the source, holes included
    qint64 moved = 0; // bytes of content written
    for (;;) {
        if (done >= extentEnd) {
            const off_t data = ::lseek(in, done, SEEK_DATA);
            if (data < 0 && errno == ENXIO)
                break; // only a hole is left
            const off_t hole = data < 0 ? -1 : ::lseek(in, data, SEEK_HOLE);
            // Finding the hole moved the read position there; back to the data.
            if (hole < 0 || ::lseek(in, data, SEEK_SET) < 0)
                return abandon(failure(CopyOutcome::SourceError, errno));
            if (::lseek(out.fd(), data, SEEK_SET) < 0)
                return abandon(failure(CopyOutcome::TargetError, errno));
            done = data;
            extentEnd = hole;
        }
        if (hook) {
            if (const int e = hook(source, target, done))
                return abandon(failure(CopyOutcome::TargetError, e));
        }
        int error = 0;
        bool sourceSide = false;
        const qint64 n =
            mover.move(std::min(request, extentEnd - done), moved, &error, &sourceSide);
        if (n < 0)
            return abandon(
                failure(sourceSide ? CopyOutcome::SourceError : CopyOutcome::TargetError, error));
        if (n == 0)
            break;
        done += n;
        moved += n;
        if (control.progress && !control.progress(done, length))
            return abandon(failure(CopyOutcome::Cancelled, 0));
    }
    if (sparse) {
        // A hole at the end is only a length.
        struct stat now;
        const qint64 end = ::fstat(in, &now) == 0 ? now.st_size : length;
        if (::ftruncate(out.fd(), std::max(end, done)) != 0)
            return abandon(failure(CopyOutcome::TargetError, errno));
        if (control.progress && done < end && !control.progress(end, length))
            return abandon(failure(CopyOutcome::Cancelled, 0));
    }

    // A file system that keeps no modes or times (FAT) refuses these; the content is
    // what counts, so the copy stands.
    (void)::fchmod(out.fd(), st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    (void)::futimens(out.fd(), times);
    const int e = out.publish();
    ::close(in);
    if (e == EEXIST)
        return takenName(targetDir, targetName, st).value_or(failure(CopyOutcome::TargetExists, 0));
    if (e)
        return failure(CopyOutcome::TargetError, e);
    return {};
}

} // namespace

void removeStaleTemporaries(const OpenDirectory &dir)
{
    if (unnamedAllowed()) {
        const int probe = ::openat(dir.fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (probe >= 0) {
            ::close(probe);
            return;
        }
    }
    removeStaleTemporaries(dir.fd());
}

namespace TestSeam {

void setCopyFaultHook(CopyFaultHook hook)
{
    faultHook() = std::move(hook);
}

void setFirstCopyMethod(CopyMethod method)
{
    firstMethod() = method;
}

void setUnnamedTemporary(bool allowed)
{
    unnamedAllowed() = allowed;
}

} // namespace TestSeam

} // namespace platform
