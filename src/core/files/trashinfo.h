#pragma once

#include <QByteArray>
#include <QDateTime>

// The pure rules of the desktop's trash (freedesktop.org Trash): the names given in a trash,
// the contents of a ".trashinfo" file, which trash of a volume is used, and how a move
// between two folders goes. No system call here; platform/trash.h does the moving.
namespace files {

// A path as a ".trashinfo" file holds it: every byte other than the unreserved characters
// of a URI and "/" as "%XX" (upper-case hex), so names that are not valid UTF-8 keep their
// bytes.
QByteArray encodeTrashPath(const QByteArray &path);
// The reverse; a "%" not followed by two hex digits stays as it is.
QByteArray decodeTrashPath(const QByteArray &encoded);

// The contents of the info file of a trashed entry: its (already encoded) path and the local
// time of the deletion, to the second.
QByteArray trashInfoContents(const QByteArray &encodedPath, const QDateTime &deletion);

// The name tried in a trash at the given attempt (0 first) for an entry called name:
// the name itself, then "stem.N.ext" from N = 2 on ("a.txt" -> "a.2.txt", ".bashrc" ->
// ".bashrc.2", "dir" -> "dir.2").
QByteArray trashEntryName(const QByteArray &name, int attempt);

// Which trash a volume's top folder offers: the shared "$topdir/.Trash/$UID" when
// "$topdir/.Trash" is a real folder (not a symlink) with the sticky bit, else the user's
// "$topdir/.Trash-$UID".
enum class TopdirTrash
{
    Shared,
    PerUser
};
struct SharedTrashCheck
{
    bool exists = false;
    bool isSymlink = false;
    bool isDirectory = false;
    bool sticky = false;
};
TopdirTrash chooseTopdirTrash(const SharedTrashCheck &shared);
// The trash folder itself, under topdir, for the user uid.
QByteArray topdirTrashPath(const QByteArray &topdir, TopdirTrash kind, unsigned uid);

// The path an info file names: absolute for the home trash, relative to the volume's top
// folder for a trash there (path must lie below topdir).
QByteArray trashInfoPath(const QByteArray &absolutePath, const QByteArray &topdir, bool homeTrash);

// How an entry moves between two folders: renamed in place on one file system, copied and
// then removed across two. A rename that still fails with EXDEV (two mounts of one device)
// falls back to the copy.
enum class MoveWay
{
    Rename,
    CopyThenRemove
};
MoveWay chooseMoveWay(quint64 sourceDevice, quint64 targetDevice);
MoveWay moveWayAfterRename(int renameError);

} // namespace files
