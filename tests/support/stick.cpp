/*
 * Gives tests a removable stick and a fake udisks2 without touching the machine. ownRun enters the
 * process's own mount namespace and lays a tmpfs over /run once. Stick makes
 * /run/media/<user>/<label> there and probes once with a loop-mounted ext2 image, falling back to
 * a tmpfs; plug and pull then mount and unmount it. FakeUdisks starts a private dbus-daemon and
 * points the session bus at it, and start runs dbusmock with a udisks2 template that logs calls to
 * its temporary folder. Both types record why they cannot work in m_whyNot instead of failing.
 */
#include "support/stick.h"

#include "core/platform/drives.h"
#include "core/platform/testseam.h"
#include "core/platform/udisks.h"
#include "support/mountnamespace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/prctl.h>

namespace testsupport {

namespace {

// Debian's interpreter: python3-dbusmock installs for it, not for one found first on the PATH.
const QString Python = QStringLiteral("/usr/bin/python3");

// A tmpfs over /run in the test's own namespace, once: /run/media/<user> can then be made
// without touching the machine's /run.
QString ownRun()
{
    // The static lambda runs once per process, so every Stick shares its result, whether success
    // or the reason.
    static const QString whyNot = [] {
        QString entered = enterOwnMountNamespace();
        if (!entered.isEmpty())
            return entered;
        // The tmpfs hides the machine's /run only inside this namespace.
        if (::mount("tmpfs", "/run", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0)
            return mountFailure("mounting a tmpfs over /run");
        return QString();
    }();
    return whyNot;
}

bool run(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    // Merged channels put stderr in output too, so it can serve as the reason.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Success needs the program to finish within 30 s, exit normally and return 0. A program that
    // does not start fails waitForFinished.
    const bool ok = process.waitForFinished(30000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return ok;
}

} // namespace

Stick::Stick(const QString &label)
{
    // Every later step needs the private /run, so without it the stick stays not ready.
    m_whyNot = ownRun();
    if (!m_whyNot.isEmpty())
        return;
    const QString user = platform::MountViewer::current().userName;
    m_mountPoint = QStringLiteral("/run/media/") + user + QLatin1Char('/') + label;
    if (!QDir().mkpath(m_mountPoint)) {
        m_whyNot = QStringLiteral("cannot make ") + m_mountPoint;
        return;
    }
    m_image = m_dir.filePath(QStringLiteral("stick.img"));
    QString output;
    QFile image(m_image);
    // The image is 4 × 1024 × 1024 bytes; qint64 keeps the product 64-bit.
    if (image.open(QIODevice::WriteOnly) && image.resize(qint64{4} * 1024 * 1024)) {
        image.close();
        if (run(QStringLiteral("mkfs.ext2"),
                {QStringLiteral("-q"), QStringLiteral("-L"), label, m_image}, &output) &&
            run(QStringLiteral("mount"),
                {QStringLiteral("-o"), QStringLiteral("loop"), m_image, m_mountPoint}, &output)) {
            m_kind = QStringLiteral("loop-mounted ext2 image");
            ::umount2(QFile::encodeName(m_mountPoint).constData(), 0);
            return;
        }
    }
    // output holds the last failing command's text, or is empty when the image file could not be
    // made.
    qInfo("no loop device for the stick (%s): a tmpfs stands in", qPrintable(output));
    m_kind = QStringLiteral("tmpfs");
}

Stick::~Stick()
{
    // A lazy detach, so a mount still in use does not stop destruction.
    if (plugged())
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
}

bool Stick::plug()
{
    if (!ready())
        return false;
    // The kind chosen in the constructor decides how plug mounts.
    if (m_kind == QLatin1String("tmpfs")) {
        if (::mount("tmpfs", QFile::encodeName(m_mountPoint).constData(), "tmpfs",
                    MS_NOSUID | MS_NODEV, "size=1m") != 0) {
            m_whyNot = mountFailure("mounting a tmpfs stick");
            return false;
        }
    } else {
        QString output;
        if (!run(QStringLiteral("mount"),
                 {QStringLiteral("-o"), QStringLiteral("loop"), m_image, m_mountPoint}, &output)) {
            m_whyNot = QStringLiteral("mount -o loop: ") + output;
            return false;
        }
    }
    // After a good mount, the result is whether "sub" could be made. Failing there leaves whyNot()
    // empty.
    return QDir(m_mountPoint).mkpath(QStringLiteral("sub"));
}

bool Stick::pull()
{
    const QByteArray path = QFile::encodeName(m_mountPoint);
    // A normal unmount is tried first. If it fails, a lazy detach still takes the mount out of the
    // namespace.
    return ::umount2(path.constData(), 0) == 0 || ::umount2(path.constData(), MNT_DETACH) == 0;
}

bool Stick::plugged() const
{
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (m_mountPoint.isEmpty() || !table.open(QIODevice::ReadOnly))
        return false;
    // Spaces on both sides match the whole mount-point field, so ".../STICK" does not match
    // ".../STICK2".
    const QByteArray needle = ' ' + QFile::encodeName(m_mountPoint) + ' ';
    return table.readAll().contains(needle);
}

FakeUdisks::FakeUdisks()
{
    // Checks that the interpreter can import dbusmock before starting any process.
    if (!run(Python, {QStringLiteral("-c"), QStringLiteral("import dbusmock")})) {
        m_whyNot =
            QStringLiteral("%1 cannot import dbusmock (Debian's python3-dbusmock)").arg(Python);
        return;
    }
    // PR_SET_PDEATHSIG kills the daemon if the test process dies first.
    m_bus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
    // The bus listens once it has printed its address.
    if (!m_bus.waitForStarted(10000) || !m_bus.waitForReadyRead(10000)) {
        m_whyNot = QStringLiteral("dbus-daemon did not start");
        return;
    }
    // The first stdout line is the address printed by --print-address=1.
    const QByteArray address = m_bus.readLine().trimmed();
    // Set before sessionBus() is used below, so that connection goes to this private bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    if (!QDBusConnection::sessionBus().isConnected()) {
        m_whyNot = QStringLiteral("the private session bus does not answer: ") +
                   QString::fromLatin1(address);
        return;
    }
    platform::TestSeam::useSessionBus(true);
}

FakeUdisks::~FakeUdisks()
{
    // Switched back before the bus goes away.
    platform::TestSeam::useSessionBus(false);
    stop();
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }
}

bool FakeUdisks::start(const QString &mountPoint, bool busy, bool powerOffFails)
{
    // Any earlier service is stopped and its log removed, so calls() reports only this run.
    stop();
    QFile::remove(m_dir.filePath(QStringLiteral("calls.log")));
    QJsonObject parameters{{QStringLiteral("mount_point"), mountPoint},
                           {QStringLiteral("busy"), busy},
                           {QStringLiteral("power_off_fails"), powerOffFails}};
    // The mock's stderr goes to the test's output; its stdout is not read.
    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_service.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_service.start(Python,
                    {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                     QStringLiteral("-t"), QStringLiteral(TORVI_UDISKS_MOCK), QStringLiteral("-l"),
                     m_dir.filePath(QStringLiteral("calls.log")), QStringLiteral("-p"),
                     QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact))});
    const QString name = QStringLiteral("org.freedesktop.UDisks2");
    const QDeadlineTimer deadline(15000);
    // Polls every 20 ms for up to 15 s, and gives up early if the mock process exits.
    while (!QDBusConnection::sessionBus().interface()->isServiceRegistered(name)) {
        if (deadline.hasExpired() || m_service.state() == QProcess::NotRunning) {
            m_whyNot = QStringLiteral("the fake udisks2 did not come up");
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

void FakeUdisks::stop()
{
    if (m_service.state() == QProcess::NotRunning)
        return;
    // Asks politely first; the process is killed only if it has not ended after 5 s.
    m_service.terminate();
    if (!m_service.waitForFinished(5000)) {
        m_service.kill();
        m_service.waitForFinished(5000);
    }
    const QString name = QStringLiteral("org.freedesktop.UDisks2");
    const QDeadlineTimer deadline(5000);
    // Waits up to 5 s for the bus to drop the name, so a following start() does not see the old
    // service as already registered.
    while (QDBusConnection::sessionBus().interface()->isServiceRegistered(name) &&
           !deadline.hasExpired())
        QThread::msleep(20);
}

QString FakeUdisks::calls() const
{
    QFile log(m_dir.filePath(QStringLiteral("calls.log")));
    // A missing log, from no service or no calls, gives empty text.
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(log.readAll());
}

} // namespace testsupport
