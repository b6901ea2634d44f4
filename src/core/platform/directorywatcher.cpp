#include "core/platform/directorywatcher.h"

#include "core/platform/namecodec.h"
#include "core/platform/testseam.h"

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

namespace platform {

namespace {

constexpr std::uint32_t FolderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF |
                                     IN_ONLYDIR;
// A folder above only tells when it goes: a rename there takes the watched folder along.
constexpr std::uint32_t AboveMask = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A folder changed this recently before its watch was set may have changed after it was
// listed.
constexpr std::time_t RecentSeconds = 2;
// More changed names than this in one read are told as "anything may have changed".
constexpr qsizetype MaxNames = 4096;

std::atomic<int> g_refusedWith{0};

int addWatch(int fd, const char *path, std::uint32_t mask)
{
    if (const int error = g_refusedWith.load()) {
        errno = error;
        return -1;
    }
    return ::inotify_add_watch(fd, path, mask);
}

// The system's limits, not the folder: trying again and again would not help.
bool isLimit(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOSPC || error == ENOMEM;
}

} // namespace

// One folder's watches: an inotify instance of its own, so events of an earlier folder
// can never be taken for this one's, and a thread held by a mount that does not answer
// keeps only its own instance open.
struct DirectoryWatcher::Watch
{
    int fd = -1;
    std::mutex mutex;
    DirectoryWatcher *owner = nullptr; // cleared under the mutex when the watch ends

    ~Watch()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

DirectoryWatcher::DirectoryWatcher(QObject *parent) : QObject(parent)
{
}

DirectoryWatcher::~DirectoryWatcher()
{
    stop();
}

void DirectoryWatcher::stop()
{
    if (m_watch) {
        const std::lock_guard<std::mutex> lock(m_watch->mutex);
        m_watch->owner = nullptr;
    }
    if (m_notifier) {
        // stop() may run inside the notifier's own signal.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    m_watch.reset();
    m_dir.clear();
    m_dirWatch = -1;
    m_armed = false;
}

void DirectoryWatcher::watch(const QString &dir)
{
    stop();
    m_dir = dir;
    auto watch = std::make_shared<Watch>();
    watch->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch->fd < 0) {
        // No instance left: the folder is shown as read, as before.
        Q_EMIT unavailable(errno);
        return;
    }
    watch->owner = this;
    m_watch = watch;
    m_notifier = new QSocketNotifier(watch->fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DirectoryWatcher::onReadable);

    const std::time_t since = std::time(nullptr) - RecentSeconds;
    std::thread([watch, path = encodeName(dir), since] {
        const int dirWatch = addWatch(watch->fd, path.constData(), FolderMask);
        const int error = dirWatch < 0 ? errno : 0;
        bool changed = false;
        struct stat st
        {
        };
        if (dirWatch >= 0 && ::stat(path.constData(), &st) == 0)
            changed = st.st_mtime >= since || st.st_ctime >= since;
        // Every folder above up to the root, so that its removal or rename is seen.
        QByteArray above = path;
        while (dirWatch >= 0 && above.size() > 1) {
            const qsizetype slash = above.lastIndexOf('/');
            above.truncate(slash > 0 ? slash : 1);
            addWatch(watch->fd, above.constData(), AboveMask);
        }
        const std::lock_guard<std::mutex> lock(watch->mutex);
        if (watch->owner) {
            QMetaObject::invokeMethod(
                watch->owner,
                [owner = watch->owner, dirWatch, changed, error] {
                    owner->onArmed(dirWatch, changed, error);
                },
                Qt::QueuedConnection);
        }
    }).detach();
}

void DirectoryWatcher::onArmed(int dirWatch, bool changedSince, int error)
{
    if (dirWatch < 0 && isLimit(error)) {
        Q_EMIT unavailable(error);
        return;
    }
    if (dirWatch < 0) {
        // Gone between its listing and now, or no watch allowed: a read tells which.
        Q_EMIT folderMoved();
        return;
    }
    m_dirWatch = dirWatch;
    m_armed = true;
    Q_EMIT armed(changedSince);
}

void DirectoryWatcher::onReadable()
{
    if (!m_watch)
        return;
    alignas(inotify_event) char buffer[64 * 1024];
    QList<QByteArray> names;
    bool overflowed = false;
    bool changed = false;
    bool moved = false;
    for (;;) {
        const ssize_t n = ::read(m_watch->fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                overflowed = true;
                changed = true;
            } else if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
                moved = true;
            } else if (event->wd == m_dirWatch || m_dirWatch < 0) {
                changed = true;
                if (event->len > 0 && !overflowed)
                    names.append(QByteArray(event->name));
                // So many that a list of them helps no one: any entry may have changed.
                if (names.size() > MaxNames) {
                    overflowed = true;
                    names.clear();
                }
            }
        }
    }
    // A folder whose watch has ended gives no more events: read it, and watch it anew.
    if (moved)
        Q_EMIT folderMoved();
    if (changed)
        Q_EMIT entriesChanged(names, overflowed);
}

void TestSeam::refuseWatches(int error)
{
    g_refusedWith = error;
}

} // namespace platform
