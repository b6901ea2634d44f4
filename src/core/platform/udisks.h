#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QDBusConnection;

namespace platform {

// Removable volumes through udisks2 (org.freedesktop.UDisks2 on the system bus). Every
// call is asynchronous: a slow stick or a busy service never holds the caller's thread,
// and the answer comes as a signal on the thread the object lives in.
class Udisks : public QObject
{
    Q_OBJECT

public:
    explicit Udisks(QObject *parent = nullptr);

    // Asks whether udisks2 may unmount the volume mounted at mountPoint: it runs, has a
    // file system mounted there, and the device is not one of the system's own (its
    // HintSystem is false, as for sticks, cards and loop images). Answered by
    // removableChecked.
    void checkRemovable(const QString &mountPoint);
    // Unmounts the file system mounted at mountPoint, then powers its drive off where the
    // drive can be. Answered by unmounted with 0 or an errno value: EBUSY (a program uses
    // it), EACCES (not allowed), ENODEV (udisks2 knows no device mounted there or does not
    // run), ETIMEDOUT (no answer), EIO (any other refusal). A drive that does not power off
    // after a good unmount still answers 0 (the volume is gone, which is what was asked),
    // followed by powerOffFailed with the same kinds of errno value.
    void unmount(const QString &mountPoint);

Q_SIGNALS:
    void removableChecked(const QString &mountPoint, bool removable);
    void unmounted(const QString &mountPoint, int error);
    void powerOffFailed(const QString &mountPoint, int error);

private:
    struct Found;
    // Asks udisks2 for its objects and hands what it has at mountPoint to then.
    void find(const QString &mountPoint, std::function<void(const Found &)> then);
};

} // namespace platform
