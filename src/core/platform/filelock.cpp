#include "core/platform/filelock.h"

#include "core/platform/namecodec.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

FileLock::FileLock(const QString &path, int waitMs) : m_path(path)
{
    const QByteArray name = encodeName(path);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        // Never through a symlink of that name: the lock file is ours to make and remove.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            m_error = errno;
            return;
        }
        int rc;
        while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EWOULDBLOCK &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (rc != 0) {
            m_error = errno == EINTR ? EWOULDBLOCK : errno;
            ::close(fd);
            return;
        }
        // The holder before us removed the file as it let go: our lock is on a file no one
        // else will find. Only a lock on the file the name leads to now counts.
        struct stat held = {};
        struct stat named = {};
        if (::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            m_fd = fd;
            m_error = 0;
            return;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() >= giveUp) {
            m_error = EWOULDBLOCK;
            return;
        }
    }
}

FileLock::~FileLock()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so no one can lock the old file after us and believe
    // the lock theirs.
    ::unlink(encodeName(m_path).constData());
    ::close(m_fd);
}

} // namespace platform
