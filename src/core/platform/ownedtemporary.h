#pragma once

#include <QByteArray>

// Hidden names for files a copy writes before they take their own name, where the file
// system cannot make a file without a name. The name says whose the file is: the system's
// boot, the writing process and the moment it started, as in ".~torvi-<boot>-<pid>-<start>-<hex>".
// One left behind by a killed process is then known for certain as this program's and its
// writer's as gone, and is removed when the folder is next listed or copied into; no other
// file ever is (not one of another user, another boot or machine, or a process still running).
namespace platform {

// The two kinds: a copy's own file (kind "torvi") and the new content of a file the tree copy
// replaces (kind "copy").
QByteArray ownedTemporaryName(const char *kind);

// Whether name (NUL-terminated) begins like an owned temporary name; a cheap first test.
bool mayBeOwnedTemporary(const char *name);

// Removes the entry name of the folder dirFd when it is an owned temporary of this user
// whose writer is gone; true when it was removed.
bool removeIfStaleTemporary(int dirFd, const char *name);

// Removes every such entry of the folder dirFd.
void removeStaleTemporaries(int dirFd);

} // namespace platform
