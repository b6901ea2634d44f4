/*
 * Checks platform::browsableMountLabel, which takes one mount-table row and the viewing user. It
 * returns no value when the drive lists leave the mount out, or else the label they show for it.
 * Each data row gives a mount point, device, file-system type and options, with the expected
 * outcome. browsable packs the first four into a MountRow, asks on behalf of uid 1000 and compares
 * the answer. The rows weigh the mount point's location, the file-system type and, for FUSE
 * mounts, the owner named in the options.
 */
#include "core/platform/drives.h"

#include <QtTest>

using platform::MountRow;
using platform::MountViewer;

// Which rows of the mount table the drive lists show, and with which label, for the
// user "kaori" (uid 1000).
class TestMountTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The labels these rows expect are a block device without its /dev/ prefix, the last path part
    // of a cifs share, and otherwise the whole source string, as for nfs exports, sshfs sources or
    // pseudo devices such as tmpfs.
    void browsable_data()
    {
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("label");

        // rw names no owner, mine names uid 1000 (the viewer), and theirs names uid 1001; only
        // these options tell the viewer's FUSE mounts from another user's.
        const QByteArray rw("rw,relatime");
        const QByteArray mine("rw,nosuid,nodev,relatime,user_id=1000,group_id=1000");
        const QByteArray theirs("rw,nosuid,nodev,relatime,user_id=1001,group_id=1001");
        // "/" and real file systems, as before.
        QTest::newRow("root") << "/" << QByteArray("/dev/vda1") << QByteArray("ext4") << rw << true
                              << "vda1";
        // A root on overlay is still listed, and with no /dev/ prefix the device name is the label
        // as it stands.
        QTest::newRow("root on overlay")
            << "/" << QByteArray("overlay") << QByteArray("overlay") << rw << true << "overlay";
        QTest::newRow("home") << "/home" << QByteArray("/dev/vda2") << QByteArray("xfs") << rw
                              << true << "vda2";
        QTest::newRow("tmp on tmpfs")
            << "/tmp" << QByteArray("tmpfs") << QByteArray("tmpfs") << rw << true << "tmpfs";
        // Removable media.
        QTest::newRow("stick under /run/media/<user>")
            << "/run/media/kaori/STICK" << QByteArray("/dev/sdb1") << QByteArray("vfat") << rw
            << true << "sdb1";
        // Listed although the options name user 0, because under the viewer's own /run/media
        // directory the owner in the options does not matter.
        QTest::newRow("exFAT through FUSE under /run/media/<user>")
            << "/run/media/kaori/CARD" << QByteArray("/dev/sdc1") << QByteArray("fuseblk")
            << QByteArray("rw,user_id=0,group_id=0") << true << "sdc1";
        // The same layout under another user's directory is hidden.
        QTest::newRow("another user's stick") << "/run/media/ren/STICK" << QByteArray("/dev/sdd1")
                                              << QByteArray("vfat") << rw << false << "";
        // Only mounts below the per-user directory are listed, not the directory's own mount.
        QTest::newRow("/run/media/<user> itself") << "/run/media/kaori" << QByteArray("tmpfs")
                                                  << QByteArray("tmpfs") << rw << false << "";
        // A non-ASCII mount point is treated the same as an ASCII one.
        QTest::newRow("stick under /media/<user>") << "/media/kaori/写真" << QByteArray("/dev/sdb1")
                                                   << QByteArray("exfat") << rw << true << "sdb1";
        QTest::newRow("stick under /media") << "/media/usb0" << QByteArray("/dev/sdb1")
                                            << QByteArray("ext4") << rw << true << "sdb1";
        // Under /media even tmpfs is listed, unlike the tmpfs row under /srv further down.
        QTest::newRow("tmpfs under /media")
            << "/media/ram" << QByteArray("tmpfs") << QByteArray("tmpfs") << rw << true << "tmpfs";
        // Network and FUSE mounts.
        QTest::newRow("desktop's network mounts")
            << "/run/user/1000/gvfs" << QByteArray("gvfsd-fuse") << QByteArray("fuse.gvfsd-fuse")
            << mine << true << "gvfsd-fuse";
        // Differs from the row above only in the uid, in both the path and the options, and is
        // hidden.
        QTest::newRow("another user's network mounts")
            << "/run/user/1001/gvfs" << QByteArray("gvfsd-fuse") << QByteArray("fuse.gvfsd-fuse")
            << theirs << false << "";
        // Same device and options as the viewer's own network mounts, but outside /run/user/<uid>
        // it is hidden.
        QTest::newRow("gvfs mounted elsewhere")
            << "/home/kaori/gvfs" << QByteArray("gvfsd-fuse") << QByteArray("fuse.gvfsd-fuse")
            << mine << false << "";
        // Other FUSE mounts in the viewer's /run/user directory stay hidden, whatever their type.
        QTest::newRow("document portal") << "/run/user/1000/doc" << QByteArray("portal")
                                         << QByteArray("fuse.portal") << mine << false << "";
        QTest::newRow("other FUSE mount under /run/user")
            << "/run/user/1000/keybase" << QByteArray("kbfs") << QByteArray("fuse.kbfs") << mine
            << false << "";
        // sshfs is listed when the options name the viewer and hidden otherwise, with the source
        // string as its label.
        QTest::newRow("sshfs of the user")
            << "/home/kaori/server" << QByteArray("kaori@server:/srv") << QByteArray("fuse.sshfs")
            << mine << true << "kaori@server:/srv";
        QTest::newRow("sshfs of another user")
            << "/home/ren/server" << QByteArray("ren@server:/srv") << QByteArray("fuse.sshfs")
            << theirs << false << "";
        // Plain fuse with no subtype, owned by the viewer, is listed under its device name.
        QTest::newRow("FUSE mount without a subtype")
            << "/mnt/fs" << QByteArray("hangfs") << QByteArray("fuse") << mine << true << "hangfs";
        // The uid here is a cifs option, and the label is the last part of the share path.
        QTest::newRow("cifs share")
            << "/mnt/share" << QByteArray("//server/share") << QByteArray("cifs")
            << QByteArray("rw,vers=3.1.1,uid=1000") << true << "share";
        QTest::newRow("nfs export") << "/srv/nfs" << QByteArray("server:/export")
                                    << QByteArray("nfs") << rw << true << "server:/export";
        QTest::newRow("nfs4 export") << "/net/home" << QByteArray("server:/home")
                                     << QByteArray("nfs4") << rw << true << "server:/home";
        // The nfs type that is listed under /srv or /net is hidden under /run, so here the
        // location outweighs the type.
        QTest::newRow("nfs under /run") << "/run/nfs" << QByteArray("server:/export")
                                        << QByteArray("nfs4") << rw << false << "";
        // What no user browses.
        QTest::newRow("proc") << "/proc" << QByteArray("proc") << QByteArray("proc") << rw << false
                              << "";
        QTest::newRow("sysfs") << "/sys" << QByteArray("sysfs") << QByteArray("sysfs") << rw
                               << false << "";
        // In these rows, mounts below /sys, /dev and /run are hidden even when they hold a real
        // disk file system.
        QTest::newRow("cgroup below /sys") << "/sys/fs/cgroup" << QByteArray("cgroup2")
                                           << QByteArray("cgroup2") << rw << false << "";
        QTest::newRow("dev") << "/dev" << QByteArray("udev") << QByteArray("devtmpfs") << rw
                             << false << "";
        QTest::newRow("shared memory")
            << "/dev/shm" << QByteArray("tmpfs") << QByteArray("tmpfs") << rw << false << "";
        QTest::newRow("disk below /dev")
            << "/dev/vdb" << QByteArray("/dev/vdb") << QByteArray("ext4") << rw << false << "";
        QTest::newRow("run") << "/run" << QByteArray("tmpfs") << QByteArray("tmpfs") << rw << false
                             << "";
        QTest::newRow("run/user tmpfs")
            << "/run/user/1000" << QByteArray("tmpfs") << QByteArray("tmpfs") << rw << false << "";
        QTest::newRow("disk below /run") << "/run/lock/disk" << QByteArray("/dev/vdb")
                                         << QByteArray("ext4") << rw << false << "";
        // Snap mounts are hidden whatever their file-system type.
        QTest::newRow("snap") << "/snap/core22/1033" << QByteArray("/dev/loop3")
                              << QByteArray("squashfs") << rw << false << "";
        QTest::newRow("snap on ext4 image") << "/snap/tool/1" << QByteArray("/dev/loop4")
                                            << QByteArray("ext4") << rw << false << "";
        // Container layers are hidden whether they are overlay, xfs or FUSE, and even when the
        // viewer owns them.
        QTest::newRow("docker layer")
            << "/var/lib/docker/overlay2/abc/merged" << QByteArray("overlay")
            << QByteArray("overlay") << rw << false << "";
        QTest::newRow("podman layer")
            << "/var/lib/containers/storage/overlay/abc/merged" << QByteArray("/dev/vda1")
            << QByteArray("xfs") << rw << false << "";
        QTest::newRow("rootless container layer")
            << "/home/kaori/.local/share/containers/storage/overlay/abc/merged"
            << QByteArray("fuse-overlayfs") << QByteArray("fuse.fuse-overlayfs") << mine << false
            << "";
        // /boot/efi is hidden while /boot itself is listed.
        QTest::newRow("EFI partition")
            << "/boot/efi" << QByteArray("/dev/vda15") << QByteArray("vfat") << rw << false << "";
        QTest::newRow("boot partition")
            << "/boot" << QByteArray("/dev/vda16") << QByteArray("ext4") << rw << true << "vda16";
        // tmpfs outside /tmp and /media is hidden.
        QTest::newRow("tmpfs elsewhere")
            << "/srv/cache" << QByteArray("tmpfs") << QByteArray("tmpfs") << rw << false << "";
        QTest::newRow("autofs trap")
            << "/net" << QByteArray("systemd-1") << QByteArray("autofs") << rw << false << "";
        QTest::newRow("binfmt_misc") << "/proc/sys/fs/binfmt_misc" << QByteArray("binfmt_misc")
                                     << QByteArray("binfmt_misc") << rw << false << "";
    }

    // Runs once per row; the viewer is the same for all rows.
    void browsable()
    {
        QFETCH(QString, mountPoint);
        QFETCH(QByteArray, device);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, options);
        QFETCH(bool, listed);
        QFETCH(QString, label);
        // Viewer with uid 1000; the rows pair this uid with /run/user/1000 and user_id=1000, and
        // pair this name with the /run/media and /media paths.
        const MountViewer kaori{1000, QStringLiteral("kaori")};
        const std::optional<QString> shown =
            platform::browsableMountLabel(MountRow{mountPoint, device, type, options}, kaori);
        // No value means the mount is not listed. The label is compared only for listed rows, so
        // the empty label of a hidden row is never checked.
        QCOMPARE(shown.has_value(), listed);
        if (listed)
            QCOMPARE(*shown, label);
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMountTable)
#include "tst_mounttable.moc"
