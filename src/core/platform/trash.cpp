/*
 * Moves an entry into a freedesktop.org trash. findTrash picks the trash by device: the home trash
 * when the entry shares the device of the home trash, otherwise a per-user folder under the top
 * folder of the entry's volume, made with mode 0700 and checked to be a real folder owned by the
 * user. moveToTrash then reserves a name by creating its info file with O_EXCL, writes and syncs
 * it, and renames the entry into files without replacing. On any failure it removes the info file
 * again.
 */
#include "core/platform/trash.h"

#include "core/files/trashinfo.h"
#include "core/platform/encodedfs.h"
#include "core/platform/fsops.h"
#include "core/platform/opendirectory.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// After this many taken names, moveToTrash gives up with EEXIST.
constexpr int MaxNameAttempts = 10000;

QByteArray parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // slash is -1 for a path without one and 0 for a path such as "/a", and both give "/"; "/a/b"
    // gives "/a".
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Makes every missing folder of path with mode 0700 (as the trash folders must be).
int makePath(const QByteArray &path)
{
    struct stat st;
    if (::stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    // Folders are made from the top down through the recursion, and the parent of "/" being "/"
    // ends it. EEXIST is accepted since another process may make the folder between the stat and
    // the mkdir. Existing folders keep their mode.
    const QByteArray parent = parentOf(path);
    if (parent != path) {
        if (const int error = makePath(parent))
            return error;
    }
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

// A trash folder of the user's own: a real folder (no symlink), owned by the user.
int checkOwnFolder(const QByteArray &path)
{
    struct stat st;
    // lstat, not stat: a symlink to a folder is not S_ISDIR here, so it fails with ENOTDIR.
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (st.st_uid != ::getuid())
        return EPERM;
    return 0;
}

int makeOwnFolder(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    return checkOwnFolder(path);
}

// The top folder of the volume that holds the folder dir (resolved): the highest folder
// above it on the same device.
QByteArray topdirOf(const QByteArray &dir, dev_t device)
{
    QByteArray top = dir;
    // With a stick mounted at /media/stick, "/media/stick/a" climbs to "/media/stick" and stops
    // because "/media" is on another device; a parent that cannot be stat'ed also stops the climb.
    while (top != "/") {
        const QByteArray parent = parentOf(top);
        struct stat st;
        if (::stat(parent.constData(), &st) != 0 || st.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

// Drops any line of the trash's directory size cache that names name: the cache stays
// valid (a reader sizes what it does not find), and no stale size can be taken for the
// folder just trashed under that name.
void forgetDirectorySize(const QByteArray &trash, const QByteArray &name)
{
    const QString cachePath = QFile::decodeName(trash + "/directorysizes");
    QFile cache(cachePath);
    if (!cache.open(QIODevice::ReadOnly))
        return;
    const QByteArray contents = cache.readAll();
    cache.close();
    const QByteArray encoded = files::encodeTrashPath(name);
    QByteArray kept;
    bool dropped = false;
    // Lines are taken as three space-separated fields with the encoded name last. A line of
    // another shape is kept as it is, and the file is rewritten only when a line was dropped.
    for (const QByteArray &line : contents.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[2] == encoded) {
            dropped = true;
            continue;
        }
        kept += line + '\n';
    }
    if (dropped)
        replaceFileContents(cachePath, kept);
}

} // namespace

QByteArray homeTrashDirectory()
{
    QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is passed over.
    if (!dataHome.startsWith('/'))
        dataHome = qgetenv("HOME") + "/.local/share";
    return dataHome + "/Trash";
}

int findTrash(const QByteArray &path, TrashPlace *out)
{
    *out = TrashPlace();
    struct stat entry;
    if (::lstat(path.constData(), &entry) != 0)
        return errno;

    const QByteArray home = homeTrashDirectory();
    // The device of the home trash, or of its nearest folder that exists yet.
    QByteArray probe = home;
    struct stat homeStatus;
    // The home trash may not exist yet, so the nearest existing folder above it stands for its
    // device.
    while (::stat(probe.constData(), &homeStatus) != 0) {
        if (probe == "/")
            return errno;
        probe = parentOf(probe);
    }
    if (homeStatus.st_dev == entry.st_dev) {
        if (const int error = makePath(home))
            return error;
        out->directory = home;
        out->home = true;
        return 0;
    }

    const QByteArray parent = resolvedPath(parentOf(path));
    if (parent.isEmpty())
        return errno ? errno : ENOENT;
    const QByteArray topdir = topdirOf(parent, entry.st_dev);
    const unsigned uid = ::getuid();
    files::SharedTrashCheck shared;
    // A topdir of "/" gives "/.Trash" rather than "//.Trash".
    const QByteArray sharedPath = (topdir == "/" ? QByteArray() : topdir) + "/.Trash";
    struct stat st;
    if (::lstat(sharedPath.constData(), &st) == 0) {
        shared.exists = true;
        shared.isSymlink = S_ISLNK(st.st_mode);
        shared.isDirectory = S_ISDIR(st.st_mode);
        shared.sticky = (st.st_mode & S_ISVTX) != 0;
    }
    if (files::chooseTopdirTrash(shared) == files::TopdirTrash::Shared) {
        const QByteArray own = files::topdirTrashPath(topdir, files::TopdirTrash::Shared, uid);
        // When the user's folder inside the shared ".Trash" cannot be made or fails its checks,
        // the per-user form below is tried instead.
        if (makeOwnFolder(own) == 0) {
            out->directory = own;
            out->topdir = topdir;
            return 0;
        }
    }
    const QByteArray own = files::topdirTrashPath(topdir, files::TopdirTrash::PerUser, uid);
    if (const int error = makeOwnFolder(own))
        return error;
    out->directory = own;
    out->topdir = topdir;
    return 0;
}

int moveToTrash(const QByteArray &path, const QDateTime &deletion, TrashedEntry *out)
{
    *out = TrashedEntry();
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    // A trailing slash leaves name empty, so "/a/b/" is refused with EINVAL, as are "." and "..".
    if (!path.startsWith('/') || name.isEmpty() || name == "." || name == "..")
        return EINVAL;
    TrashPlace place;
    if (const int error = findTrash(path, &place))
        return error;

    OpenDirectory source;
    if (const int error = OpenDirectory::open(parentOf(path), &source))
        return error;
    EntryStatus status;
    if (const int error = statusAt(source, name, &status, false))
        return error;
    OpenDirectory trash;
    if (const int error = OpenDirectory::open(place.directory, &trash))
        return error;
    for (const char *sub : {"files", "info"}) {
        if (const int error = makeDirectoryAt(trash, sub, 0700); error != 0 && error != EEXIST)
            return error;
    }
    OpenDirectory filesDir;
    OpenDirectory infoDir;
    if (const int error = trash.openChild("files", &filesDir))
        return error;
    if (const int error = trash.openChild("info", &infoDir))
        return error;

    // The info file names the resolved parent, so a path that went through a symlinked folder is
    // recorded under the real folder.
    const QByteArray sourceFolder = resolvedPath(parentOf(path));
    const QByteArray absolute = (sourceFolder == "/" ? QByteArray() : sourceFolder) + '/' + name;
    const QByteArray infoPath =
        files::encodeTrashPath(files::trashInfoPath(absolute, place.topdir, place.home));
    // Built once, since the contents do not depend on the candidate name.
    const QByteArray contents = files::trashInfoContents(infoPath, deletion);

    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
        const QByteArray candidate = files::trashEntryName(name, attempt);
        const QByteArray infoName = candidate + ".trashinfo";
        // Creating the info file with O_EXCL reserves candidate; EEXIST means another trasher
        // already holds that name, so the next name is tried.
        const int fd = ::openat(infoDir.fd(), infoName.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        qsizetype written = 0;
        int error = 0;
        while (written < contents.size()) {
            const ssize_t n =
                ::write(fd, contents.constData() + written, size_t(contents.size() - written));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            written += n;
        }
        // The info file is synced before the rename, so its contents are on disk before the entry
        // moves into files.
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error == 0) {
            // A name free in info may still be taken in files. That case, and a rename that finds
            // the target present, drops this info file and tries the next name; any other failure
            // removes the info file and leaves the entry in place.
            error = existsAt(filesDir, candidate)
                        ? EEXIST
                        : renameNoReplaceAt(source, name, filesDir, candidate);
        }
        if (error != 0) {
            ::unlinkat(infoDir.fd(), infoName.constData(), 0);
            if (error == EEXIST)
                continue;
            return error;
        }
        // Only a trashed folder can have a stale size line under its name.
        if (status.kind == EntryKind::Directory)
            forgetDirectorySize(place.directory, candidate);
        out->place = place;
        out->name = candidate;
        out->infoPath = infoPath;
        return 0;
    }
    return EEXIST;
}

} // namespace platform
