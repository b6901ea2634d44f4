#include "support/mountnamespace.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace testsupport {

QString mountFailure(const char *what)
{
    return QLatin1String(what) + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(errno));
}

QString enterOwnMountNamespace()
{
    static const QString whyNot = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return mountFailure("unshare(CLONE_NEWNS)");
        // Mounts made from now on must not reach the namespace we came from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return mountFailure("making / private");
        return QString();
    }();
    return whyNot;
}

} // namespace testsupport
