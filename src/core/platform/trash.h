#pragma once

#include <QByteArray>
#include <QDateTime>

// Moving entries into the desktop's trash (freedesktop.org Trash), so that the desktop's own
// trash can show and restore them. An entry on the file system of the home trash
// ($XDG_DATA_HOME/Trash) goes there; one on another volume goes to that volume's
// "$topdir/.Trash/$UID" (when ".Trash" is a real sticky folder) or "$topdir/.Trash-$UID". The
// info file is written first (O_EXCL, so two trashers never share a name); the entry is then
// renamed into the trash, never copied, and never removed when it cannot be trashed.
namespace platform {

struct TrashPlace
{
    QByteArray directory; // the trash: holds "files", "info" and "directorysizes"
    QByteArray topdir;    // the volume's top folder; empty for the home trash
    bool home = false;
};

// The home trash: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when that is not set or not
// an absolute path.
QByteArray homeTrashDirectory();

// The trash the entry at path (absolute) belongs in, made where it is missing. 0 or errno:
// ENOENT for a missing entry, the failure of a trash folder that cannot be made, ENOTDIR or
// EPERM for one that fails its checks (a symlink, not a folder, not the user's).
int findTrash(const QByteArray &path, TrashPlace *out);

struct TrashedEntry
{
    TrashPlace place;
    QByteArray name;     // its name in the trash's "files" (and "info" + ".trashinfo")
    QByteArray infoPath; // the path its info file names (encoded)
};

// Moves the entry at path (absolute) into its trash, with deletion as its deletion date.
// 0 or errno; on failure the entry is where it was and no info file is left.
int moveToTrash(const QByteArray &path, const QDateTime &deletion, TrashedEntry *out);

} // namespace platform
