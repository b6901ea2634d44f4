#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

// Copying one file. The target is always a new name: a copy never replaces or writes
// through anything that already exists there (a hidden file, a directory, a symlink,
// even a dangling one). The content is written to a file without a name in the target's
// folder (O_TMPFILE; where the file system has none, a hidden temporary name there that
// says whose it is: see ownedtemporary.h) and
// linked under the target name only once it is complete, with the source's permission
// bits and access and modification times; the link fails rather than replace a name
// taken meanwhile. So no cut file is ever seen under the target name, not even after
// the process is killed. The content moves through the kernel (copy_file_range, else
// sendfile, else read/write).
namespace platform {

class OpenDirectory;

enum class CopyOutcome : std::uint8_t
{
    Copied,
    TargetExists, // the target name is taken; nothing was written
    SameFile,     // the target name is the source itself; nothing was written
    NotRegular,   // the source is a directory, fifo, socket or device
    SourceError,  // the source could not be opened or read (error holds errno)
    TargetError,  // the target could not be created or written (error holds errno)
    Cancelled,    // the progress callback asked to stop
};

struct CopyResult
{
    CopyOutcome outcome = CopyOutcome::Copied;
    int error = 0; // errno of a SourceError or TargetError
    bool ok() const { return outcome == CopyOutcome::Copied; }
};

struct CopyControl
{
    // Called on the copying thread after each chunk with the bytes written so far and
    // the source's length; returning false stops the copy (CopyOutcome::Cancelled).
    // With a callback the content moves in chunks of CopyChunkSize, else in one go.
    std::function<bool(qint64 done, qint64 total)> progress;
    // Refuse a source that is a symlink instead of copying what it points to.
    bool noFollow = false;
};

inline constexpr qint64 CopyChunkSize = qint64(8) << 20;

// Copies the entry sourceName of sourceDir to the new name targetName of targetDir: the
// folders are the ones held open, whatever stands at their paths by now.
CopyResult copyFileAt(const OpenDirectory &sourceDir, const QByteArray &sourceName,
                      const OpenDirectory &targetDir, const QByteArray &targetName,
                      const CopyControl &control = {});
// The same by paths, each folder looked up once.
CopyResult copyFile(const QString &source, const QString &target, const CopyControl &control = {});
// The same with paths already encoded by the name codec.
CopyResult copyFileEncoded(const QByteArray &source, const QByteArray &target,
                           const CopyControl &control = {});

// Removes what copies killed midway left in dir, where the file system has no unnamed files
// (see ownedtemporary.h); a run calls it once for each folder it copies into, before its
// first file. copyFile does it itself.
void removeStaleTemporaries(const OpenDirectory &dir);

} // namespace platform
