#pragma once

#include <QString>

namespace testsupport {

// Sets or clears the immutable attribute of a file or directory (chattr +i / -i): then not
// even root may write, replace or add to it, and access(W_OK) says so. Returns the empty
// text, or why the file system or the machine refused, for the test to skip with.
QString setImmutable(const QString &path, bool immutable);

} // namespace testsupport
