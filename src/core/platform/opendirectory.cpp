/*
 * Holds a folder open as a file descriptor and acts on its entries by name, each call going
 * through an *at system call relative to that descriptor. Both open and openChild go through
 * openWith, which resets the output object before filling it, so a failed open leaves a closed
 * handle that carries only its errno. A child's path is built from its parent's by pathOf and
 * serves for messages only. Most calls that change something turn the system result into 0 or
 * errno through result.
 */
#include "core/platform/opendirectory.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int result(int rc)
{
    // errno is read right after the call, before anything else can overwrite it.
    return rc == 0 ? 0 : errno;
}

bool linkUnsupported(int error)
{
    // These linkat failures mean the file system or the file takes no further hard link, so
    // renameNoReplaceAt goes on to its check-then-rename path instead of failing.
    return error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

} // namespace

OpenDirectory::~OpenDirectory()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

OpenDirectory::OpenDirectory(OpenDirectory &&other) noexcept
    : m_fd(other.m_fd), m_readError(other.m_readError), m_openError(other.m_openError),
      m_path(std::move(other.m_path))
{
    // Leaves other closed, so its destructor does not close the descriptor this object now owns.
    other.m_fd = -1;
}

OpenDirectory &OpenDirectory::operator=(OpenDirectory &&other) noexcept
{
    // Without this check a self-move would close the descriptor and then keep it.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_readError = other.m_readError;
        m_openError = other.m_openError;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

int OpenDirectory::openWith(int dirFd, const QByteArray &name, int flags, OpenDirectory *out)
{
    int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    int readError = 0;
    if (fd < 0 && errno == EACCES) {
        // Enterable but not readable: still good for the changes inside it.
        readError = EACCES;
        // An O_PATH descriptor cannot be listed but still serves as the folder for *at calls;
        // readError keeps EACCES so a listing is refused early.
        fd = ::openat(dirFd, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC | flags);
    }
    *out = OpenDirectory();
    // out was reset just before, so a failure leaves it closed with only openError set, and any
    // descriptor it held before is closed.
    if (fd < 0) {
        out->m_openError = errno;
        return out->m_openError;
    }
    out->m_fd = fd;
    out->m_readError = readError;
    return 0;
}

int OpenDirectory::open(const QByteArray &path, OpenDirectory *out)
{
    // An empty path is refused as ENOENT before any system call.
    if (path.isEmpty()) {
        *out = OpenDirectory();
        out->m_openError = ENOENT;
        return ENOENT;
    }
    const int error = openWith(AT_FDCWD, path, 0, out);
    if (error == 0)
        out->m_path = path;
    return error;
}

int OpenDirectory::openChild(const QByteArray &name, OpenDirectory *out) const
{
    // A name with "/" would reach through several levels, following symlinks on the levels in
    // between, since O_NOFOLLOW covers only the last one.
    if (name.isEmpty() || name.contains('/')) {
        *out = OpenDirectory();
        out->m_openError = EINVAL;
        return EINVAL;
    }
    // O_NOFOLLOW makes a symlink in the last place fail (ELOOP, or ENOTDIR together with
    // O_DIRECTORY).
    const int error = openWith(m_fd, name, O_NOFOLLOW, out);
    if (error == 0)
        out->m_path = pathOf(name);
    return error;
}

QByteArray OpenDirectory::pathOf(const QByteArray &name) const
{
    QByteArray p;
    p.reserve(m_path.size() + 1 + name.size());
    p.append(m_path);
    // For example, path "/" with "a" gives "/a", and "/home/u" with "a" gives "/home/u/a".
    if (!m_path.endsWith('/'))
        p.append('/');
    p.append(name);
    return p;
}

int statusAt(const OpenDirectory &dir, const QByteArray &name, EntryStatus *out, bool followLink)
{
    struct stat st;
    if (::fstatat(dir.fd(), name.constData(), &st, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    *out = entryStatusOf(st);
    return 0;
}

bool existsAt(const OpenDirectory &dir, const QByteArray &name)
{
    struct stat st;
    // An empty name counts as no entry.
    return !name.isEmpty() && ::fstatat(dir.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

int listWithStatusAt(const OpenDirectory &dir, std::vector<NamedEntryStatus> *out)
{
    // A folder held only through O_PATH cannot be read.
    if (dir.readError())
        return dir.readError();
    // A handle of its own, so that the folder's own stays where it is for the next listing.
    const int fd = ::openat(dir.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // On success fdopendir owns fd and closedir closes it; on failure it is closed here.
    DIR *d = ::fdopendir(fd);
    if (!d) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    errno = 0;
    while (const dirent *e = ::readdir(d)) {
        const char *n = e->d_name;
        // Leaves out exactly "." and "..".
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        NamedEntryStatus entry;
        entry.name = QByteArray(n);
        struct stat st;
        // A status that fails, for an entry removed meanwhile for instance, is kept in that
        // entry's error and does not fail the listing.
        if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) == 0)
            entry.status = entryStatusOf(st);
        else
            entry.error = errno;
        out->push_back(std::move(entry));
    }
    ::closedir(d);
    return 0;
}

int removeFileAt(const OpenDirectory &dir, const QByteArray &name)
{
    return result(::unlinkat(dir.fd(), name.constData(), 0));
}

int removeDirectoryAt(const OpenDirectory &dir, const QByteArray &name)
{
    return result(::unlinkat(dir.fd(), name.constData(), AT_REMOVEDIR));
}

int makeDirectoryAt(const OpenDirectory &dir, const QByteArray &name, std::uint32_t permissions)
{
    return result(::mkdirat(dir.fd(), name.constData(), static_cast<mode_t>(permissions)));
}

int renameNoReplaceAt(const OpenDirectory &fromDir, const QByteArray &from,
                      const OpenDirectory &toDir, const QByteArray &to)
{
    // EINVAL (a file system without the flag) and ENOSYS (a kernel without the call) lead to the
    // fallback; any other error, EEXIST included, is returned as it is.
    if (::renameat2(fromDir.fd(), from.constData(), toDir.fd(), to.constData(), RENAME_NOREPLACE) ==
        0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st;
    if (::fstatat(fromDir.fd(), from.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    // A folder cannot be hard linked, so it goes straight to the check-then-rename path.
    if (!S_ISDIR(st.st_mode)) {
        // linkat fails atomically when the new name is taken, whatever took it.
        if (::linkat(fromDir.fd(), from.constData(), toDir.fd(), to.constData(), 0) == 0) {
            // After the link both names lead to the file, and removing the old one completes the
            // move; when that fails, the new name is removed so the file keeps its one name.
            if (::unlinkat(fromDir.fd(), from.constData(), 0) == 0)
                return 0;
            const int error = errno;
            ::unlinkat(toDir.fd(), to.constData(), 0); // the name just made
            return error;
        }
        if (!linkUnsupported(errno))
            return errno;
    }
    // Last path: refuses when to exists, else a plain renameat.
    if (::fstatat(toDir.fd(), to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return result(::renameat(fromDir.fd(), from.constData(), toDir.fd(), to.constData()));
}

int renameReplacingAt(const OpenDirectory &fromDir, const QByteArray &from,
                      const OpenDirectory &toDir, const QByteArray &to)
{
    return result(::renameat(fromDir.fd(), from.constData(), toDir.fd(), to.constData()));
}

int makeHardLinkAt(const OpenDirectory &existingDir, const QByteArray &existing,
                   const OpenDirectory &dir, const QByteArray &name)
{
    return result(::linkat(existingDir.fd(), existing.constData(), dir.fd(), name.constData(), 0));
}

int readSymlinkAt(const OpenDirectory &dir, const QByteArray &name, QByteArray *target)
{
    // readlinkat writes no terminating NUL and cuts a longer target at the buffer's size, so the
    // buffer is truncated to the length it returns.
    QByteArray link(PATH_MAX, Qt::Uninitialized);
    const ssize_t len = ::readlinkat(dir.fd(), name.constData(), link.data(),
                                     static_cast<std::size_t>(link.size()));
    if (len < 0)
        return errno;
    link.truncate(len);
    *target = link;
    return 0;
}

int makeSymlinkAt(const QByteArray &target, const OpenDirectory &dir, const QByteArray &name)
{
    return result(::symlinkat(target.constData(), dir.fd(), name.constData()));
}

int setSymlinkTimesAt(const OpenDirectory &dir, const QByteArray &name, FileTime accessed,
                      FileTime modified)
{
    struct timespec times[2];
    toTimespecs(accessed, modified, times);
    // AT_SYMLINK_NOFOLLOW sets the times of the link itself, not of its target.
    return result(::utimensat(dir.fd(), name.constData(), times, AT_SYMLINK_NOFOLLOW));
}

int setDirectoryPermissions(const OpenDirectory &dir, std::uint32_t permissions)
{
    // Acts on the folder that was opened, whatever its path names now.
    return result(::fchmod(dir.fd(), static_cast<mode_t>(permissions)));
}

int setDirectoryTimes(const OpenDirectory &dir, FileTime accessed, FileTime modified)
{
    struct timespec times[2];
    toTimespecs(accessed, modified, times);
    return result(::futimens(dir.fd(), times));
}

} // namespace platform
