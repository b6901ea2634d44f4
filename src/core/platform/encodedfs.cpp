/*
 * Converts struct stat and timespec to and from the platform's status and time types, and wraps
 * stat, lstat and realpath on encoded paths, reporting failure as errno or an empty result.
 */
#include "core/platform/encodedfs.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace platform {

namespace {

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
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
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
    // Index 0 is the access time and 1 the modification time, the order utimensat and futimens
    // expect.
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

QByteArray resolvedPath(const QByteArray &path)
{
    // With a null buffer realpath allocates the result with malloc, hence the free; on failure it
    // is null and the result is empty.
    char *real = ::realpath(path.constData(), nullptr);
    QByteArray resolved = real ? QByteArray(real) : QByteArray();
    std::free(real);
    return resolved;
}

} // namespace platform
