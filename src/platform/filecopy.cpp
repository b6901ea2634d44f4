#include "platform/filecopy.h"

#include "platform/namecodec.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

using Method = FileCopyTest::Method;

FileCopyTest::FaultHook &faultHook()
{
    static FileCopyTest::FaultHook hook;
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

} // namespace

CopyResult copyFile(const QString &source, const QString &target, const CopyControl &control)
{
    return copyFileEncoded(encodeName(source), encodeName(target), control);
}

CopyResult copyFileEncoded(const QByteArray &source, const QByteArray &target,
                           const CopyControl &control)
{
    const FileCopyTest::FaultHook &hook = faultHook();
    if (hook) {
        if (const int e = hook(source, target, -1))
            return failure(CopyOutcome::SourceError, e);
    }
    // O_NONBLOCK so that a fifo put in place of the file cannot hang the open; it
    // changes nothing for a regular file.
    const int in = ::open(source.constData(),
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

    // Owner-only until the content is complete; the source's bits come at the end.
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int e = errno;
        CopyResult r = failure(CopyOutcome::TargetError, e);
        if (e == EEXIST) {
            struct stat there;
            const bool same = ::stat(target.constData(), &there) == 0 &&
                              there.st_dev == st.st_dev && there.st_ino == st.st_ino;
            r = failure(same ? CopyOutcome::SameFile : CopyOutcome::TargetExists, 0);
        }
        ::close(in);
        return r;
    }

    // From here the target name is ours; whatever stops the copy removes it.
    const auto abandon = [&](CopyResult r) {
        ::close(out);
        ::unlink(target.constData());
        ::close(in);
        return r;
    };

    const qint64 length = st.st_size;
    if (length >= (qint64(1) << 20))
        (void)::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL); // larger read-ahead
    const qint64 request = control.progress ? CopyChunkSize : WholeRequest;
    if (control.progress && !control.progress(0, length))
        return abandon(failure(CopyOutcome::Cancelled, 0));
    ContentMover mover(in, out, length);
    qint64 done = 0;
    for (;;) {
        if (hook) {
            if (const int e = hook(source, target, done))
                return abandon(failure(CopyOutcome::TargetError, e));
        }
        int error = 0;
        bool sourceSide = false;
        const qint64 n = mover.move(request, done, &error, &sourceSide);
        if (n < 0)
            return abandon(
                failure(sourceSide ? CopyOutcome::SourceError : CopyOutcome::TargetError, error));
        if (n == 0)
            break;
        done += n;
        if (control.progress && !control.progress(done, length))
            return abandon(failure(CopyOutcome::Cancelled, 0));
    }

    // A file system that keeps no modes or times (FAT) refuses these; the content is
    // what counts, so the copy stands.
    (void)::fchmod(out, st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    (void)::futimens(out, times);
    if (::close(out) != 0) {
        const int e = errno;
        ::unlink(target.constData());
        ::close(in);
        return failure(CopyOutcome::TargetError, e);
    }
    ::close(in);
    return {};
}

namespace FileCopyTest {

void setFaultHook(FaultHook hook)
{
    faultHook() = std::move(hook);
}

void setFirstMethod(Method method)
{
    firstMethod() = method;
}

} // namespace FileCopyTest

} // namespace platform
