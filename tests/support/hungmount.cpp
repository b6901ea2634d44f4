/*
 * Runs a FUSE daemon in the process's own mount namespace and steers it through files in a control
 * directory under a temporary folder. The constructor checks /dev/fuse, enters the namespace,
 * probes that the interpreter imports fuse, starts the daemon and polls /proc/self/mounts until
 * the mount appears; any failure leaves its reason in m_whyNot. hang() writes a control file named
 * after the operation, release() removes it, and reached() looks for its ".blocked" marker.
 */
#include "support/hungmount.h"

#include "support/mountnamespace.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

// Debian's interpreter: python3-fuse installs for it, not for one found first on the PATH.
const QString Python = QStringLiteral("/usr/bin/python3");

bool isMountPoint(const QString &path)
{
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted = QFile::encodeName(path);
    // Each /proc/self/mounts line has the mount point as its second space-separated field, so an
    // exact byte match there means path is mounted.
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 2 && fields.at(1) == wanted)
            return true;
    }
    return false;
}

} // namespace

HungMount::HungMount()
{
    if (!m_dir.isValid()) {
        m_whyNot = QStringLiteral("no temporary folder");
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        m_whyNot = mountFailure("/dev/fuse");
        return;
    }
    m_whyNot = enterOwnMountNamespace();
    if (!m_whyNot.isEmpty())
        return;
    QProcess probe;
    probe.start(Python, {QStringLiteral("-c"), QStringLiteral("import fuse")});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        m_whyNot = QStringLiteral("%1 cannot import fuse (Debian's python3-fuse)").arg(Python);
        return;
    }

    m_mountPoint = m_dir.filePath(QStringLiteral("share"));
    // The control directory is made before the daemon starts; controlPath with an empty name gives
    // its path.
    QDir().mkpath(m_mountPoint);
    QDir().mkpath(controlPath(QString()));
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    // A test that dies leaves no daemon behind, and so no mount either.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_daemon.start(Python, {QStringLiteral(TORVI_HANGFS), m_mountPoint, controlPath(QString()),
                            QString::number(HangLimitSeconds)});
    const QDeadlineTimer deadline(15000);
    while (!isMountPoint(m_mountPoint)) {
        // Polls every 20 ms through waitForFinished for up to 15 s; a daemon that exits or runs
        // out of time is killed, and its merged output becomes the reason.
        if (m_daemon.state() == QProcess::NotRunning || deadline.hasExpired() ||
            m_daemon.waitForFinished(20)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
            m_whyNot = QStringLiteral("hangfs.py did not mount: ") +
                       QString::fromLocal8Bit(m_daemon.readAll()).trimmed();
            return;
        }
    }
}

HungMount::~HungMount()
{
    // A daemon that never started or has already ended leaves nothing to undo.
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    releaseAll();
    if (isMountPoint(m_mountPoint))
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    // Unmounted, the daemon ends by itself; killed, every caller still blocked in it wakes.
    if (!m_daemon.waitForFinished(3000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

QString HungMount::controlPath(const QString &name) const
{
    return m_dir.filePath(QStringLiteral("control/") + name);
}

void HungMount::hang(const QString &operation, const QStringList &paths)
{
    // Removing the old marker first means reached() reports only callers held since this hang was
    // set.
    QFile::remove(controlPath(operation + QStringLiteral(".blocked")));
    // Whole or not at all: the daemon reads the switch while it is being set.
    QSaveFile file(controlPath(operation));
    if (file.open(QIODevice::WriteOnly)) {
        // Paths go one per line as UTF-8; an empty list writes an empty file.
        file.write(paths.join(QLatin1Char('\n')).toUtf8());
        file.commit();
    }
}

void HungMount::release(const QString &operation)
{
    QFile::remove(controlPath(operation));
}

void HungMount::releaseAll()
{
    for (const char *operation : {"statfs", "readdir", "read", "getattr"})
        release(QLatin1String(operation));
}

bool HungMount::reached(const QString &operation) const
{
    return QFile::exists(controlPath(operation + QStringLiteral(".blocked")));
}

bool HungMount::waitReached(const QString &operation, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!reached(operation)) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace testsupport
