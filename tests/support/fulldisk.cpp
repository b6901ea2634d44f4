/*
 * Mounts a small tmpfs on a directory inside the process's own mount namespace and fills it on
 * request; m_whyNot stays empty only when entering the namespace and mounting both succeed.
 */
#include "support/fulldisk.h"

#include "support/mountnamespace.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

FullDisk::FullDisk(const QString &directory) : m_directory(directory)
{
    m_whyNot = enterOwnMountNamespace();
    if (!m_whyNot.isEmpty())
        return;
    // The limits of 64 KiB and 64 inodes keep the disk small enough to fill quickly.
    if (::mount("tmpfs", QFile::encodeName(directory).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=64k,nr_inodes=64,mode=0777") != 0)
        m_whyNot = mountFailure("mounting a tmpfs");
}

FullDisk::~FullDisk()
{
    if (mounted())
        ::umount2(QFile::encodeName(m_directory).constData(), MNT_DETACH);
}

void FullDisk::fill()
{
    const QByteArray path = QFile::encodeName(m_directory + QStringLiteral("/filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Big pieces first, then ever smaller ones, until not one byte more fits.
    static const char block[4096] = {};
    // Halving from 4096 down to 1 fills the last partial block: each size is written until a write
    // falls short, then the next smaller size is tried.
    for (size_t size = sizeof block; size > 0; size /= 2) {
        while (::write(fd, block, size) == static_cast<ssize_t>(size)) {
        }
    }
    ::close(fd);
}

} // namespace testsupport
