#include "platform/fsops.h"

#include "platform/fs.h"
#include "platform/namecodec.h"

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

} // namespace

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

bool isValidBareName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(Separator) && !name.contains(QChar(0));
}

bool isFullPath(const QString &path)
{
    return path.startsWith(Separator) && !path.contains(QChar(0));
}

} // namespace platform
