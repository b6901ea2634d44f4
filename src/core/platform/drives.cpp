#include "core/platform/drives.h"
#include "core/platform/testseam.h"

#include "core/platform/fs.h"
#include "core/platform/namecodec.h"

#include <QHash>
#include <QStorageInfo>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mntent.h>
#include <mutex>
#include <pwd.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

using Query = std::function<std::optional<DiskSpace>()>;

// The helper thread that queries one mount point. It lives as long as the program: a
// query stuck on a dead share keeps it, and nothing may wait for it to end.
class SpaceAsker
{
public:
    explicit SpaceAsker(QString mountPoint) : m_mountPoint(std::move(mountPoint))
    {
        std::thread([this] { serve(); }).detach();
    }

    SpaceAnswer ask(Query query)
    {
        using Clock = std::chrono::steady_clock;
        std::unique_lock lock(m_mutex);
        if (m_requested)
            return {SpaceAnswer::Pending, {}};
        m_query = std::move(query);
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
            const Query query = std::move(m_query);
            lock.unlock();
            std::optional<DiskSpace> result = query();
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
    Query m_query;
    bool m_requested = false; // a query was asked for and has not ended
    bool m_started = false;   // the helper is inside it
    bool m_answered = false;
    std::chrono::steady_clock::time_point m_startedAt;
    std::optional<DiskSpace> m_result;
};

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

std::mutex g_hookMutex;
TestSeam::StatvfsHook g_statvfsHook;

// statvfs of a mount point, through the test hook; nothing when it fails.
std::optional<struct statvfs> statMount(const QString &mountPoint)
{
    TestSeam::StatvfsHook hook;
    {
        const std::lock_guard lock(g_hookMutex);
        hook = g_statvfsHook;
    }
    if (hook)
        hook(mountPoint);
    struct statvfs st;
    if (statvfs(encodeName(mountPoint).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

DiskSpace spaceOf(const struct statvfs &st)
{
    const auto unit = static_cast<qint64>(st.f_frsize ? st.f_frsize : st.f_bsize);
    return DiskSpace{static_cast<qint64>(st.f_blocks) * unit,
                     static_cast<qint64>(st.f_bavail) * unit};
}

// The label of a volume without a name of its own: its device, else its file system's name.
QString tableLabelOf(const QByteArray &deviceBytes, const QByteArray &type)
{
    QString device = QString::fromLocal8Bit(deviceBytes);
    if (device.startsWith(QLatin1Char('/')))
        return device.mid(device.lastIndexOf(QLatin1Char('/')) + 1);
    if (!device.isEmpty() && device != QLatin1String("none"))
        return device;
    return QString::fromLatin1(type);
}

bool isAtOrBelow(const QString &path, const QString &place)
{
    return path == place || path.startsWith(place + QLatin1Char('/'));
}

bool isBelow(const QString &path, const QString &place)
{
    return path.size() > place.size() + 1 && path.startsWith(place + QLatin1Char('/'));
}

// The user id a FUSE mount runs for ("user_id=1000"), or nothing.
std::optional<uint> fuseOwner(const QByteArray &options)
{
    for (const QByteArray &option : options.split(',')) {
        if (option.startsWith("user_id=")) {
            bool ok = false;
            const uint uid = option.mid(8).toUInt(&ok);
            if (ok)
                return uid;
        }
    }
    return std::nullopt;
}

// What the mount table alone tells: the file system's type, where it is mounted, for whom.
bool isBrowsableMount(const MountRow &row, const MountViewer &viewer)
{
    static const QList<QByteArray> pseudo{
        "proc",        "sysfs",      "cgroup",        "cgroup2",
        "devpts",      "devtmpfs",   "mqueue",        "debugfs",
        "tracefs",     "securityfs", "pstore",        "bpf",
        "configfs",    "fusectl",    "hugetlbfs",     "autofs",
        "binfmt_misc", "rpc_pipefs", "nsfs",          "efivarfs",
        "squashfs",    "overlay",    "fuse.portal",   "ramfs",
        "rootfs",      "fuse.lxcfs", "fuse.snapfuse", "fuse.fuse-overlayfs"};
    const QString &root = row.mountPoint;
    if (root == QLatin1String("/"))
        return true;
    if (pseudo.contains(row.type))
        return false;
    // A FUSE file system answers only the user it runs for (fuseblk is a disk's own).
    if (row.type == "fuse" || row.type.startsWith("fuse.")) {
        if (fuseOwner(row.options) != viewer.uid)
            return false;
    }
    const QString uid = QString::number(viewer.uid);
    if (row.type == "fuse.gvfsd-fuse")
        return root == QStringLiteral("/run/user/") + uid + QStringLiteral("/gvfs");
    // Where removable media are mounted: whatever is there is the user's to browse.
    if (isBelow(root, QStringLiteral("/run/media/") + viewer.userName) ||
        isBelow(root, QStringLiteral("/media")))
        return true;
    for (const char *place : {"/proc", "/sys", "/dev", "/run", "/var/run", "/var/lock", "/snap",
                              "/var/lib/docker", "/var/lib/containers", "/boot/efi"}) {
        if (isAtOrBelow(root, QLatin1String(place)))
            return false;
    }
    return row.type != "tmpfs" || root == QLatin1String("/tmp");
}

// The name of the volume on device, from the links udev makes for labels (their names
// escape some bytes as "\xNN"); empty when it has none.
QString volumeNameOf(const QByteArray &device)
{
    char resolved[PATH_MAX];
    if (!device.startsWith('/') || !realpath(device.constData(), resolved))
        return QString();
    const QByteArray target(resolved);
    const QByteArray dir("/dev/disk/by-label/");
    DirListing listing;
    if (!listDirectory(decodeName(dir.chopped(1)), &listing))
        return QString();
    for (const DirListing::Entry &entry : listing.entries) {
        const QByteArray link = encodeName(listing.name(entry));
        if (!realpath((dir + link).constData(), resolved) || target != resolved)
            continue;
        QByteArray name;
        for (qsizetype i = 0; i < link.size(); ++i) {
            bool ok = false;
            const int byte = link.mid(i + 2, 2).toInt(&ok, 16);
            if (link.at(i) == '\\' && i + 3 < link.size() && link.at(i + 1) == 'x' && ok) {
                name.append(char(byte));
                i += 3;
            } else {
                name.append(link.at(i));
            }
        }
        return QString::fromUtf8(name);
    }
    return QString();
}

// Whether Qt's own file functions reach the bytes of path: they encode it as UTF-8, which
// the bytes a mount point may hold outside UTF-8 do not survive.
bool qtReaches(const QString &path)
{
    return path.toUtf8() == encodeName(path);
}

std::mutex g_labelMutex;
// The label of each volume that has answered, by mount point.
QHash<QString, QString> g_labels;

// The label of a volume we may list, or nothing. What only the mounted volume can tell
// (it answers, has a size, we may enter it, its label) is asked off the calling thread.
// A volume that has answered before and does not answer now is listed with the label it
// had: it is still mounted, and a pane may be on it. One that has never answered in time
// is left out.
std::optional<QString> readyVolumeLabel(const QString &root, const QByteArray &device,
                                        const QString &tableLabel)
{
    auto label = std::make_shared<QString>();
    const SpaceAnswer answer = askerFor(root).ask([root, device, tableLabel,
                                                   label]() -> std::optional<DiskSpace> {
        const std::optional<struct statvfs> st = statMount(root);
        if (!st || (st->f_blocks == 0 && root != QLatin1String("/")))
            return std::nullopt;
        if (root != QLatin1String("/") && access(encodeName(root).constData(), R_OK | X_OK) != 0)
            return std::nullopt;
        if (!qtReaches(root)) {
            // The table's own fields then, read the same way QStorageInfo reads them.
            const QString name = volumeNameOf(device);
            *label = name.isEmpty() ? tableLabel : name;
            return spaceOf(*st);
        }
        // QStorageInfo asks the volume again (statvfs), so here, never on the caller's
        // thread.
        const QStorageInfo volume(root);
        if (!volume.isValid() || !volume.isReady() || volume.rootPath() != root)
            return std::nullopt;
        *label = volume.name().isEmpty() ? tableLabel : volume.name();
        return spaceOf(*st);
    });
    const std::lock_guard lock(g_labelMutex);
    switch (answer.state) {
    case SpaceAnswer::Known:
        g_labels.insert(root, *label);
        return *label;
    case SpaceAnswer::Pending:
        if (const auto known = g_labels.constFind(root); known != g_labels.cend())
            return *known;
        return std::nullopt;
    case SpaceAnswer::Failed:
        break;
    }
    g_labels.remove(root);
    return std::nullopt;
}

class SystemDriveSource final : public DriveSource
{
public:
    // The mount table is read here, not through QStorageInfo::mountedVolumes(), which
    // asks every mounted volume for its size on the calling thread: one dead share
    // would hold the window for good.
    QList<Drive> drives() const override
    {
        QList<Drive> result;
        FILE *table = setmntent("/proc/self/mounts", "re");
        const MountViewer viewer = MountViewer::current();
        if (table) {
            struct mntent entry;
            char buffer[4096];
            while (getmntent_r(table, &entry, buffer, sizeof buffer)) {
                const MountRow row{decodeName(QByteArray(entry.mnt_dir)),
                                   QByteArray(entry.mnt_fsname), QByteArray(entry.mnt_type),
                                   QByteArray(entry.mnt_opts)};
                const std::optional<QString> tableLabel = browsableMountLabel(row, viewer);
                if (!tableLabel)
                    continue;
                const QString &root = row.mountPoint;
                const std::optional<QString> label =
                    readyVolumeLabel(root, row.device, *tableLabel);
                if (!label)
                    continue;
                const Drive drive{root, *label};
                // A mount point can be mounted over; the last mount is the one in use.
                auto same = std::find_if(result.begin(), result.end(), [&](const Drive &d) {
                    return d.mountPoint == drive.mountPoint;
                });
                if (same != result.end())
                    *same = drive;
                else
                    result.append(drive);
            }
            endmntent(table);
        }
        if (std::none_of(result.begin(), result.end(),
                         [](const Drive &d) { return d.mountPoint == QLatin1String("/"); }))
            result.append(Drive{QStringLiteral("/"), QStringLiteral("/")});
        return result;
    }

    std::optional<DiskSpace> space(const QString &mountPoint) const override
    {
        const std::optional<struct statvfs> st = statMount(mountPoint);
        if (!st)
            return std::nullopt;
        return spaceOf(*st);
    }
};

const DriveSource *g_source = nullptr;

const DriveSource &source()
{
    static const SystemDriveSource system;
    return g_source ? *g_source : system;
}

bool isUnder(const QString &path, const QString &mountPoint)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

} // namespace

MountViewer MountViewer::current()
{
    MountViewer viewer;
    viewer.uid = getuid();
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd *found = nullptr;
    if (getpwuid_r(viewer.uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        viewer.userName = decodeName(QByteArray(found->pw_name));
    return viewer;
}

std::optional<QString> browsableMountLabel(const MountRow &row, const MountViewer &viewer)
{
    if (!isBrowsableMount(row, viewer))
        return std::nullopt;
    return tableLabelOf(row.device, row.type);
}

QString Drive::text() const
{
    // Shown as the lists show names, so that two mount points never read alike.
    return displayName(mountPoint) + QLatin1String(" [") + label + QLatin1Char(']');
}

QList<Drive> drives()
{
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

std::optional<Drive> driveOfPath(const QString &path)
{
    std::optional<Drive> best;
    for (const Drive &d : drives()) {
        if (isUnder(path, d.mountPoint) && (!best || d.mountPoint.size() > best->mountPoint.size()))
            best = d;
    }
    return best;
}

std::optional<DiskSpace> diskSpace(const Drive &drive)
{
    return source().space(drive.mountPoint);
}

SpaceAnswer askDiskSpace(const Drive &drive)
{
    const DriveSource *from = &source();
    const QString mountPoint = drive.mountPoint;
    return askerFor(mountPoint).ask([from, mountPoint] { return from->space(mountPoint); });
}

void setDriveSource(const DriveSource *source)
{
    g_source = source;
}

namespace TestSeam {

void setStatvfsHook(StatvfsHook hook)
{
    const std::lock_guard lock(g_hookMutex);
    g_statvfsHook = std::move(hook);
}

} // namespace TestSeam

} // namespace platform
