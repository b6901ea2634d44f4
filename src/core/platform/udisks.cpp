/*
 * Asks udisks2 over D-Bus which block device is mounted at a mount point, then whether it is
 * removable or how to unmount it. find fetches all managed objects in one asynchronous call and
 * hands a Found to a continuation. checkRemovable and unmount build on it, and unmount chains
 * Unmount and, when the drive allows it, PowerOff, each sent from the reply of the step before.
 * Results come back as signals carrying the mount point and an errno value, 0 on success.
 */
#include "core/platform/udisks.h"
#include "core/platform/testseam.h"

#include "core/platform/namecodec.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMap>

#include <atomic>
#include <cerrno>

namespace platform {

namespace {

const QString Service = QStringLiteral("org.freedesktop.UDisks2");
const QString BlockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString FilesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString DriveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");
// Unmounting flushes the volume's writes first: a slow stick takes its time.
constexpr int UnmountTimeoutMs = 120000;
// Used for the object query and for PowerOff.
constexpr int AskTimeoutMs = 10000;

using InterfaceMap = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>;

// Read on every bus() call, so a test's switch also reaches calls started afterwards, including
// the later steps of an unmount already under way.
std::atomic<bool> g_sessionBus{false};

QDBusConnection bus()
{
    return g_sessionBus ? QDBusConnection::sessionBus() : QDBusConnection::systemBus();
}

// The mount points of a file system: "aay", each with its closing NUL.
QList<QByteArray> mountPointsOf(const QVariant &value)
{
    QList<QByteArray> points;
    // The array may arrive still marshalled as a QDBusArgument or already converted to a list of
    // byte arrays, so both forms are read.
    if (value.canConvert<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            QByteArray point;
            argument >> point;
            points.append(point);
        }
        argument.endArray();
    } else {
        points = value.value<QList<QByteArray>>();
    }
    for (QByteArray &point : points) {
        // Chopped so that "/media/x\0" compares equal to the encoded "/media/x".
        if (point.endsWith('\0'))
            point.chop(1);
    }
    return points;
}

int errorOf(const QDBusError &error)
{
    const QString name = error.name();
    if (name == QLatin1String("org.freedesktop.UDisks2.Error.DeviceBusy"))
        return EBUSY;
    // The prefix also catches the more specific NotAuthorized error names.
    if (name.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorized")) ||
        name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied"))
        return EACCES;
    if (name == QLatin1String("org.freedesktop.UDisks2.Error.Cancelled"))
        return ECANCELED;
    if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout)
        return ETIMEDOUT;
    // A vanished service or object, and a volume no longer mounted, all count as nothing mounted
    // there.
    if (error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::UnknownObject ||
        name == QLatin1String("org.freedesktop.UDisks2.Error.NotMounted"))
        return ENODEV;
    return EIO;
}

// Hands the reply of call to then once it comes, on the caller's thread.
void whenAnswered(QObject *context, const QDBusPendingCall &call,
                  std::function<void(const QDBusPendingCall &)> then)
{
    // The watcher is a child of context and context is the receiver of the connection, so once
    // context is gone then is never called.
    auto *watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [then = std::move(then)](QDBusPendingCallWatcher *w) {
                         then(*w);
                         w->deleteLater();
                     });
}

} // namespace

// What udisks2 has mounted at one mount point.
struct Udisks::Found
{
    bool service = false; // udisks2 answered
    QString block;        // the block device's object, empty when none is mounted there
    bool system = true;   // its HintSystem
    QString drive;        // its drive's object, "/" or empty when it has none
    bool canPowerOff = false;
};

Udisks::Udisks(QObject *parent) : QObject(parent)
{
    // Without these registrations the GetManagedObjects reply could not be read as ManagedObjects.
    qDBusRegisterMetaType<InterfaceMap>();
    qDBusRegisterMetaType<ManagedObjects>();
}

void Udisks::find(const QString &mountPoint, std::function<void(const Found &)> then)
{
    const QDBusConnection connection = bus();
    // Without a bus, then runs at once, before find returns, with service false and no block.
    if (!connection.isConnected()) {
        then(Found{});
        return;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(
        Service, QStringLiteral("/org/freedesktop/UDisks2"),
        QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
    // udisks2 reports mount points as bytes, so the wanted point is encoded with encodeName for
    // the comparison.
    const QByteArray wanted = encodeName(mountPoint);
    whenAnswered(
        this, connection.asyncCall(ask, AskTimeoutMs),
        [wanted, then = std::move(then)](const QDBusPendingCall &call) {
            const QDBusPendingReply<ManagedObjects> reply(call);
            Found found;
            if (reply.isError()) {
                then(found);
                return;
            }
            found.service = true;
            const ManagedObjects objects = reply.value();
            for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
                const InterfaceMap &interfaces = it.value();
                const auto filesystem = interfaces.constFind(FilesystemInterface);
                const auto block = interfaces.constFind(BlockInterface);
                // Only objects with both a Filesystem and a Block interface are considered; the
                // first one mounted at wanted is taken.
                if (filesystem == interfaces.cend() || block == interfaces.cend())
                    continue;
                if (!mountPointsOf(filesystem->value(QStringLiteral("MountPoints")))
                         .contains(wanted))
                    continue;
                found.block = it.key().path();
                found.system = block->value(QStringLiteral("HintSystem")).toBool();
                found.drive = block->value(QStringLiteral("Drive")).value<QDBusObjectPath>().path();
                // A drive path of "/" or empty is looked up as "/". When no object matches,
                // canPowerOff stays false.
                const auto drive = objects.constFind(
                    QDBusObjectPath(found.drive.isEmpty() ? QStringLiteral("/") : found.drive));
                if (drive != objects.cend()) {
                    found.canPowerOff =
                        drive->value(DriveInterface).value(QStringLiteral("CanPowerOff")).toBool();
                }
                break;
            }
            then(found);
        });
}

void Udisks::checkRemovable(const QString &mountPoint)
{
    find(mountPoint, [this, mountPoint](const Found &found) {
        // Removable means udisks2 has a block device mounted there without HintSystem; no answer
        // from udisks2 counts as not removable.
        Q_EMIT removableChecked(mountPoint, !found.block.isEmpty() && !found.system);
    });
}

void Udisks::unmount(const QString &mountPoint)
{
    find(mountPoint, [this, mountPoint](const Found &found) {
        // Also reached when udisks2 did not answer, since block is then empty.
        if (found.block.isEmpty()) {
            Q_EMIT unmounted(mountPoint, ENODEV);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            Service, found.block, FilesystemInterface, QStringLiteral("Unmount"));
        // Unmount takes an options dictionary; an empty one requests no options.
        call << QVariantMap();
        whenAnswered(this, bus().asyncCall(call, UnmountTimeoutMs),
                     [this, mountPoint, found](const QDBusPendingCall &answer) {
                         if (answer.isError()) {
                             Q_EMIT unmounted(mountPoint, errorOf(answer.error()));
                             return;
                         }
                         // Without CanPowerOff the drive is left on, and the unmount alone reports
                         // success.
                         if (!found.canPowerOff) {
                             Q_EMIT unmounted(mountPoint, 0);
                             return;
                         }
                         QDBusMessage off = QDBusMessage::createMethodCall(
                             Service, found.drive, DriveInterface, QStringLiteral("PowerOff"));
                         off << QVariantMap();
                         whenAnswered(this, bus().asyncCall(off, AskTimeoutMs),
                                      [this, mountPoint](const QDBusPendingCall &powered) {
                                          // The volume is already unmounted, so unmounted reports
                                          // 0 first whatever PowerOff answers. A failed PowerOff
                                          // then also emits powerOffFailed.
                                          Q_EMIT unmounted(mountPoint, 0);
                                          if (powered.isError())
                                              Q_EMIT powerOffFailed(mountPoint,
                                                                    errorOf(powered.error()));
                                      });
                     });
    });
}

namespace TestSeam {

void useSessionBus(bool session)
{
    g_sessionBus = session;
}

} // namespace TestSeam

} // namespace platform
