#pragma once

#include "core/platform/encodedfs.h"

#include <QByteArray>

#include <cerrno>
#include <cstdint>
#include <vector>

// A folder held open for a whole run, and the calls that act on the entries of such a folder
// by name. A run opens the folders the user chose once when it starts and does every step
// relative to them: another process that swaps a folder (or one above it) for a symlink
// meanwhile cannot send the rest of the run elsewhere, since the run keeps acting on the
// folder it opened. Every level below a chosen folder is opened without following a symlink.
// Names are single entries as the system spells them (bytes, no "/"); each call that
// changes something returns 0 or the errno value of its failure.
namespace platform {

class OpenDirectory
{
public:
    OpenDirectory() = default;
    ~OpenDirectory();
    OpenDirectory(OpenDirectory &&other) noexcept;
    OpenDirectory &operator=(OpenDirectory &&other) noexcept;
    OpenDirectory(const OpenDirectory &) = delete;
    OpenDirectory &operator=(const OpenDirectory &) = delete;

    // Opens the folder at path as the user chose it, following symlinks on the way (a
    // folder may rightly be reached through a link). 0 or errno (ENOTDIR for a file).
    static int open(const QByteArray &path, OpenDirectory *out);
    // Opens the folder name inside this one, refusing a symlink in its place (ELOOP or
    // ENOTDIR) and anything that is not a folder. 0 or errno.
    int openChild(const QByteArray &name, OpenDirectory *out) const;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // The path the folder was opened by (for messages and the test seams; never used to
    // reach the folder again).
    const QByteArray &path() const { return m_path; }
    // path() + "/" + name.
    QByteArray pathOf(const QByteArray &name) const;
    // A folder that can be entered but not read (mode 0311) is held all the same, for the
    // changes inside it; its listing fails with this errno (EACCES), else 0.
    int readError() const { return m_readError; }
    // Why the folder is not open: the errno of the open that failed (EBADF if none was tried).
    int openError() const { return m_fd >= 0 ? 0 : m_openError; }

private:
    static int openWith(int dirFd, const QByteArray &name, int flags, OpenDirectory *out);

    int m_fd = -1;
    int m_readError = 0;
    int m_openError = EBADF;
    QByteArray m_path;
};

// The status of the entry name of dir; with followLink false, of a symlink itself. 0 or errno.
int statusAt(const OpenDirectory &dir, const QByteArray &name, EntryStatus *out, bool followLink);
// Whether dir holds an entry of that name (any kind; a symlink is not followed).
bool existsAt(const OpenDirectory &dir, const QByteArray &name);
// The entries of dir ("." and ".." left out) in the order the folder gives them, each with
// its own status (a symlink's own). 0 or errno.
int listWithStatusAt(const OpenDirectory &dir, std::vector<NamedEntryStatus> *out);

int removeFileAt(const OpenDirectory &dir, const QByteArray &name);
int removeDirectoryAt(const OpenDirectory &dir, const QByteArray &name); // only an empty one
int makeDirectoryAt(const OpenDirectory &dir, const QByteArray &name, std::uint32_t permissions);
// Renames from (in fromDir) to to (in toDir) and never replaces anything (EEXIST), with the
// link-and-unlink fallback of renameNoReplace where the file system has no such rename.
int renameNoReplaceAt(const OpenDirectory &fromDir, const QByteArray &from,
                      const OpenDirectory &toDir, const QByteArray &to);
// Renames over whatever non-directory has the name to.
int renameReplacingAt(const OpenDirectory &fromDir, const QByteArray &from,
                      const OpenDirectory &toDir, const QByteArray &to);
// A new name for the entry existing (itself, a symlink is not followed).
int makeHardLinkAt(const OpenDirectory &existingDir, const QByteArray &existing,
                   const OpenDirectory &dir, const QByteArray &name);
int readSymlinkAt(const OpenDirectory &dir, const QByteArray &name, QByteArray *target);
int makeSymlinkAt(const QByteArray &target, const OpenDirectory &dir, const QByteArray &name);
// The times of a symlink itself.
int setSymlinkTimesAt(const OpenDirectory &dir, const QByteArray &name, FileTime accessed,
                      FileTime modified);
// The permission bits and times of the open folder itself.
int setDirectoryPermissions(const OpenDirectory &dir, std::uint32_t permissions);
int setDirectoryTimes(const OpenDirectory &dir, FileTime accessed, FileTime modified);

} // namespace platform
