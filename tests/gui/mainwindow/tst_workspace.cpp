/*
 * Checks that mainwindow::MainWindow serves as the workspace that the file operations read and act
 * on. It reports directories, selections, drives and its own owner window from its pane controls,
 * and its showDirectory and selectDrive calls move those controls. init builds a fresh temporary
 * tree with "left" and "right" folders and a fake drive list holding a single "/" drive. Each test
 * then creates its own window and puts a pane on a folder through the showDirectory check before
 * it asserts.
 */
#include "gui/fileops/operations.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/drivelistbox.h"
#include "gui/panes/filelistbox.h"
#include "support/checks.h"
#include "support/fakedrives.h"
#include "support/fixture.h"
#include "support/form.h"

#include <QLabel>
#include <QtTest>

using panes::PaneSide;
using testsupport::showDirectory;

// The main window as the file operations' workspace: the values come from its controls
// and the actions reach them, with the window's own handling of a change.
class TestWorkspace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void valuesComeFromTheControls();
    void showDirectoryMovesTheFileList();
    void selectDriveMovesTheDirectoryList();
    void copyRunReadsMountTableOnce();

private:
    // Held by pointer so that each init replaces the previous test's tree with a new, empty one.
    std::unique_ptr<QTemporaryDir> m_tmp;
    // Rebuilt in every init, so drives that one test adds do not carry over into the next.
    std::unique_ptr<testsupport::FakeDrives> m_drives;
    QString m_left;
    QString m_right;
};

void TestWorkspace::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_left = testsupport::makeDir(m_tmp->path(), QStringLiteral("left"));
    m_right = testsupport::makeDir(m_tmp->path(), QStringLiteral("right"));
    m_drives = std::make_unique<testsupport::FakeDrives>();
    // The copy test's status panels are checked against these figures: the used figure is 5000
    // less 1234, which gives 3,766, and the free figure is 1,234.
    m_drives->add(QStringLiteral("/"), QStringLiteral("disk"), 5000, 1234);
}

void TestWorkspace::cleanup()
{
    // The window is local to each test and is already gone by now; m_tmp stays until the next init
    // replaces it.
    m_drives.reset();
}

void TestWorkspace::valuesComeFromTheControls()
{
    // The files are created out of order; the file list sorts them, so rows 0, 1 and 2 hold a.txt,
    // b.txt and c.txt.
    for (const char *name : {"c.txt", "a.txt", "b.txt"})
        testsupport::makeFile(m_left, QLatin1String(name));
    mainwindow::MainWindow form;
    RUN_CHECKS(showDirectory(form, PaneSide::Left, m_left));
    RUN_CHECKS(showDirectory(form, PaneSide::Right, m_right));
    panes::FileListBox *files = form.pane(PaneSide::Left).file;
    // Row 2 (c.txt) is selected before row 0 (a.txt), so the order of the clicks is the reverse of
    // list order.
    files->setSelected(2, true);
    files->setSelected(0, true);
    // The selected-file field is set directly; the right folder holds no files, so nothing is
    // selected in its list.
    form.setSelectedFile(PaneSide::Right, QStringLiteral("x.txt"));

    QCOMPARE(form.directory(PaneSide::Left), m_left);
    QCOMPARE(form.directory(PaneSide::Right), m_right);
    // In list order, whatever the order of the clicks.
    QCOMPARE(form.selectedNames(PaneSide::Left).decoded(),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
    QCOMPARE(form.selectedNames(PaneSide::Right).decoded(), QStringList());
    // The field is kept apart from the list selection: two rows are selected on the left, yet the
    // field stays empty.
    QCOMPARE(form.selectedFile(PaneSide::Left), QString());
    QCOMPARE(form.selectedFile(PaneSide::Right), QStringLiteral("x.txt"));
    // The workspace's drive value is the text that the pane's drive list shows.
    QCOMPARE(form.drive(PaneSide::Left), form.pane(PaneSide::Left).drive->drive());
    QCOMPARE(form.ownerWindow(), static_cast<QWidget *>(&form));
}

void TestWorkspace::showDirectoryMovesTheFileList()
{
    const QString sub = testsupport::makeDir(m_left, QStringLiteral("sub"));
    testsupport::makeFile(sub, QStringLiteral("inside.txt"));
    mainwindow::MainWindow form;
    RUN_CHECKS(showDirectory(form, PaneSide::Right, m_left));
    form.setSelectedFile(PaneSide::Right, QStringLiteral("old.txt"));

    // The call fails for a missing folder, and both the directory and the selected-file field keep
    // their earlier values.
    QVERIFY(!form.showDirectory(PaneSide::Right, m_left + QStringLiteral("/gone")));
    QCOMPARE(form.directory(PaneSide::Right), m_left);
    QCOMPARE(form.selectedFile(PaneSide::Right), QStringLiteral("old.txt"));

    QVERIFY(form.showDirectory(PaneSide::Right, sub));
    const panes::Pane &right = form.pane(PaneSide::Right);
    QCOMPARE(right.dir->path(), sub);
    QCOMPARE(right.file->path(), sub);
    // inside.txt is the only file in sub, so it is row 0.
    QCOMPARE(right.file->entry(0), QStringLiteral("inside.txt"));
    // A change of directory empties the selected-file field.
    QCOMPARE(form.selectedFile(PaneSide::Right), QString());

    // The "/.." is resolved: the file list's path becomes m_left itself, with no ".." left in it.
    QVERIFY(form.showDirectory(PaneSide::Right, sub + QStringLiteral("/..")));
    QCOMPARE(right.file->path(), m_left);
    // The other side is left alone.
    QVERIFY(form.pane(PaneSide::Left).file->path() != sub);
}

// A drive change runs the window's own handling: the directory list moves to the drive
// before the drive list reports the change.
void TestWorkspace::selectDriveMovesTheDirectoryList()
{
    const QString usb = testsupport::makeDir(m_tmp->path(), QStringLiteral("usb"));
    // A second fake drive, mounted on the "usb" folder, so that selectDrive has somewhere other
    // than "/" to go.
    m_drives->add(usb, QStringLiteral("USB"), 1000, 400);
    mainwindow::MainWindow form;
    RUN_CHECKS(showDirectory(form, PaneSide::Left, m_left));
    const panes::Pane &left = form.pane(PaneSide::Left);
    // Records the order in which the directory list and the drive list raise change.
    QStringList steps;
    connect(left.drive, &panes::DriveListBox::change, this,
            [&] { steps << QStringLiteral("drive ") + left.drive->drive(); });
    connect(left.dir, &panes::DirListBox::change, this,
            [&] { steps << QStringLiteral("folder ") + left.dir->path(); });

    // An unknown drive text fails and raises neither signal.
    QVERIFY(!form.selectDrive(PaneSide::Left, QStringLiteral("nowhere")));
    QCOMPARE(steps, QStringList());
    // The drive is named by its list text, "mount point [label]".
    QVERIFY(form.selectDrive(PaneSide::Left, usb + QStringLiteral(" [USB]")));
    QCOMPARE(steps, (QStringList{QStringLiteral("folder ") + usb,
                                 QStringLiteral("drive ") + usb + QStringLiteral(" [USB]")}));
    QCOMPARE(form.drive(PaneSide::Left), usb + QStringLiteral(" [USB]"));
    QCOMPARE(left.file->path(), usb);
    QVERIFY(form.pane(PaneSide::Right).dir->path() != usb);
}

// The panels are filled after every file from the drive list read once for the run.
void TestWorkspace::copyRunReadsMountTableOnce()
{
    mainwindow::MainWindow form;
    // Five files of 10 bytes each, named 1.dat to 5.dat.
    for (int i = 1; i <= 5; ++i)
        testsupport::makeFile(m_left, QStringLiteral("%1.dat").arg(i), 10);
    RUN_CHECKS(showDirectory(form, PaneSide::Left, m_left));
    RUN_CHECKS(showDirectory(form, PaneSide::Right, m_right));
    for (int row = 0; row < 5; ++row)
        form.pane(PaneSide::Left).file->setSelected(row, true);

    // The listing count starts from zero here, so only the mount-table reads made during the copy
    // are counted.
    m_drives->resetListings();
    fileops::copySelectedFiles(form, PaneSide::Left);
    // Five files are copied and both panels are updated, yet the fake drives are listed once for
    // the whole run.
    QCOMPARE(m_drives->listings(), 1);
    QCOMPARE(QDir(m_right).entryList(QDir::Files).size(), 5);
    // Both sides lie on the single "/" fake drive, so the figures are those given in init and do
    // not depend on the 50 bytes copied.
    QCOMPARE(form.statusPanel(1)->text(), QStringLiteral("Ｌ使用量:3,766bytes"));
    QCOMPARE(form.statusPanel(4)->text(), QStringLiteral("Ｒ残容量:1,234bytes"));
}

QTEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
