#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A removable stick of the test's own, mounted where udisks2 mounts sticks:
// /run/media/<user>/<label>. It lives in the mount namespace of this process's own
// (HungMount::enterOwnMountNamespace), under a tmpfs laid over /run there, so nothing
// outside the test sees it. The stick is a small ext2 image on a loop device; where the
// machine has no loop devices (or no mkfs.ext2), a tmpfs stands in, and kind() says which.
// When the machine cannot mount at all, ready() is false and whyNot() says why.
class Stick
{
public:
    explicit Stick(const QString &label = QStringLiteral("STICK"));
    ~Stick();
    Stick(const Stick &) = delete;
    Stick &operator=(const Stick &) = delete;

    bool ready() const { return m_whyNot.isEmpty(); }
    QString whyNot() const { return m_whyNot; }
    QString mountPoint() const { return m_mountPoint; }
    QString kind() const { return m_kind; }

    // Plugs the stick in: mounts it (with a folder "sub" on it). False, with whyNot(), when
    // it cannot.
    bool plug();
    // Pulls it: unmounts it, leaving its empty mount point as udisks2 would not.
    bool pull();
    bool plugged() const;

private:
    QTemporaryDir m_dir;
    QString m_mountPoint;
    QString m_image;
    QString m_kind;
    QString m_whyNot;
};

// udisks2 played by python-dbusmock (tests/support/udisks2mock.py) on a private session
// bus of this process, which platform::Udisks is switched to. The bus lives as long as the
// object; start() may be called again to play it with other answers.
class FakeUdisks
{
public:
    FakeUdisks();
    ~FakeUdisks();
    FakeUdisks(const FakeUdisks &) = delete;
    FakeUdisks &operator=(const FakeUdisks &) = delete;

    bool ready() const { return m_whyNot.isEmpty(); }
    QString whyNot() const { return m_whyNot; }

    // The service with a removable stick mounted at mountPoint whose unmount succeeds
    // (unmounting it for real) or answers "device busy"; powerOffFails: its drive's power-off
    // answers udisks2's "failed" error.
    bool start(const QString &mountPoint, bool busy, bool powerOffFails = false);
    void stop();
    // The calls the service took, one a line ("... Unmount ...", "... PowerOff ...").
    QString calls() const;

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_service;
    QString m_whyNot;
};

} // namespace testsupport
