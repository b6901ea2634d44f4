#pragma once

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

// Whether name can be given to a new entry of a directory as it stands: not empty,
// not "." or "..", and free of the separator and of the null character.
bool isValidBareName(const QString &name);
// Whether path names an entry from the root down, not relative to the working
// directory of the process.
bool isFullPath(const QString &path);

} // namespace platform
