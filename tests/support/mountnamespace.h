#pragma once

#include <QString>

namespace testsupport {

// Puts the whole test process into a mount namespace of its own, once: mounts made from
// then on (a full tmpfs, a hung FUSE share) stay in it and vanish with the process. unshare
// moves the calling thread alone, so call it before starting a thread that must see them.
// Returns why it could not (no right to), or an empty text.
QString enterOwnMountNamespace();

// "what: strerror(errno)", the reason a mount step gives for a skipped test.
QString mountFailure(const char *what);

} // namespace testsupport
