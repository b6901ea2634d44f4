#pragma once

#include <QByteArray>
#include <QString>

// Changes to the file system. Each returns 0 on success or the errno value of the
// failure; errorText() in fs.h turns it into the system's reason.
namespace platform {

int removeFile(const QString &path);
int makeDirectory(const QString &path);
int removeDirectory(const QString &path); // only an empty directory
// Renames or moves from to to on one file system and never replaces anything: a
// name already taken (by any entry, hidden or not) fails with EEXIST.
int renameNoReplace(const QString &from, const QString &to);
// What renameNoReplace falls back to where the file system cannot rename without
// replacing: a hard link and the removal of the old name for anything but a
// directory, else a check for the target just before the rename (not atomic, so a
// target made in between by another program could still be replaced). Public so that
// it can be tried on any file system.
int renameNoReplaceFallback(const QString &from, const QString &to);

// Puts contents at path as a regular file in one step: the bytes go to a new file in the
// same directory, reach the disk (fsync), and only then is that file renamed onto path. Until
// then the old entry is untouched, so a failure (a full disk, a file-size limit) leaves it
// byte for byte; the new file is removed again. A symlink at path is replaced itself and
// never written through. The new file keeps the mode of the old one (of its target for a
// symlink), else gets 0666 less the umask.
int replaceFileContents(const QString &path, const QByteArray &contents);

// Whether name can be given to a new entry of a directory as it stands: its bytes (as
// encodeName gives them) are not empty, not "." or "..", and free of "/" and of NUL.
bool isValidBareName(const QString &name);
// Whether path names an entry from the root down, not relative to the working directory of
// the process: its bytes start with "/" and hold no NUL.
bool isFullPath(const QString &path);
// Whether path can reach the system whole: its bytes hold no NUL, which would cut it short.
bool isValidPath(const QString &path);

} // namespace platform
