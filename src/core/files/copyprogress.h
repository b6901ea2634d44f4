#pragma once

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>

namespace files {

// The figures of one running copy, written by the worker and read by the window.
class CopyProgress
{
public:
    std::atomic<qint64> bytesDone{0};
    std::atomic<qint64> bytesTotal{0}; // below 0: a run that moves no bytes (a delete)
    std::atomic<qint64> filesDone{0};
    std::atomic<qint64> filesTotal{-1}; // below 0: a single file, no count is shown
    std::atomic<bool> cancelRequested{false};

    void setCurrentName(const QString &name);
    // For a run over a list of names (which must outlive the run): the name being
    // handled is names->at(currentIndex), so a file costs the worker no copy or lock.
    void setNameList(const QList<QString> *names);
    std::atomic<qint64> currentIndex{-1};
    // The name to show, in its escaped form.
    QString currentName() const;

private:
    mutable QMutex m_mutex;
    QString m_name;
    const QList<QString> *m_names = nullptr;
};

} // namespace files
