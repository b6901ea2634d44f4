/*
 * Flushes one entry of an open folder, or the folder itself, to the disk, returning 0 or the errno
 * of the call that failed.
 */
#include "core/platform/durable.h"

#include "core/platform/opendirectory.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

int syncFileAt(const OpenDirectory &dir, const QByteArray &name)
{
    // O_NONBLOCK keeps the open of a fifo from waiting for a writer; O_NOFOLLOW makes a final
    // symlink fail instead of being opened.
    const int fd =
        ::openat(dir.fd(), name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int syncDirectory(const OpenDirectory &dir)
{
    return ::fsync(dir.fd()) == 0 ? 0 : errno;
}

} // namespace platform
