/*
 * Test drive source that installs itself through platform::setDriveSource for its lifetime, serves
 * a fixed drive list and counts each listing, so tests can see how often drives were read.
 */
#include "support/fakedrives.h"

namespace testsupport {

FakeDrives::FakeDrives()
{
    platform::setDriveSource(this);
}

FakeDrives::~FakeDrives()
{
    platform::setDriveSource(nullptr);
}

void FakeDrives::add(const QString &mountPoint, const QString &label, qint64 total,
                     qint64 available)
{
    m_drives.append(platform::Drive{mountPoint, label});
    // A negative total means no figures: the drive is listed, but space() answers nullopt for it.
    if (total >= 0)
        m_space.insert(mountPoint, platform::DiskSpace{total, available});
}

void FakeDrives::setDrives(const QList<platform::Drive> &drives)
{
    m_drives = drives;
}

QList<platform::Drive> FakeDrives::drives() const
{
    ++m_listings;
    return m_drives;
}

std::optional<platform::DiskSpace> FakeDrives::space(const QString &mountPoint) const
{
    const auto it = m_space.find(mountPoint);
    if (it == m_space.end())
        return std::nullopt;
    return *it;
}

} // namespace testsupport
