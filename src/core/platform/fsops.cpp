#include "core/platform/fsops.h"

#include "core/platform/fs.h"
#include "core/platform/namecodec.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int result(int rc)
{
    return rc == 0 ? 0 : errno;
}

bool linkUnsupported(int error)
{
    // EPERM: the file system has no hard links (FAT); the others where links are refused
    // for this file alone.
    return error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

// Writes all of bytes to fd; 0 or the errno value.
int writeAll(int fd, const char *bytes, qsizetype length)
{
    while (length > 0) {
        const ssize_t done = ::write(fd, bytes, static_cast<size_t>(length));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += done;
        length -= done;
    }
    return 0;
}

} // namespace

int replaceFileContents(const QString &path, const QByteArray &contents)
{
    const QByteArray target = encodeName(path);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray directory = slash < 0 ? QByteArray(".") : target.left(slash + 1);
    struct stat old;
    const bool keepMode = ::stat(target.constData(), &old) == 0;

    // A hidden name beside the file, taken with O_EXCL so that nothing is ever opened twice.
    QByteArray temporary;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0; ++attempt) {
        temporary =
            target + ".tmp" + QByteArray::number(::getpid()) + '-' + QByteArray::number(attempt);
        temporary.insert(slash + 1, '.');
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 100))
            return errno;
    }
    int error = writeAll(fd, contents.constData(), contents.size());
    if (!error && keepMode)
        error = result(::fchmod(fd, old.st_mode & 07777));
    // Wholly on disk before it takes the name: a crash after the rename finds the new bytes.
    if (!error)
        error = result(::fsync(fd));
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error)
        error = result(::rename(temporary.constData(), target.constData()));
    if (error) {
        ::unlink(temporary.constData());
        return error;
    }
    // The rename itself reaches the disk with its directory; some file systems cannot sync a
    // directory, and the file is in place either way.
    const int dirFd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return 0;
}

int removeFile(const QString &path)
{
    return result(::unlink(encodeName(path).constData()));
}

int makeDirectory(const QString &path)
{
    return result(::mkdir(encodeName(path).constData(), 0777));
}

int removeDirectory(const QString &path)
{
    return result(::rmdir(encodeName(path).constData()));
}

int renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray src = encodeName(from);
    const QByteArray dst = encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    return renameNoReplaceFallback(from, to);
}

int renameNoReplaceFallback(const QString &from, const QString &to)
{
    const QByteArray src = encodeName(from);
    const QByteArray dst = encodeName(to);
    struct stat st;
    if (::lstat(src.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        // link() fails atomically when the new name is taken, whatever took it.
        if (::link(src.constData(), dst.constData()) == 0) {
            if (::unlink(src.constData()) == 0)
                return 0;
            const int error = errno;
            ::unlink(dst.constData()); // the name we just made; the file keeps its old one
            return error;
        }
        if (!linkUnsupported(errno))
            return errno;
    }
    // No atomic way left. A name that differs only in case on a file system that
    // ignores case is found here too and refused.
    if (::lstat(dst.constData(), &st) == 0)
        return EEXIST;
    return result(::rename(src.constData(), dst.constData()));
}

// The checks look at the bytes that reach the system: an escaped byte (U+10FEAF, U+10FE80)
// encodes to "/" or NUL as surely as the characters themselves.
bool isValidBareName(const QString &name)
{
    const QByteArray bytes = encodeName(name);
    if (bytes.isEmpty() || bytes == "." || bytes == "..")
        return false;
    return !bytes.contains('/') && !bytes.contains('\0');
}

bool isFullPath(const QString &path)
{
    const QByteArray bytes = encodeName(path);
    return bytes.startsWith('/') && !bytes.contains('\0');
}

bool isValidPath(const QString &path)
{
    return !encodeName(path).contains('\0');
}

} // namespace platform
