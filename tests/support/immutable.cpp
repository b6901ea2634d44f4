/*
 * Sets or clears the immutable bit by reading the inode flags with FS_IOC_GETFLAGS, changing only
 * FS_IMMUTABLE_FL and writing them back with FS_IOC_SETFLAGS; each failure comes back as text
 * naming the step and the system's reason.
 */
#include "support/immutable.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testsupport {

QString setImmutable(const QString &path, bool immutable)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return QStringLiteral("opening ") + path + QStringLiteral(": ") +
               QString::fromLocal8Bit(std::strerror(errno));
    int flags = 0;
    int rc = ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
    if (rc == 0) {
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        rc = ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    // errno is saved before close(), which could overwrite it, so the message gives the ioctl's
    // reason.
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        return QStringLiteral("chattr on ") + path + QStringLiteral(": ") +
               QString::fromLocal8Bit(std::strerror(error));
    return QString();
}

} // namespace testsupport
