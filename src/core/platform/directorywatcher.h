#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace platform {

// Watches one folder for entries that come, go or change (inotify on the folder), and
// for the folder itself or a folder above it being removed or renamed. The events are
// read on the watcher's thread through a QSocketNotifier: nothing is polled. The watches
// are set on a thread of their own, so a mount that does not answer holds that thread,
// never the caller; where a file system gives no events (network and FUSE mounts) nothing
// comes, and the folder is read only when the user refreshes it. The same when the system's
// inotify limits are reached, which unavailable tells.
class DirectoryWatcher : public QObject
{
    Q_OBJECT

public:
    explicit DirectoryWatcher(QObject *parent = nullptr);
    ~DirectoryWatcher() override;

    // Watches dir (a clean, absolute path) from now on, ending any earlier watch.
    void watch(const QString &dir);
    void stop();
    QString directory() const { return m_dir; }
    // Whether the watches of the present folder are set: changes before that are not seen.
    bool isArmed() const { return m_armed; }

Q_SIGNALS:
    // The watches are set. changedSince: the folder's entries changed in the last
    // seconds before that (its modification time), so a listing made just before may
    // already be old.
    void armed(bool changedSince);
    // Entries came, went or changed, named as the system spells them; overflowed: the
    // kernel dropped events, so any entry may have changed.
    void entriesChanged(const QList<QByteArray> &names, bool overflowed);
    // The folder or one above it was removed, renamed or unmounted: the path may name
    // another folder now, or none.
    void folderMoved();
    // The folder cannot be watched for the system's limits: no inotify instance or file
    // descriptor is left (EMFILE, ENFILE) or no watch (ENOSPC, ENOMEM). Nothing more comes
    // for this folder; the next watch tries again.
    void unavailable(int error);

private:
    struct Watch;
    void onReadable();
    void onArmed(int dirWatch, bool changedSince, int error);

    QString m_dir;
    std::shared_ptr<Watch> m_watch;
    QSocketNotifier *m_notifier = nullptr;
    int m_dirWatch = -1;
    bool m_armed = false;
};

} // namespace platform
