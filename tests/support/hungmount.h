#pragma once

#include "support/mountnamespace.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A mounted file system that stands for a dead network share: tests/support/hangfs.py
// under FUSE, mounted in a mount namespace of this process's own, so that nothing outside
// the test sees it. It holds /a.txt, /big.bin (4 MiB), /sub/ and /sub/inner.txt. hang()
// makes an operation block in the file system until release(): "statfs", "readdir",
// "read", or "getattr" of the given paths. A caller blocked there sleeps uninterruptibly,
// as on a dead share: only an answer or the end of the connection wakes it. No hang lasts
// longer than HangLimitSeconds, so that a test that fails ends all the same.
//
// Enter the namespace (enterOwnMountNamespace, support/mountnamespace.h) before any thread the test
// relies on is made: a thread keeps the namespace it was made in and would not see the mount.
//
// When the machine cannot mount (no /dev/fuse, no python3-fuse, no right to mount),
// mounted() is false and whyNot() says why, for the test to skip with. The destructor
// releases every hang, unmounts and ends the daemon, whatever state it is in.
class HungMount
{
public:
    static constexpr int HangLimitSeconds = 20;

    HungMount();
    ~HungMount();
    HungMount(const HungMount &) = delete;
    HungMount &operator=(const HungMount &) = delete;

    bool mounted() const { return m_whyNot.isEmpty(); }
    QString whyNot() const { return m_whyNot; }
    QString mountPoint() const { return m_mountPoint; }

    void hang(const QString &operation, const QStringList &paths = {});
    void release(const QString &operation);
    void releaseAll();
    // Whether a caller has been held by the hang of operation since it was set.
    bool reached(const QString &operation) const;
    // Waits up to timeoutMs, without running the event loop, for reached().
    bool waitReached(const QString &operation, int timeoutMs) const;

private:
    QString controlPath(const QString &name) const;

    QTemporaryDir m_dir;
    QString m_mountPoint;
    QString m_whyNot;
    QProcess m_daemon;
};

} // namespace testsupport

// A hung mount the machine cannot make is skipped visibly, never passed.
#define SKIP_IF_NOT_MOUNTED(mount)                                                                 \
    do {                                                                                           \
        if (!(mount).mounted())                                                                    \
            QSKIP(qPrintable(QStringLiteral("this machine cannot mount a FUSE file system: ") +    \
                             (mount).whyNot()));                                                   \
    } while (false)
