#include "core/platform/encodedfs.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int result(int rc)
{
    return rc == 0 ? 0 : errno;
}

FileTime fileTime(const struct timespec &t)
{
    return {qint64(t.tv_sec), qint64(t.tv_nsec)};
}

struct timespec timespecOf(FileTime t)
{
    struct timespec ts = {};
    ts.tv_sec = static_cast<time_t>(t.seconds);
    ts.tv_nsec = static_cast<long>(t.nanoseconds);
    return ts;
}

} // namespace

EntryStatus entryStatusOf(const struct stat &st)
{
    EntryStatus s;
    s.kind = S_ISREG(st.st_mode)   ? EntryKind::File
             : S_ISDIR(st.st_mode) ? EntryKind::Directory
             : S_ISLNK(st.st_mode) ? EntryKind::Symlink
                                   : EntryKind::Other;
    s.permissions = st.st_mode & 07777;
    s.size = static_cast<qint64>(st.st_size);
    s.accessed = fileTime(st.st_atim);
    s.modified = fileTime(st.st_mtim);
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.links = st.st_nlink;
    return s;
}

void toTimespecs(FileTime accessed, FileTime modified, struct timespec times[2])
{
    times[0] = timespecOf(accessed);
    times[1] = timespecOf(modified);
}

int entryStatus(const QByteArray &path, EntryStatus *out, bool followLink)
{
    struct stat st;
    if ((followLink ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) != 0)
        return errno;
    *out = entryStatusOf(st);
    return 0;
}

int listWithStatus(const QByteArray &dir, std::vector<NamedEntryStatus> *out)
{
    DIR *d = ::opendir(dir.constData());
    if (!d)
        return errno;
    const int fd = ::dirfd(d);
    while (const dirent *e = ::readdir(d)) {
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        NamedEntryStatus entry;
        entry.name = QByteArray(n);
        struct stat st;
        if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) == 0)
            entry.status = entryStatusOf(st);
        else
            entry.error = errno;
        out->push_back(std::move(entry));
    }
    ::closedir(d);
    return 0;
}

QByteArray resolvedPath(const QByteArray &path)
{
    char *real = ::realpath(path.constData(), nullptr);
    QByteArray resolved = real ? QByteArray(real) : QByteArray();
    std::free(real);
    return resolved;
}

int makeDirectoryEncoded(const QByteArray &path, std::uint32_t permissions)
{
    return result(::mkdir(path.constData(), static_cast<mode_t>(permissions)));
}

int removeDirectoryEncoded(const QByteArray &path)
{
    return result(::rmdir(path.constData()));
}

int removeFileEncoded(const QByteArray &path)
{
    return result(::unlink(path.constData()));
}

int renameReplacing(const QByteArray &from, const QByteArray &to)
{
    return result(::rename(from.constData(), to.constData()));
}

int makeHardLink(const QByteArray &existing, const QByteArray &newName)
{
    return result(::link(existing.constData(), newName.constData()));
}

int readSymlink(const QByteArray &path, QByteArray *target)
{
    QByteArray link(PATH_MAX, Qt::Uninitialized);
    const ssize_t len =
        ::readlink(path.constData(), link.data(), static_cast<std::size_t>(link.size()));
    if (len < 0)
        return errno;
    link.truncate(len);
    *target = link;
    return 0;
}

int makeSymlink(const QByteArray &target, const QByteArray &path)
{
    return result(::symlink(target.constData(), path.constData()));
}

int setPermissions(const QByteArray &path, std::uint32_t permissions)
{
    return result(::chmod(path.constData(), static_cast<mode_t>(permissions)));
}

int setTimes(const QByteArray &path, FileTime accessed, FileTime modified, bool followLink)
{
    const struct timespec times[2] = {timespecOf(accessed), timespecOf(modified)};
    return result(
        ::utimensat(AT_FDCWD, path.constData(), times, followLink ? 0 : AT_SYMLINK_NOFOLLOW));
}

} // namespace platform
