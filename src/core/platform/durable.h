#pragma once

#include <QByteArray>

// Making a change reach the disk before the next step relies on it.
namespace platform {

class OpenDirectory;

// Flushes the file name of dir (not following a symlink) to the disk. 0 or errno.
int syncFileAt(const OpenDirectory &dir, const QByteArray &name);
// Flushes the folder itself (its entries) to the disk. 0 or errno.
int syncDirectory(const OpenDirectory &dir);

} // namespace platform
