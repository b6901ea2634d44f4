#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The file system as the program sees it. Every path is a QString that went through
// the name codec, so names that are not valid UTF-8 work like any other.
namespace platform {

class OpenDirectory;

// The path separator of this platform; a directory path ending in it is a drive root.
inline constexpr QChar Separator = QLatin1Char('/');

enum class EntryType : std::uint8_t
{
    File,
    Directory,
    Other
};

// One pass over a directory: the names as raw bytes in one buffer, so that a folder of
// 100,000 files costs a handful of allocations. "." and ".." are left out.
struct DirListing
{
    struct Entry
    {
        std::uint32_t offset = 0; // into names
        std::uint32_t length = 0;
        EntryType type = EntryType::Other;
    };
    QByteArray names;
    std::vector<Entry> entries;

    const char *nameData(const Entry &e) const { return names.constData() + e.offset; }
    QString name(const Entry &e) const;
    bool isHidden(const Entry &e) const { return e.length > 0 && names.at(e.offset) == '.'; }
};

// Lists dir in one readdir pass. d_type is trusted where the file system gives it;
// stat is called only for symlinks (to list what they point to) and DT_UNKNOWN. A copy's
// unfinished file left by a killed run of this program (ownedtemporary.h) is removed on
// the way and not listed.
// Returns false and sets *error (an errno value) when the directory cannot be read.
bool listDirectory(const QString &dir, DirListing *out, int *error = nullptr);
// The same, calling took(listing, first, last) for the entries read so far, in order and
// each once, so that work on the names goes on while the directory is still being read: a
// big directory's entries are handed to a thread of its own in batches, a small one's in one
// call on this thread after the reading. During a call, entries [0, last) and their names
// stay as they are; the rest of *out is not to be looked at. Every call has returned when
// this returns.
bool listDirectoryHanding(
    const QString &dir, DirListing *out,
    const std::function<void(const DirListing &, std::size_t, std::size_t)> &took,
    int *error = nullptr);
// Whether a name read from a directory (NUL-terminated) is "." or "..", which every walk
// over a directory skips.
bool isDotOrDotDot(const char *name);

// The same, keeping only the directories (and symlinks to one): a folder of a million
// files then costs the readdir pass, not a buffer of a million names.
bool listDirectories(const QString &dir, DirListing *out, int *error = nullptr);

bool isDirectory(const QString &path);
bool pathExists(const QString &path); // any entry, without following a final symlink

// The two existence tests. A normal file is a regular file (or a symlink to one) whose
// name does not begin with "."; the second test also finds directories so named.
// A path that ends in the separator asks whether that directory holds any such entry.
bool normalFileExists(const QString &path);
bool fileOrDirectoryExists(const QString &path);
// fileOrDirectoryExists of each path, each asked on a thread of its own and waited for up to
// wait in all: nothing for a path whose file system did not answer in time (a share that no
// longer answers). A thread held by such a file system is left to it.
std::vector<std::optional<bool>> existWithin(const QList<QString> &paths,
                                             std::chrono::milliseconds wait);

// Length in bytes of the file at path (following symlinks), or nothing when it cannot
// be read.
std::optional<qint64> fileLength(const QString &path);

// Lengths in bytes of the named entries of dir (following symlinks), in the order of
// names; nothing for a name that cannot be read. One open directory serves every name,
// so a hundred thousand of them cost a hundred thousand fstatat calls and no paths.
std::vector<std::optional<qint64>> fileLengths(const QString &dir, const QList<QString> &names);

// Names of one directory picked from a listing of it by entry index: many names handed
// on without a copy or a decoding of any of them, as the system spells them.
struct ListedNames
{
    std::shared_ptr<const DirListing> listing;
    std::vector<std::uint32_t> entries;

    // The names as the name codec gives them, in order.
    QList<QString> decoded() const;
    // Name i as the system spells it; empty for an entry the listing does not hold.
    QByteArray encoded(std::size_t i) const;
    // Names given as text, each encoded once, in a listing of their own.
    static ListedNames fromNames(const QList<QString> &names);
};

// The sum of the lengths of the named entries of the open folder dir (following symlinks),
// a name that cannot be read counting nothing: the bytes a run over them moves.
qint64 totalFileLength(const OpenDirectory &dir, const ListedNames &names);

// The sum of the lengths of the named entries of dir (following symlinks), a name that
// cannot be read counting nothing; nothing when stopped() said yes, which it is asked
// every few thousand names.
std::optional<qint64> sumOfFileLengths(const QString &dir, const ListedNames &names,
                                       const std::function<bool()> &stopped);

// Reads the whole regular file at path into out (following a symlink); 0, or the errno
// value of the step that failed.
int readWholeFile(const QString &path, QByteArray *out);

// The system's reason for an errno value, in the user's language where the C library
// has it.
QString errorText(int error);

// The process's current directory, or "/" when it cannot be read.
QString currentDirectory();

} // namespace platform
