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

} // namespace platform
