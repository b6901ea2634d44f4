#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

// What tests put in place of the system below the windows, in one place: each part acts
// only once a test sets it, and is set back by the test that set it.
namespace platform::TestSeam {

// Drives: called by the system's drive source, on the thread that queries, with the mount
// point just before each statvfs; a hook that blocks stands for a dead share. Empty turns
// it off.
using StatvfsHook = std::function<void(const QString &mountPoint)>;
void setStatvfsHook(StatvfsHook hook);

// Udisks talks to the session bus instead of the system bus (a fake service on a private
// bus), until called again with false.
void useSessionBus(bool session);

// The file copy: called on the copying thread when the source is opened (done < 0) and
// before each chunk (done = bytes written so far), with the paths of source and target (an
// open folder's path and the name). A non-zero errno makes that step fail with it, exactly
// as if the system call had. Set before a copy starts; empty turns it off.
using CopyFaultHook =
    std::function<int(const QByteArray &source, const QByteArray &target, qint64 done)>;
void setCopyFaultHook(CopyFaultHook hook);
// Which way the file copy moves the content first; a later way is still taken when an
// earlier one is not supported for the pair of files.
enum class CopyMethod : std::uint8_t
{
    CopyFileRange,
    SendFile,
    ReadWrite
};
void setFirstCopyMethod(CopyMethod method);
// false: the file copy writes under a hidden temporary name, as on a file system without
// O_TMPFILE.
void setUnnamedTemporary(bool allowed);

// OpenWithShell: while recording it starts nothing; it logs the file and answers from the
// queue, or ShellOpened when the queue is empty. Starting and stopping clear both.
void startRecordingOpens();
void stopRecordingOpens();
void queueOpenResult(int result);
QList<QString> opened();

// The directory watcher: every inotify watch asked for from now on fails with error (as
// ENOSPC when fs.inotify.max_user_watches is reached), until called with 0.
void refuseWatches(int error);

// Listing: false makes no room for names and entries from the directory's size, so that
// the buffers grow (and move) while a big directory is read, as where a file system gives
// directories a small size; true again restores it.
void sizeListingsFromDirectory(bool sized);

} // namespace platform::TestSeam
