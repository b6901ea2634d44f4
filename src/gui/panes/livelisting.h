#pragma once

#include "core/files/refreshcoalescer.h"
#include "core/platform/directorywatcher.h"
#include "gui/panes/filelistmodel.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

namespace panes {

class DirListBox;
class FileListBox;

// The one line on standard error when the system's inotify limits (error: EMFILE, ENFILE,
// ENOSPC or ENOMEM) leave a pane's folder unwatched.
QString unfollowedNotice(int error);

// Keeps one pane's directory list and file list as the disk has them: the pane's folder
// is watched, and when its entries come, go or change both lists are read again in one
// read on a thread of their own (coalesced: a burst is one read, at most about four a
// second) and take the new rows in one step, keeping what the user has (see
// FileListBox::adoptLiveRead). Such a re-read raises no control event. A folder that is
// gone is told through folderGone, with the nearest folder above it that is still there.
class LiveListing : public QObject
{
    Q_OBJECT

public:
    LiveListing(DirListBox *dir, FileListBox *file, QObject *parent = nullptr);
    ~LiveListing() override;

    // The pane shows dir, just read: watch it from now on.
    void follow(const QString &dir);
    // While one of the program's own runs goes on nothing is re-read; after the last
    // release the lists are read once if anything changed meanwhile.
    void hold();
    void release();

    QString directory() const { return m_watcher.directory(); }
    bool isWatching() const { return m_watcher.isArmed(); }
    // Nothing read or waiting to be: what the lists show is what the last read found.
    bool isQuiet() const { return !m_read && !m_timer.isActive(); }
    int rereads() const { return m_rereads; }

Q_SIGNALS:
    // The pane's folder is no longer there; parent is the nearest folder above it that is.
    void folderGone(const QString &parent);
    // A re-read changed the selected files (one went away or changed): the size total is old.
    void selectedFilesChanged();
    // A re-read was taken into the lists.
    void reread();

private:
    struct Read;
    qint64 now() const { return m_clock.elapsed(); }
    void schedule();
    void start();
    void finished(const std::shared_ptr<Read> &read);
    void dropRead();

    DirListBox *m_dir = nullptr;
    FileListBox *m_file = nullptr;
    platform::DirectoryWatcher m_watcher;
    files::RefreshCoalescer m_coalescer;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::shared_ptr<Read> m_read;
    QList<QByteArray> m_touched; // names changed since the last read began
    bool m_anyTouched = false;
    bool m_watchAgain = false; // the folder's watch ended: set it anew after the next read
    int m_rereads = 0;
};

} // namespace panes
