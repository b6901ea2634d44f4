/*
 * Checks panes::DirListBox: its numbering, setPath, the change signal, its memory of a directory
 * for each drive, and mouse handling. In the numbering, entry -1 is the current path, -2 is its
 * parent and so on up to "/", while entries 0 and up are the subdirectories. initTestCase builds
 * one shared tree in a temporary directory and gives the fake drive source four drives on it. init
 * makes a fresh list on "num" and records path() at every change after that point. Tests that add
 * or remove folders in the shared tree either restore it or use folders that no other test lists.
 */
#include "core/platform/drives.h"
#include "core/platform/namecodec.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/drivelistbox.h"
#include "gui/panes/filelistbox.h"
#include "support/fakedrives.h"
#include "support/fixture.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <cerrno>
#include <memory>

using panes::DirListBox;
using testsupport::makeDir;

namespace {

// Builds the text that a drive shows, as "mount point [label]", the same form that setPath accepts
// and drive() returns.
QString driveText(const QString &mountPoint, const QString &label)
{
    return platform::Drive{mountPoint, label}.text();
}

} // namespace

class TestDirList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void listsStartAtTheWorkingDirectory();
    void numbering();
    void numberingAtRoot();
    void rawNamedDirectory();
    void lookAlikeDirectoriesShowApart();
    void refresh();
    void setPath_data();
    void setPath();
    void driveRemembersItsDirectory();
    void driveRemembersTheStartDirectory();
    void doubleClickOpens_data();
    void doubleClickOpens();
    void mousePress_data();
    void mousePress();

private:
    QString at(const char *relative) const;

    // Built once for the whole test case, so changes a test makes to the tree are seen by the
    // tests that follow.
    testsupport::TempDir m_tmp;
    QString m_root;
    testsupport::FakeDrives m_drives;
    std::unique_ptr<DirListBox> m_list;
    // Filled by the change connection in init; setPath clears it again after moving to its
    // starting folder.
    QStringList m_pathsAtChange; // Path() as each change() saw it
};

// root/
//   num/ (A/ b/ c/ link -> A, 日本/, f.txt)
//   mnt/ (a/deep/)      a drive "[USB]"
//   notdir              a file, the mount point of a drive "[BAD]"
//   (gone)              the mount point of a drive "[GONE]", missing
void TestDirList::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    m_root = m_tmp.path();
    const QString num = makeDir(m_root, QStringLiteral("num"));
    // Created out of order, to check that the list sorts them.
    for (const char *name : {"b", "A", "c", "日本"})
        makeDir(num, QString::fromUtf8(name));
    testsupport::makeFile(num, QStringLiteral("f.txt"));
    // A symbolic link to A; the list shows it among the subdirectories.
    QVERIFY(QFile::link(num + QStringLiteral("/A"), num + QStringLiteral("/link")));
    makeDir(makeDir(makeDir(m_root, QStringLiteral("mnt")), QStringLiteral("a")),
            QStringLiteral("deep"));
    // A plain file, so the "[BAD]" drive has a mount point that cannot be opened as a directory.
    testsupport::makeFile(m_root, QStringLiteral("notdir"));

    // The "gone" mount point is never created; the "[GONE]" drive exercises a missing mount point.
    m_drives.setDrives({{QStringLiteral("/"), QStringLiteral("vda")},
                        {at("mnt"), QStringLiteral("USB")},
                        {at("gone"), QStringLiteral("GONE")},
                        {at("notdir"), QStringLiteral("BAD")}});
}

void TestDirList::cleanupTestCase()
{
    platform::setDriveSource(nullptr);
}

void TestDirList::init()
{
    // Gives the list a size, so that the rows the mouse tests click lie within the viewport.
    m_list = std::make_unique<DirListBox>();
    m_list->resize(300, 500);
    QVERIFY(m_list->setPath(at("num")));
    // The signal is connected only after the first setPath, so moving to "num" is not recorded.
    m_pathsAtChange.clear();
    connect(m_list.get(), &DirListBox::change, this,
            [this] { m_pathsAtChange.append(m_list->path()); });
}

void TestDirList::cleanup()
{
    m_list.reset();
}

QString TestDirList::at(const char *relative) const
{
    // An empty argument gives m_root itself; for example, at("mnt/a") gives m_root + "/mnt/a".
    return *relative ? m_root + QLatin1Char('/') + QString::fromUtf8(relative) : m_root;
}

// On creation the three lists show the process's current drive and directory.
void TestDirList::listsStartAtTheWorkingDirectory()
{
    // The working directory is restored before any comparison, so a failing check cannot leave it
    // changed for later tests.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(at("mnt/a")));
    DirListBox dir;
    panes::FileListBox file;
    panes::DriveListBox drive;
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(dir.path(), at("mnt/a"));
    QCOMPARE(dir.entry(0), at("mnt/a/deep"));
    QCOMPARE(file.path(), at("mnt/a"));
    // The drive list picks the "[USB]" drive because mnt/a lies under its mount point, mnt.
    QCOMPARE(drive.drive(), driveText(at("mnt"), QStringLiteral("USB")));
}

void TestDirList::numbering()
{
    // Checks the model's consistency for the life of this test.
    QAbstractItemModelTester tester(m_list->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(m_list->path(), at("num"));
    QCOMPARE(m_list->entryCount(), 5);
    const QStringList subdirs{at("num/A"), at("num/b"), at("num/c"), at("num/link"),
                              at("num/日本")};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(m_list->entry(i), subdirs.at(i));
    // An index past the last subdirectory gives an empty string.
    QCOMPARE(m_list->entry(5), QString());

    // Path is -1, its parent -2, and so on up to the root.
    QCOMPARE(m_list->entry(-1), at("num"));
    QCOMPARE(m_list->entry(-2), m_root);
    // For example, with m_root "/tmp/x" there are 2 slashes, so depth is 3: -3 is "/tmp", -4 is
    // "/", -5 is empty, and there are 3+1+5 = 9 rows.
    const int depth = int(m_root.count(QLatin1Char('/'))) + 1; // components of num
    QString expected = m_root;
    for (int i = -3; i >= -depth; --i) {
        expected = expected.left(expected.lastIndexOf(QLatin1Char('/')));
        QCOMPARE(m_list->entry(i), expected.isEmpty() ? QStringLiteral("/") : expected);
    }
    QCOMPARE(m_list->entry(-depth - 1), QStringLiteral("/"));
    QCOMPARE(m_list->entry(-depth - 2), QString());
    QCOMPARE(m_list->model()->rowCount(), depth + 1 + 5);

    // The highlight starts on Path itself.
    QCOMPARE(m_list->listIndex(), -1);
    // setListIndex takes the same numbering, negative indexes included.
    m_list->setListIndex(2);
    QCOMPARE(m_list->listIndex(), 2);
    m_list->setListIndex(-2);
    QCOMPARE(m_list->listIndex(), -2);
}

void TestDirList::numberingAtRoot()
{
    QVERIFY(m_list->setPath(QStringLiteral("/")));
    QCOMPARE(m_list->path(), QStringLiteral("/"));
    QCOMPARE(m_list->entry(-1), QStringLiteral("/"));
    QCOMPARE(m_list->entry(-2), QString());
    QVERIFY(m_list->entryCount() > 0);
    // At "/", children read "/name" rather than "//name".
    QCOMPARE(m_list->entry(0).count(QLatin1Char('/')), 1); // "/name", no doubled separator
    QVERIFY(m_list->entry(0).size() > 1);
}

// A directory whose name is not valid UTF-8 is listed, shown escaped and opened as itself.
void TestDirList::rawNamedDirectory()
{
    const QByteArray raw("\xff\xfe");
    const QString parent = makeDir(m_root, QStringLiteral("raw"));
    makeDir(parent, platform::decodeName(raw));
    QVERIFY(m_list->setPath(parent));
    QCOMPARE(m_list->entryCount(), 1);
    const QString child = m_list->entry(0);
    QCOMPARE(platform::encodeName(child), platform::encodeName(parent) + '/' + raw);
    // The one child comes after all the ancestor rows, so its row is rowCount - 1.
    const int ancestors = m_list->model()->rowCount() - 1;
    // The row shows each byte escaped as backslash-x, not as decoded text.
    QCOMPARE(m_list->model()->index(ancestors, 0).data().toString(), QStringLiteral("\\xFF\\xFE"));
    QVERIFY(m_list->setPath(child));
    QCOMPARE(m_list->path(), child);
    // Once opened, the child has no subdirectories, so the same row now holds it as the current
    // folder.
    QCOMPARE(m_list->model()->index(ancestors, 0).data().toString(), QStringLiteral("\\xFF\\xFE"));
    QVERIFY(m_list->setPath(child + QStringLiteral("/..")));
    QCOMPARE(m_list->path(), parent);
}

// Folders whose names differ in a line break or a blank at the end show apart, in the
// list and, once opened, as the current folder.
void TestDirList::lookAlikeDirectoriesShowApart()
{
    const QString parent = makeDir(m_root, QStringLiteral("alike"));
    for (const char *name : {"dir\none", "dir\ntwo", "dir ", "dir"})
        makeDir(parent, QString::fromUtf8(name));
    QVERIFY(m_list->setPath(parent));
    QCOMPARE(m_list->entryCount(), 4);
    // Four children, so the first child's row is rowCount - 4.
    const int ancestors = m_list->model()->rowCount() - 4;
    QStringList shown;
    for (int row = ancestors; row < m_list->model()->rowCount(); ++row)
        shown.append(m_list->model()->index(row, 0).data().toString());
    // Only the displayed texts are compared, not the order in which these names are listed.
    shown.sort();
    // A line break shows as "\n" and a trailing blank as "\x20", so none of the four looks like
    // another.
    QCOMPARE(shown, (QStringList{QStringLiteral("dir"), QStringLiteral("dir\\none"),
                                 QStringLiteral("dir\\ntwo"), QStringLiteral("dir\\x20")}));
    QVERIFY(m_list->setPath(parent + QStringLiteral("/dir\ntwo")));
    // The opened folder has no children, so its row is the last ancestor row, at the index the
    // first child had.
    QCOMPARE(m_list->model()->index(ancestors, 0).data().toString(), QStringLiteral("dir\\ntwo"));
}

void TestDirList::refresh()
{
    QCOMPARE(m_list->entryCount(), 5);
    m_list->setListIndex(4);
    const QString added = makeDir(at("num"), QStringLiteral("B2"));
    m_list->refresh();
    QCOMPARE(m_list->entryCount(), 6);
    // B2 lands at index 2, after "b", so the sort compares names without regard to case (A, b, B2,
    // c, ...).
    QCOMPARE(m_list->entry(2), added);
    QCOMPARE(m_list->path(), at("num"));
    QVERIFY(QDir(added).removeRecursively());
    m_list->refresh();
    QCOMPARE(m_list->entryCount(), 5);
    // refresh rereads the folder without raising change, since the path stays the same.
    QVERIFY(m_pathsAtChange.isEmpty());
}

void TestDirList::setPath_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected"); // Path afterwards
    QTest::addColumn<int>("error");        // when it fails

    const QString usb = driveText(at("mnt"), QStringLiteral("USB"));
    QTest::newRow("existing directory") << at("num") << at("mnt/a") << true << at("mnt/a") << 0;
    QTest::newRow("subdirectory") << at("num") << at("num/b") << true << at("num/b") << 0;
    QTest::newRow("japanese name") << at("num") << at("num/日本") << true << at("num/日本") << 0;
    QTest::newRow("trailing separator dropped")
        << at("num") << at("mnt/a/") << true << at("mnt/a") << 0;
    QTest::newRow("parent by /..") << at("num/b") << at("num/b/..") << true << at("num") << 0;
    QTest::newRow("grandparent by /../..")
        << at("mnt/a/deep") << at("mnt/a/deep/../..") << true << at("mnt") << 0;
    QTest::newRow("root") << at("num") << QStringLiteral("/") << true << QStringLiteral("/") << 0;
    QTest::newRow("parent of the root is the root")
        << QStringLiteral("/") << QStringLiteral("/..") << true << QStringLiteral("/") << 0;
    // Climbing above "/" stays at "/", so the path that follows is reached as if it were absolute.
    QTest::newRow("above the root from a subdirectory")
        << at("num") << QStringLiteral("/../..") + at("num") << true << at("num") << 0;
    QTest::newRow("same directory") << at("num") << at("num") << true << at("num") << 0;
    // A fresh list has no remembered folder on the drive, so the drive text goes to its mount
    // point.
    QTest::newRow("drive text goes to its mount point")
        << at("num") << usb << true << at("mnt") << 0;
    QTest::newRow("missing directory")
        << at("num") << at("num/missing") << false << at("num") << ENOENT;
    QTest::newRow("a file") << at("num") << at("num/f.txt") << false << at("num") << ENOTDIR;
    // An empty text fails with ENOENT and moves nothing.
    QTest::newRow("empty text") << at("num") << QString() << false << at("num") << ENOENT;
    QTest::newRow("drive whose mount point vanished")
        << at("num") << driveText(at("gone"), QStringLiteral("GONE")) << false << at("num")
        << ENOENT;
    QTest::newRow("drive that cannot be opened")
        << at("num") << driveText(at("notdir"), QStringLiteral("BAD")) << false << at("num")
        << ENOTDIR;
}

// change() is raised once, with Path already new, exactly when the directory differs;
// a failure leaves the list as it was.
void TestDirList::setPath()
{
    QFETCH(QString, start);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    QFETCH(int, error);

    // The list first moves to the start folder and then clears the record, so only the call under
    // test counts.
    QVERIFY(m_list->setPath(start));
    m_pathsAtChange.clear();
    QStringList rowsBefore;
    // Takes a snapshot of every row from the path (-1) through the last subdirectory, for
    // comparison after a failure.
    for (int i = -1; i < m_list->entryCount(); ++i)
        rowsBefore.append(m_list->entry(i));

    int err = 0;
    QCOMPARE(m_list->setPath(text, &err), ok);
    QCOMPARE(m_list->path(), expected);
    if (ok) {
        // No change is raised when the target equals the start.
        QCOMPARE(m_pathsAtChange, expected == start ? QStringList() : QStringList{expected});
        QCOMPARE(m_list->entry(-1), expected);
        // Each successful move puts the highlight back on the path itself.
        QCOMPARE(m_list->listIndex(), -1);
    } else {
        QCOMPARE(err, error);
        QVERIFY(m_pathsAtChange.isEmpty());
        QStringList rowsAfter;
        for (int i = -1; i < m_list->entryCount(); ++i)
            rowsAfter.append(m_list->entry(i));
        QCOMPARE(rowsAfter, rowsBefore);
    }
}

// A drive text goes to the last directory this list showed on that drive while it
// still exists, else to the drive's mount point.
void TestDirList::driveRemembersItsDirectory()
{
    const QString usb = driveText(at("mnt"), QStringLiteral("USB"));
    QVERIFY(m_list->setPath(at("mnt/a/deep")));
    QVERIFY(m_list->setPath(at("num")));
    QVERIFY(m_list->setPath(usb));
    // deep was the last folder this list showed on the "[USB]" drive, so the drive text returns
    // there.
    QCOMPARE(m_list->path(), at("mnt/a/deep"));

    // Another list keeps its own memory.
    DirListBox other;
    QVERIFY(other.setPath(usb));
    QCOMPARE(other.path(), at("mnt"));

    QVERIFY(m_list->setPath(at("num")));
    // With the remembered folder removed, the drive text falls back to the mount point.
    QVERIFY(QDir(at("mnt/a/deep")).removeRecursively());
    QVERIFY(m_list->setPath(usb));
    QCOMPARE(m_list->path(), at("mnt"));
    // Recreated because the tree is shared by the later tests.
    QVERIFY(QDir(at("mnt/a")).mkpath(QStringLiteral("deep")));

    // Going to the drive while on it changes nothing.
    m_pathsAtChange.clear();
    // The list already shows mnt on this drive, so the call succeeds without raising change.
    QVERIFY(m_list->setPath(usb));
    QCOMPARE(m_list->path(), at("mnt"));
    QVERIFY(m_pathsAtChange.isEmpty());
}

// The folder a list starts in is its drive's current directory: going to another drive
// and back returns to it, not to the mount point.
void TestDirList::driveRemembersTheStartDirectory()
{
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(at("mnt/a")));
    DirListBox dir;
    QVERIFY(QDir::setCurrent(before));
    // The list started in mnt/a, so that folder is what it remembers on "[USB]" once it moves to
    // "/" and back.
    QVERIFY(dir.setPath(driveText(QStringLiteral("/"), QStringLiteral("vda"))));
    QCOMPARE(dir.path(), QStringLiteral("/"));
    QVERIFY(dir.setPath(driveText(at("mnt"), QStringLiteral("USB"))));
    QCOMPARE(dir.path(), at("mnt/a"));
}

void TestDirList::doubleClickOpens_data()
{
    QTest::addColumn<int>("entry"); // List numbering
    QTest::addColumn<QString>("expected");

    QTest::newRow("subdirectory") << 1 << at("num/b");
    QTest::newRow("parent") << -2 << m_root;
    QTest::newRow("the directory itself") << -1 << at("num");
}

void TestDirList::doubleClickOpens()
{
    QFETCH(int, entry);
    QFETCH(QString, expected);

    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    // Converts list numbering to a model row; for example, with 4 ancestor rows, entry 1 is row 5
    // and entry -1 is row 3.
    const int ancestors = m_list->model()->rowCount() - m_list->entryCount();
    const int row = ancestors + entry;
    const QModelIndex index = m_list->model()->index(row, 0);
    // A row shows only the last name component of its entry.
    QCOMPARE(index.data().toString(), QFileInfo(m_list->entry(entry)).fileName());
    const QPoint centre = m_list->visualRect(index).center();
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, centre);
    // The double click follows a single click, as a user's does.
    QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(m_list->path(), expected);
    // Opening the path itself leaves it unchanged and raises no change.
    QCOMPARE(m_pathsAtChange, expected == at("num") ? QStringList() : QStringList{expected});
}

void TestDirList::mousePress_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("indexAtPress"); // ListIndex as a mouseDown handler reads it
    QTest::addColumn<int>("indexAfter");

    // Only a left press moves the highlight, and it does so before mouseDown is emitted.
    QTest::newRow("left press moves the highlight first") << int(Qt::LeftButton) << 2 << 2;
    QTest::newRow("right press leaves it") << int(Qt::RightButton) << -1 << -1;
    QTest::newRow("middle press leaves it") << int(Qt::MiddleButton) << -1 << -1;
}

// Presses on subdirectory 2; nothing opens on a single press.
void TestDirList::mousePress()
{
    QFETCH(int, button);
    QFETCH(int, indexAtPress);
    QFETCH(int, indexAfter);

    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    QList<int> seen;
    connect(m_list.get(), &DirListBox::mouseDown, this,
            [&](Qt::MouseButton b, Qt::KeyboardModifiers, const QPoint &) {
                seen << int(b) << m_list->listIndex();
            });
    // Row of subdirectory 2 ("c"): the ancestor rows plus 2.
    const int row = m_list->model()->rowCount() - m_list->entryCount() + 2;
    const QPoint centre = m_list->visualRect(m_list->model()->index(row, 0)).center();
    QTest::mouseClick(m_list->viewport(), Qt::MouseButton(button), {}, centre);
    // seen holds the button, then listIndex as it stood when mouseDown was emitted.
    QCOMPARE(seen, (QList<int>{button, indexAtPress}));
    QCOMPARE(m_list->listIndex(), indexAfter);
    // A single press never opens the folder.
    QCOMPARE(m_list->path(), at("num"));
    QVERIFY(m_pathsAtChange.isEmpty());
}

QTEST_MAIN(TestDirList)
#include "tst_dirlist.moc"
