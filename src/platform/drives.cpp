/*
 * Lists the mounted volumes a user can browse as drives and reports their disk space. Drives come
 * from the built-in source over QStorageInfo and statvfs, or from one set through setDriveSource,
 * and drives() puts the root first. While any DriveListHold lives, every call sees the list taken
 * when the first hold was made. Disk space is read directly, or through one detached helper thread
 * per mount point that a caller stops waiting for after a time limit.
 */
#include "platform/drives.h"

#include "platform/fs.h"
#include "platform/namecodec.h"

#include <QHash>
#include <QStorageInfo>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Checked in this order: the root is kept even on an overlay; then pseudo file system types,
// system mount trees and any tmpfs other than /tmp are dropped; last, the process must be able to
// read and enter the root.
bool isBrowsableVolume(const QStorageInfo &volume)
{
    static const QList<QByteArray> pseudo{
        "proc",     "sysfs",    "cgroup",    "cgroup2",    "devpts",      "devtmpfs",
        "mqueue",   "debugfs",  "tracefs",   "securityfs", "pstore",      "bpf",
        "configfs", "fusectl",  "hugetlbfs", "autofs",     "binfmt_misc", "rpc_pipefs",
        "nsfs",     "efivarfs", "squashfs",  "overlay",    "fuse.portal", "fuse.gvfsd-fuse",
        "ramfs"};
    if (!volume.isValid() || !volume.isReady())
        return false;
    const QString root = volume.rootPath();
    if (root == QLatin1String("/"))
        return true;
    if (pseudo.contains(volume.fileSystemType()))
        return false;
    for (const char *prefix :
         {"/proc", "/sys", "/dev", "/run", "/snap", "/var/lib/docker", "/boot/efi"}) {
        const QString p = QLatin1String(prefix);
        // Matched on whole components, so /run and /run/user are dropped but /runtime is kept.
        if (root == p || root.startsWith(p + QLatin1Char('/')))
            return false;
    }
    if (volume.fileSystemType() == "tmpfs" && root != QLatin1String("/tmp"))
        return false;
    return access(encodeName(root).constData(), R_OK | X_OK) == 0;
}

// The first non-empty of: the volume name, the last part of a device path (/dev/sda1 gives sda1),
// the device itself unless it is none, the file system type.
QString labelOf(const QStorageInfo &volume)
{
    if (!volume.name().isEmpty())
        return volume.name();
    const QString device = QString::fromLocal8Bit(volume.device());
    if (device.startsWith(QLatin1Char('/')))
        return device.mid(device.lastIndexOf(QLatin1Char('/')) + 1);
    if (!device.isEmpty() && device != QLatin1String("none"))
        return device;
    return QString::fromLatin1(volume.fileSystemType());
}

class SystemDriveSource final : public DriveSource
{
public:
    QList<Drive> drives() const override
    {
        QList<Drive> result;
        for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
            if (!isBrowsableVolume(volume))
                continue;
            const Drive drive{volume.rootPath(), labelOf(volume)};
            // A mount point can be mounted over; the last mount is the one in use.
            auto same = std::find_if(result.begin(), result.end(), [&](const Drive &d) {
                return d.mountPoint == drive.mountPoint;
            });
            if (same != result.end())
                *same = drive;
            else
                result.append(drive);
        }
        // The root is listed even when it was not reported or not ready, labelled with its own
        // path.
        if (std::none_of(result.begin(), result.end(),
                         [](const Drive &d) { return d.mountPoint == QLatin1String("/"); }))
            result.append(Drive{QStringLiteral("/"), QStringLiteral("/")});
        return result;
    }

    std::optional<DiskSpace> space(const QString &mountPoint) const override
    {
        struct statvfs st;
        if (statvfs(encodeName(mountPoint).constData(), &st) != 0)
            return std::nullopt;
        // Block counts are in fragment units; f_bsize stands in when f_frsize is zero. The free
        // figure is what an unprivileged user may use.
        const auto unit = static_cast<qint64>(st.f_frsize ? st.f_frsize : st.f_bsize);
        return DiskSpace{static_cast<qint64>(st.f_blocks) * unit,
                         static_cast<qint64>(st.f_bavail) * unit};
    }
};

const DriveSource *g_source = nullptr;

// The list a DriveListHold keeps, and how many holds are alive.
QList<Drive> g_held;
int g_holds = 0;

const DriveSource &source()
{
    static const SystemDriveSource system;
    return g_source ? *g_source : system;
}

// The helper thread that queries one mount point. It lives as long as the program: a
// query stuck on a dead share keeps it, and nothing may wait for it to end.
class SpaceAsker
{
public:
    explicit SpaceAsker(QString mountPoint) : m_mountPoint(std::move(mountPoint))
    {
        std::thread([this] { serve(); }).detach();
    }

    // Returns Pending at once while this mount point's previous query is still running. Otherwise
    // it posts a query and polls every 5 ms, giving up with Pending once the helper has been
    // inside it longer than SpaceWaitMs, or after five seconds if it never began.
    SpaceAnswer ask(const DriveSource &from)
    {
        using Clock = std::chrono::steady_clock;
        std::unique_lock lock(m_mutex);
        if (m_requested)
            return {SpaceAnswer::Pending, {}};
        m_from = &from;
        m_requested = true;
        m_answered = false;
        m_cv.notify_all();
        const Clock::time_point asked = Clock::now();
        for (;;) {
            m_cv.wait_for(lock, std::chrono::milliseconds(5), [this] { return m_answered; });
            if (m_answered)
                break;
            const Clock::time_point now = Clock::now();
            // The wait counts from the start of the query: a helper that the scheduler
            // has not run yet is not a hung share. A helper that never runs is one.
            const bool hung = m_started ? now - m_startedAt > std::chrono::milliseconds(SpaceWaitMs)
                                        : now - asked > std::chrono::seconds(5);
            if (hung)
                return {SpaceAnswer::Pending, {}};
        }
        // A source that cannot read the volume gives no value, reported as Failed.
        if (!m_result)
            return {SpaceAnswer::Failed, {}};
        return {SpaceAnswer::Known, *m_result};
    }

private:
    void serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_cv.wait(lock, [this] { return m_requested && !m_started; });
            m_started = true;
            m_startedAt = std::chrono::steady_clock::now();
            const DriveSource *from = m_from;
            // Unlocked for the query so that ask can time out and later asks see m_requested.
            lock.unlock();
            std::optional<DiskSpace> result = from->space(m_mountPoint);
            lock.lock();
            m_result = result;
            m_started = false;
            m_requested = false;
            m_answered = true;
            m_cv.notify_all();
        }
    }

    const QString m_mountPoint;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    const DriveSource *m_from = nullptr;
    bool m_requested = false; // a query was asked for and has not ended
    bool m_started = false;   // the helper is inside it
    bool m_answered = false;
    std::chrono::steady_clock::time_point m_startedAt;
    std::optional<DiskSpace> m_result;
};

// One asker per mount point, made on first use; entries are never removed, so the reference
// returned stays valid.
SpaceAsker &askerFor(const QString &mountPoint)
{
    static std::mutex mutex;
    // Never freed: a helper may still be inside a query when the program ends.
    static auto *askers = new QHash<QString, SpaceAsker *>;
    const std::lock_guard lock(mutex);
    SpaceAsker *&asker = (*askers)[mountPoint];
    if (!asker)
        asker = new SpaceAsker(mountPoint);
    return *asker;
}

// The root holds every absolute path; another mount point only itself and paths below it, so
// /mnt/a does not hold /mnt/ab.
bool isUnder(const QString &path, const QString &mountPoint)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

} // namespace

QString Drive::text() const
{
    return mountPoint + QLatin1String(" [") + label + QLatin1Char(']');
}

// Queried afresh on each call unless held. The root sorts first, then mount points in QString
// order; the stable sort keeps the source's order for equal mount points.
QList<Drive> drives()
{
    if (g_holds > 0)
        return g_held;
    QList<Drive> list = source().drives();
    std::stable_sort(list.begin(), list.end(), [](const Drive &a, const Drive &b) {
        if ((a.mountPoint == QLatin1String("/")) != (b.mountPoint == QLatin1String("/")))
            return a.mountPoint == QLatin1String("/");
        return a.mountPoint < b.mountPoint;
    });
    return list;
}

std::optional<Drive> driveByText(const QString &text)
{
    for (const Drive &d : drives()) {
        if (d.text() == text)
            return d;
    }
    return std::nullopt;
}

// The longest mount point that holds the path wins: for /home/u with / and /home mounted, /home.
std::optional<Drive> driveOfPath(const QString &path)
{
    std::optional<Drive> best;
    for (const Drive &d : drives()) {
        if (isUnder(path, d.mountPoint) && (!best || d.mountPoint.size() > best->mountPoint.size()))
            best = d;
    }
    return best;
}

// Asks the source on the calling thread and waits as long as the query takes.
std::optional<DiskSpace> diskSpace(const Drive &drive)
{
    return source().space(drive.mountPoint);
}

SpaceAnswer askDiskSpace(const Drive &drive)
{
    return askerFor(drive.mountPoint).ask(source());
}

void setDriveSource(const DriveSource *source)
{
    g_source = source;
}

// Holds nest: the first takes the snapshot, the rest share it, and when the last one ends drives()
// queries again.
DriveListHold::DriveListHold()
{
    if (g_holds == 0)
        g_held = drives();
    ++g_holds;
}

DriveListHold::~DriveListHold()
{
    if (--g_holds == 0)
        g_held.clear();
}

} // namespace platform
