/*
 * Checks the text platform::Drive shows and panes::DriveListBox. The box lists "/" first, then the
 * other drives in mount-point order, and setDrive resolves a drive text or a path to the drive
 * with the longest matching mount point. change fires only when the drive differs, keys can be
 * consumed by a handler, and a drive that has vanished stays shown. init loads the fake source
 * with m_all and builds a fresh box for each test. Only the last test reads the system's real
 * mounts, and its scope guard puts the fake source back.
 */
#include "core/platform/drives.h"
#include "core/platform/namecodec.h"
#include "gui/panes/drivelistbox.h"
#include "support/fakedrives.h"
#include "support/fixture.h"
#include "support/hungmount.h"

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>

using panes::DriveListBox;

namespace {

// The box's item texts, in list order.
QStringList items(const QComboBox &box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts.append(box.itemText(i));
    return texts;
}

} // namespace

class TestDriveList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void driveText_data();
    void driveText();
    void listsTheDrives();
    void setDrive_data();
    void setDrive();
    void changeOnlyWhenTheDriveDiffers();
    void userPicksADrive();
    void driveThatWentAwayStaysShown();
    void mountPointsOutsideUtf8AreListed();

private:
    // Joins without a separator, so the arguments start with "/", unlike the directory-list
    // helper.
    QString at(const char *relative) const { return m_root + QLatin1String(relative); }
    QStringList texts() const;

    testsupport::TempDir m_tmp;
    QString m_root;
    // Given out of order; the "/mnt" drive is last, so dropping the last element removes it.
    QList<platform::Drive> m_all;
    testsupport::FakeDrives m_drives;
    std::unique_ptr<DriveListBox> m_box;
    QStringList m_drivesAtChange; // Drive() as each change() saw it
};

void TestDriveList::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    m_root = m_tmp.path();
    // The box starts on the drive of the working directory; this makes sure that is "/" and not
    // one of the fake drives under m_root.
    QVERIFY(!QDir::currentPath().startsWith(m_root)); // the list starts on "/"
    // Given out of order: the list shows "/" first, then by mount point.
    m_all = {{at("/mntx"), QStringLiteral("X")},
             {at("/mnt/inner"), QStringLiteral("INNER")},
             {QStringLiteral("/"), QStringLiteral("vda")},
             {at("/mnt"), QStringLiteral("USB")}};
}

void TestDriveList::cleanupTestCase()
{
    platform::setDriveSource(nullptr);
}

void TestDriveList::init()
{
    m_drives.setDrives(m_all);
    m_box = std::make_unique<DriveListBox>();
    m_drivesAtChange.clear();
    connect(m_box.get(), &DriveListBox::change, this,
            [this] { m_drivesAtChange.append(m_box->drive()); });
}

void TestDriveList::cleanup()
{
    m_box.reset();
}

QStringList TestDriveList::texts() const
{
    // Plain string order after "/": "/mnt" comes before "/mnt/inner", which comes before "/mntx",
    // because "/" sorts before "x".
    return {QStringLiteral("/ [vda]"), at("/mnt [USB]"), at("/mnt/inner [INNER]"), at("/mntx [X]")};
}

void TestDriveList::driveText_data()
{
    QTest::addColumn<QString>("mountPoint");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");

    QTest::newRow("root with its device")
        << QStringLiteral("/") << QStringLiteral("vda") << QStringLiteral("/ [vda]");
    QTest::newRow("label with blanks") << QStringLiteral("/media/usb") << QStringLiteral("MY DISK")
                                       << QStringLiteral("/media/usb [MY DISK]");
    QTest::newRow("japanese label")
        << QStringLiteral("/mnt/d") << QStringLiteral("写真") << QStringLiteral("/mnt/d [写真]");
    // As the directory list shows names: a byte outside UTF-8 as "\xNN", a backslash doubled.
    QTest::newRow("byte outside UTF-8")
        << platform::decodeName(QByteArrayLiteral("/mnt/caf\xE9")) << QStringLiteral("X")
        << QStringLiteral("/mnt/caf\\xE9 [X]");
    // The literal four characters get their backslash doubled, so they cannot be mistaken for an
    // escaped byte.
    QTest::newRow("those four characters") << QStringLiteral("/mnt/caf\\xE9") << QStringLiteral("X")
                                           << QStringLiteral("/mnt/caf\\\\xE9 [X]");
    QTest::newRow("backslash") << QStringLiteral("/mnt/back\\slash") << QStringLiteral("X")
                               << QStringLiteral("/mnt/back\\\\slash [X]");
}

void TestDriveList::driveText()
{
    QFETCH(QString, mountPoint);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QCOMPARE((platform::Drive{mountPoint, label}.text()), text);
}

void TestDriveList::listsTheDrives()
{
    QCOMPARE(items(*m_box), texts());
    QCOMPARE(m_box->drive(), QStringLiteral("/ [vda]"));
    QCOMPARE(m_box->currentText(), QStringLiteral("/ [vda]"));
}

void TestDriveList::setDrive_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected"); // Drive afterwards

    const QString root = QStringLiteral("/ [vda]");
    QTest::newRow("drive text") << at("/mnt [USB]") << true << at("/mnt [USB]");
    QTest::newRow("mount point") << at("/mnt") << true << at("/mnt [USB]");
    // The path does not have to exist; only its place under a mount point counts.
    QTest::newRow("path on a drive") << at("/mnt/a/b.txt") << true << at("/mnt [USB]");
    QTest::newRow("longest mount prefix wins")
        << at("/mnt/inner/x") << true << at("/mnt/inner [INNER]");
    QTest::newRow("nested mount point") << at("/mnt/inner") << true << at("/mnt/inner [INNER]");
    // innerx is not under /mnt/inner, since a match needs a separator after the mount point, so it
    // falls back to /mnt.
    QTest::newRow("sibling sharing a prefix") << at("/mnt/innerx") << true << at("/mnt [USB]");
    // Likewise, /mntxy is not under /mntx, and only "/" contains it.
    QTest::newRow("prefix is not a parent") << at("/mntxy/a") << true << root;
    QTest::newRow("other drive") << at("/mntx/a") << true << at("/mntx [X]");
    QTest::newRow("root path") << QStringLiteral("/usr") << true << root;
    // A relative path fails and leaves the box on "/".
    QTest::newRow("relative path") << QStringLiteral("mnt/a") << false << root;
    QTest::newRow("empty text") << QString() << false << root;
}

void TestDriveList::setDrive()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, expected);

    QCOMPARE(m_box->setDrive(text), ok);
    QCOMPARE(m_box->drive(), expected);
    QCOMPARE(m_box->currentText(), expected);
    // change is raised only when the result differs from the starting "/" drive.
    QCOMPARE(m_drivesAtChange,
             expected == QStringLiteral("/ [vda]") ? QStringList() : QStringList{expected});
    // setDrive never alters the list's contents.
    QCOMPARE(items(*m_box), texts());
}

void TestDriveList::changeOnlyWhenTheDriveDiffers()
{
    // The first call moves the box from "/" to "[USB]", a change; the next two stay on "[USB]";
    // then come "[INNER]" and "/", for three changes in all.
    QVERIFY(m_box->setDrive(at("/mnt/a")));
    QVERIFY(m_box->setDrive(at("/mnt/b")));
    QVERIFY(m_box->setDrive(at("/mnt [USB]")));
    QVERIFY(m_box->setDrive(at("/mnt/inner")));
    QVERIFY(m_box->setDrive(QStringLiteral("/")));
    QCOMPARE(m_drivesAtChange,
             (QStringList{at("/mnt [USB]"), at("/mnt/inner [INNER]"), QStringLiteral("/ [vda]")}));
}

void TestDriveList::userPicksADrive()
{
    QList<int> codes;
    connect(m_box.get(), &DriveListBox::keyDown, this,
            [&](int &code, Qt::KeyboardModifiers) { codes.append(code); });
    QTest::keyClick(m_box.get(), Qt::Key_Down);
    QCOMPARE(m_drivesAtChange, QStringList{at("/mnt [USB]")});
    // The handler sees Key_Down as code 40.
    QCOMPARE(codes, QList<int>{40});

    // A key that a handler consumes does not move the list.
    connect(m_box.get(), &DriveListBox::keyDown, this,
            [](int &code, Qt::KeyboardModifiers) { code = 0; });
    QTest::keyClick(m_box.get(), Qt::Key_Down);
    QCOMPARE(m_box->drive(), at("/mnt [USB]"));
    QCOMPARE(m_drivesAtChange.size(), 1);
}

// The drive shown stays in the list, at its end, until the user picks another.
void TestDriveList::driveThatWentAwayStaysShown()
{
    QVERIFY(m_box->setDrive(at("/mnt")));
    // The fake now lacks "/mnt", the last element of m_all.
    m_drives.setDrives(m_all.first(m_all.size() - 1)); // without the "/mnt" drive
    // Rereading the drives raises no change, since the shown drive is kept.
    m_box->refreshDrives();
    QCOMPARE(m_box->drive(), at("/mnt [USB]"));
    QCOMPARE(m_box->currentText(), at("/mnt [USB]"));
    // The remaining drives keep their order, and the vanished one is added at the end.
    QCOMPARE(items(*m_box), (QStringList{QStringLiteral("/ [vda]"), at("/mnt/inner [INNER]"),
                                         at("/mntx [X]"), at("/mnt [USB]")}));
    QCOMPARE(m_drivesAtChange.size(), 1);
}

// The system's own drive list, with real mounts whose mount points differ only in a byte
// outside UTF-8 and the four characters that show it.
void TestDriveList::mountPointsOutsideUtf8AreListed()
{
    // An empty result means a private mount namespace was entered; otherwise the text gives the
    // reason and the test is skipped.
    const QString whyNot = testsupport::enterOwnMountNamespace();
    if (!whyNot.isEmpty())
        QSKIP(qPrintable(QStringLiteral("this machine cannot mount: ") + whyNot));
    const QByteArray base = platform::encodeName(m_root);
    const QByteArray source = base + "/source";
    // One mount point holds a byte outside UTF-8; the other holds the four characters that show
    // that byte.
    const QList<QByteArray> points{base + "/caf\xE9", base + "/caf\\xE9"};
    QCOMPARE(::mkdir(source.constData(), 0755), 0);
    for (const QByteArray &point : points) {
        QCOMPARE(::mkdir(point.constData(), 0755), 0);
        if (::mount(source.constData(), point.constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP(qPrintable(QStringLiteral("this machine cannot bind-mount: ") +
                             QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Detaches both mounts and reinstates the fake source, even if a check fails.
    const auto unmount = qScopeGuard([&] {
        for (const QByteArray &point : points)
            ::umount2(point.constData(), MNT_DETACH);
        platform::setDriveSource(&m_drives);
    });
    // With no source set, the platform reads the system's own drives.
    platform::setDriveSource(nullptr);

    QStringList shown;
    for (const QByteArray &point : points) {
        const QString mountPoint = platform::decodeName(point);
        const std::optional<platform::Drive> drive =
            platform::driveOfPath(mountPoint + QStringLiteral("/x"));
        QVERIFY2(drive, point.constData());
        QCOMPARE(drive->mountPoint, mountPoint);
        QVERIFY2(drive->text().startsWith(platform::displayName(mountPoint) + QStringLiteral(" [")),
                 qPrintable(drive->text()));
        shown << drive->text();
    }
    QVERIFY2(shown.at(0).startsWith(m_root + QStringLiteral("/caf\\xE9 [")),
             qPrintable(shown.at(0)));
    // The literal backslash is doubled, so the two mount points show apart.
    QVERIFY2(shown.at(1).startsWith(m_root + QStringLiteral("/caf\\\\xE9 [")),
             qPrintable(shown.at(1)));

    // A pane's drive list on it.
    DriveListBox box;
    QVERIFY(items(box).contains(shown.at(0)));
    // A decoded path below the first mount point selects that drive.
    QVERIFY(box.setDrive(platform::decodeName(points.at(0) + "/sub")));
    QCOMPARE(box.drive(), shown.at(0));
}

QTEST_MAIN(TestDriveList)
#include "tst_drivelist.moc"
