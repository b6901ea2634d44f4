#pragma once

#include "core/platform/drives.h"

#include <QHash>

namespace testsupport {

// A drive source of the test's own: listed drives and their figures. A drive without
// figures cannot be queried.
class FakeDrives : public platform::DriveSource
{
public:
    FakeDrives();
    ~FakeDrives() override;

    void add(const QString &mountPoint, const QString &label, qint64 total = -1,
             qint64 available = -1);
    // Lists these drives in this order from now on; figures already given stay.
    void setDrives(const QList<platform::Drive> &drives);

    QList<platform::Drive> drives() const override;
    // How many times the drive list was read (drives() called) since the last reset.
    int listings() const { return m_listings; }
    void resetListings() { m_listings = 0; }
    std::optional<platform::DiskSpace> space(const QString &mountPoint) const override;

private:
    QList<platform::Drive> m_drives;
    QHash<QString, platform::DiskSpace> m_space;
    mutable int m_listings = 0;
};

} // namespace testsupport
