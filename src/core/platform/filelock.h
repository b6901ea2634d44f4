#pragma once

#include <QString>

namespace platform {

// An exclusive lock between processes on the file path (flock on a lock file of that name),
// held while the object lives. The lock file is made when needed and removed again by its
// holder before the lock goes, so none is left behind: a process that finds, once it holds
// the lock, that the name no longer leads to the file it locked starts again. Another
// holder is waited for up to waitMs; error() then tells why there is no lock (EWOULDBLOCK
// after the wait, else the reason the lock file could not be made), 0 while it is held.
class FileLock
{
public:
    explicit FileLock(const QString &path, int waitMs = 5000);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool locked() const { return m_fd >= 0; }
    int error() const { return m_error; }

private:
    QString m_path;
    int m_fd = -1;
    int m_error = 0;
};

} // namespace platform
