#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// Drives on this platform: the mounted volumes a user can browse.
namespace platform {

struct Drive
{
    QString mountPoint; // "/" or "/media/usb", never with a trailing separator but "/"
    QString label;      // the volume's label, else its device or file-system name
    // The drive text a drive list shows: the mount point in the shown form of names
    // (displayName), a blank, the label in brackets.
    QString text() const;
};

struct DiskSpace
{
    qint64 total = 0;     // bytes of the volume
    qint64 available = 0; // bytes available to the current user
};

// One row of the mount table, as /proc/self/mounts gives it.
struct MountRow
{
    QString mountPoint; // decoded as names are (decodeName)
    QByteArray device;  // the mounted source: "/dev/sdb1", "//server/share", "gvfsd-fuse"
    QByteArray type;    // "ext4", "fuse.sshfs", ...
    QByteArray options; // "rw,nosuid,user_id=1000,..."
};

// Who looks at the mount table: the user's id and login name.
struct MountViewer
{
    uint uid = 0;
    QString userName;
    static MountViewer current();
};

// Whether viewer browses the volume of row, and the label the table gives it (its device's
// last part, else its device, else its file system's name; the volume's own name replaces
// it where it has one). Nothing for what no user browses: pseudo file systems, /proc,
// /sys, /dev, snaps, container layers, /boot/efi, the system's places under /run, FUSE
// mounts of other users. Listed beside "/" and real file systems: removable media under
// /run/media/<user>/, /media/<user>/ and /media/, the user's network and FUSE mounts and the
// desktop's network mounts at /run/user/<uid>/gvfs (one entry).
std::optional<QString> browsableMountLabel(const MountRow &row, const MountViewer &viewer);

// Where the drives come from. The system's source reads the mount table; tests put in
// their own, for example with a drive whose mount point vanished.
class DriveSource
{
public:
    virtual ~DriveSource() = default;
    virtual QList<Drive> drives() const = 0;
    // The figures of the volume mounted at mountPoint, or nothing when it cannot be read.
    virtual std::optional<DiskSpace> space(const QString &mountPoint) const = 0;
};

// The drives now mounted, "/" first, then by mount point. Each volume is asked on its
// helper thread (see askDiskSpace); one that has never answered in time is left out, one
// that answered before and hangs now keeps its place and label.
QList<Drive> drives();
// The drive whose text is exactly text, if any.
std::optional<Drive> driveByText(const QString &text);
// The drive of an absolute path: the mount point of the longest matching prefix.
std::optional<Drive> driveOfPath(const QString &path);
// Total and available bytes of a drive, or nothing when the drive cannot be queried,
// read on the calling thread: for a run's worker, which reads its panes' figures after
// every file and hands the window values. Waits for the answer however long it takes.
std::optional<DiskSpace> diskSpace(const Drive &drive);

// The figures of a drive for the window's thread. The query (statvfs, which on a dead
// network share may not return for minutes) runs on a helper thread of the drive's own;
// the caller waits at most SpaceWaitMs once the helper has started it. A drive whose
// earlier query is still running answers Pending at once.
struct SpaceAnswer
{
    enum State : std::uint8_t
    {
        Known,   // space holds the figures
        Failed,  // the drive cannot be queried
        Pending, // no answer in time
    };
    State state = Failed;
    DiskSpace space;
};
SpaceAnswer askDiskSpace(const Drive &drive);
inline constexpr int SpaceWaitMs = 100;

// Test seam: replaces the system's source until called again with nullptr.
void setDriveSource(const DriveSource *source);

} // namespace platform
