#pragma once

#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace platform {

// Tells when volumes are mounted or unmounted in this process's mount namespace: the
// kernel marks /proc/self/mountinfo with POLLPRI on every change of the table. A burst of
// changes (a stick with several partitions) is one mountsChanged(), CoalesceMs after the
// first. Reads nothing itself: whoever listens reads the drives again. Where the file
// cannot be opened it never tells anything (watching() is false).
class MountWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int CoalesceMs = 100;

    explicit MountWatcher(QObject *parent = nullptr);
    ~MountWatcher() override;

    bool watching() const { return m_fd >= 0; }

Q_SIGNALS:
    void mountsChanged();

private:
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_coalesce;
};

} // namespace platform
