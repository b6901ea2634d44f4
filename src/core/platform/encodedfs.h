#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

struct stat;
struct timespec;

// The file-system calls of a walk over a whole tree, on paths already encoded by the name
// codec, so that a tree of many entries costs no conversions. Each call that changes
// something returns 0 or the errno value of its failure.
namespace platform {

struct FileTime
{
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
};

enum class EntryKind : std::uint8_t
{
    File,
    Directory,
    Symlink,
    Other // fifo, socket, device
};

// What a copy needs to know of one entry.
struct EntryStatus
{
    EntryKind kind = EntryKind::Other;
    std::uint32_t permissions = 0; // the bits 07777
    qint64 size = 0;
    FileTime accessed;
    FileTime modified;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 0;

    bool sameEntry(const EntryStatus &other) const
    {
        return device == other.device && inode == other.inode;
    }
};

// What stat gave, as a copy needs it.
EntryStatus entryStatusOf(const struct stat &st);
// The two times as utimensat and futimens take them.
void toTimespecs(FileTime accessed, FileTime modified, struct timespec times[2]);

// The status of path; with followLink false, of a final symlink itself. 0 or errno.
int entryStatus(const QByteArray &path, EntryStatus *out, bool followLink);

struct NamedEntryStatus
{
    QByteArray name;
    EntryStatus status;
    int error = 0; // errno when the entry could not be asked
};

// The entries of dir ("." and ".." left out) in the order the directory gives them, each
// with its status (a symlink's own). The directory is closed again before this returns, so
// a walk that goes deeper afterwards holds one handle at a time. 0 or errno.
int listWithStatus(const QByteArray &dir, std::vector<NamedEntryStatus> *out);

// The path with every symlink and "." or ".." resolved, or nothing when it cannot be.
QByteArray resolvedPath(const QByteArray &path);

int makeDirectoryEncoded(const QByteArray &path, std::uint32_t permissions);
int removeDirectoryEncoded(const QByteArray &path); // only an empty directory
int removeFileEncoded(const QByteArray &path);
// Renames over whatever non-directory has the name to.
int renameReplacing(const QByteArray &from, const QByteArray &to);
int makeHardLink(const QByteArray &existing, const QByteArray &newName);
int readSymlink(const QByteArray &path, QByteArray *target);
int makeSymlink(const QByteArray &target, const QByteArray &path);
int setPermissions(const QByteArray &path, std::uint32_t permissions);
// With followLink false, the times of a final symlink itself.
int setTimes(const QByteArray &path, FileTime accessed, FileTime modified, bool followLink);

} // namespace platform
