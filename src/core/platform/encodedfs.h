#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

struct stat;
struct timespec;

// The status of an entry as a tree copy needs it, and the two lookups by path that its start
// makes, on paths already encoded by the name codec. Everything the walk itself does goes
// through the open folders of platform/opendirectory.h.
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

// The path with every symlink and "." or ".." resolved, or nothing when it cannot be.
QByteArray resolvedPath(const QByteArray &path);

} // namespace platform
