#include "platform/fsops.h"

#include "platform/namecodec.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

int result(int rc)
{
    return rc == 0 ? 0 : errno;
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
    // The file system cannot rename without replacing. A name that differs only in
    // case, or an entry already there, must still never be clobbered: check first.
    struct stat st;
    if (::lstat(dst.constData(), &st) == 0)
        return EEXIST;
    return result(::rename(src.constData(), dst.constData()));
}

} // namespace platform
