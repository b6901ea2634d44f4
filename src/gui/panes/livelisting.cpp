#include "gui/panes/livelisting.h"

#include "core/platform/fs.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/filelistbox.h"

#include <QMetaObject>
#include <QTextStream>

#include <cerrno>
#include <mutex>
#include <thread>

namespace panes {

namespace {

// Names kept for telling whether a selected file changed; more count as "any".
constexpr qsizetype MaxTouched = 4096;

// The nearest folder above dir that is still a folder; "/" at the latest.
QString nearestFolderAbove(QString dir)
{
    while (dir.size() > 1) {
        const qsizetype slash = dir.lastIndexOf(platform::Separator);
        dir = slash > 0 ? dir.left(slash) : QStringLiteral("/");
        if (platform::isDirectory(dir))
            return dir;
    }
    return QStringLiteral("/");
}

} // namespace

QString unfollowedNotice(int error)
{
    const bool noWatch = error == ENOSPC || error == ENOMEM;
    // In English too, as the font notice: the reader's terminal may show no Japanese.
    return QStringLiteral(
               "torvi: フォルダの変更を追えません。一覧はフォルダを表示し直すと読み直されます "
               "(the lists no longer follow the disk: %1; they are read again when a "
               "folder is shown again)\n")
        .arg(noWatch ? QStringLiteral("no inotify watch is left, see fs.inotify.max_user_watches")
                     : QStringLiteral("no inotify instance or file descriptor is left, see "
                                      "fs.inotify.max_user_instances"));
}

// One re-read on a thread of its own; a dropped one ends unseen.
struct LiveListing::Read
{
    std::mutex mutex;
    LiveListing *owner = nullptr; // cleared under the mutex when dropped
    FileListModel::FolderRead files;
    QList<QString> subdirs;
    QString gone; // the folder is gone: the nearest one above it
    QList<QByteArray> touched;
    bool anyTouched = false;
};

LiveListing::LiveListing(DirListBox *dir, FileListBox *file, QObject *parent)
    : QObject(parent), m_dir(dir), m_file(file)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LiveListing::start);
    connect(&m_watcher, &platform::DirectoryWatcher::armed, this, [this](bool changedSince) {
        // Changed just before the watch was set: the listing may have missed it.
        if (changedSince) {
            m_coalescer.noteChange(now());
            schedule();
        }
    });
    connect(&m_watcher, &platform::DirectoryWatcher::entriesChanged, this,
            [this](const QList<QByteArray> &names, bool overflowed) {
                if (overflowed || m_touched.size() + names.size() > MaxTouched) {
                    m_anyTouched = true;
                    m_touched.clear();
                } else if (!m_anyTouched) {
                    m_touched.append(names);
                }
                m_coalescer.noteChange(now());
                schedule();
            });
    // The lists stay as read, as on a file system that sends no events; said once a run.
    connect(&m_watcher, &platform::DirectoryWatcher::unavailable, this, [](int error) {
        static std::once_flag told;
        std::call_once(told, [error] { QTextStream(stderr) << unfollowedNotice(error); });
    });
    connect(&m_watcher, &platform::DirectoryWatcher::folderMoved, this, [this] {
        m_watchAgain = true;
        m_anyTouched = true;
        m_coalescer.noteChange(now());
        schedule();
    });
}

LiveListing::~LiveListing()
{
    dropRead();
}

void LiveListing::dropRead()
{
    if (!m_read)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_read->mutex);
        m_read->owner = nullptr;
    }
    m_read.reset();
    m_coalescer.readFinished();
}

void LiveListing::follow(const QString &dir)
{
    dropRead();
    m_coalescer.reset();
    m_touched.clear();
    m_anyTouched = false;
    m_watchAgain = false;
    m_timer.stop();
    m_watcher.watch(dir);
}

void LiveListing::hold()
{
    m_coalescer.hold();
    m_timer.stop();
}

void LiveListing::release()
{
    m_coalescer.release(now());
    schedule();
}

void LiveListing::schedule()
{
    const std::optional<qint64> due = m_coalescer.dueAt();
    if (!due)
        return;
    const qint64 wait = std::max<qint64>(0, *due - now());
    if (!m_timer.isActive() || m_timer.remainingTime() > wait)
        m_timer.start(static_cast<int>(wait));
}

void LiveListing::start()
{
    const std::optional<qint64> due = m_coalescer.dueAt();
    if (!due)
        return;
    if (*due > now()) {
        schedule();
        return;
    }
    m_coalescer.readStarted(now());
    auto read = std::make_shared<Read>();
    read->owner = this;
    read->touched.swap(m_touched);
    read->anyTouched = std::exchange(m_anyTouched, false);
    m_read = read;
    std::thread([read, dir = m_dir->path(), pattern = m_file->pattern()] {
        FileListModel::FolderRead files = FileListModel::readFolder(dir, pattern);
        QList<QString> subdirs;
        QString gone;
        if (files.listing)
            subdirs = DirListModel::subdirectoriesOf(*files.listing);
        else if (!platform::isDirectory(dir))
            gone = nearestFolderAbove(dir);
        const std::lock_guard<std::mutex> lock(read->mutex);
        read->files = std::move(files);
        read->subdirs = std::move(subdirs);
        read->gone = std::move(gone);
        if (read->owner) {
            QMetaObject::invokeMethod(
                read->owner, [owner = read->owner, read] { owner->finished(read); },
                Qt::QueuedConnection);
        }
    }).detach();
}

void LiveListing::finished(const std::shared_ptr<Read> &read)
{
    if (read != m_read)
        return;
    m_read.reset();
    m_coalescer.readFinished();
    const QString dir = read->files.dir;
    if (dir != m_dir->path() || dir != m_file->path())
        return; // the pane has moved on; its new folder is watched already
    if (m_coalescer.isHeld()) {
        // Read while a run began: read again after it.
        m_touched.append(read->touched);
        m_anyTouched = m_anyTouched || read->anyTouched;
        m_coalescer.noteChange(now());
        return;
    }
    if (!read->gone.isEmpty()) {
        Q_EMIT folderGone(read->gone);
        return;
    }
    if (!read->files.listing) {
        schedule(); // unreadable for now (no right to it): the lists keep what they show
        return;
    }
    if (std::exchange(m_watchAgain, false))
        m_watcher.watch(dir);
    ++m_rereads;
    m_dir->adoptSubdirectories(dir, read->subdirs);
    const FileListBox::Adopted adopted =
        m_file->adoptLiveRead(read->files, read->touched, read->anyTouched);
    if (!adopted.taken && read->files.pattern != m_file->pattern()) {
        // A new pattern came while it was read: the files are read once more under it.
        m_anyTouched = true;
        m_coalescer.noteChange(now());
    }
    if (adopted.selectionTouched)
        Q_EMIT selectedFilesChanged();
    Q_EMIT reread();
    schedule();
}

} // namespace panes
