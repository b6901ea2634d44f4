/*
 * Drives a real main window over a temporary folder of four files (1000 to 4000 bytes) and a
 * subfolder, with a FakeDrives list holding only "/", and changes that folder through a shell as
 * another program would. init builds the folder, opens the window with both panes on it, and waits
 * until each side's LiveListing is watching and quiet; each test then runs a command and checks
 * the panes' rows, selection, size label and signals. Counts from LiveListing::rereads() are taken
 * before and after a change to bound how many reads it costs. TestSeam records shown messages, so
 * a test can assert that nothing was said.
 */
#include "gui/fileops/operations.h"
#include "gui/fileops/workspace.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/drivelistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/panes/livelisting.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/fakedrives.h"
#include "support/fixture.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include <memory>

using mainwindow::MainWindow;
using panes::PaneSide;
using testsupport::makeDir;
using testsupport::makeFile;

// The panes follow what other programs do to their folders.
class TestLivePanes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The English locale gives sizes with comma grouping, such as "4,000bytes", which every
    // expected caption below depends on.
    void init();
    void cleanup();

    void followsOtherPrograms_data();
    void followsOtherPrograms();
    void highlightAndScrollStay();
    void folderGoneMovesToTheNearestParent_data();
    void folderGoneMovesToTheNearestParent();
    void heldDuringARun();
    void copyRunIsOneRereadAfterItsOwnRefresh();
    void burstIsFewRereads();
    void refreshInBackgroundGivesRowsToWhoAsks();

private:
    panes::Pane &left() { return m_form->pane(PaneSide::Left); }
    panes::LiveListing *live(PaneSide side) { return m_form->liveListing(side); }
    void run(const QString &command, const QString &dir);
    void waitQuiet(PaneSide side);
    void clickRow(panes::FileListBox *list, int row, Qt::KeyboardModifiers mods = {});
    static QStringList files(panes::FileListBox *list);
    static QStringList selected(panes::FileListBox *list);
    static QStringList subdirs(panes::DirListBox *list);

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<testsupport::FakeDrives> m_drives;
    std::unique_ptr<MainWindow> m_form;
};

void TestLivePanes::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_tmp = std::make_unique<QTemporaryDir>();
    const QString root = m_tmp->path();
    makeDir(root, QStringLiteral("sub"));
    makeFile(root, QStringLiteral("a.txt"), 1000);
    makeFile(root, QStringLiteral("b.txt"), 2000);
    makeFile(root, QStringLiteral("c.txt"), 3000);
    makeFile(root, QStringLiteral("d.txt"), 4000);
    m_drives = std::make_unique<testsupport::FakeDrives>();
    m_drives->add(QStringLiteral("/"), QStringLiteral("vda"), 8012345344LL + 1000, 1000);
    widgets::TestSeam::startRecording();
    // Both panes are set to the folder before the window is shown, so the reads this causes are
    // over before any test takes its rereads baseline.
    m_form = std::make_unique<MainWindow>();
    for (PaneSide side : {PaneSide::Left, PaneSide::Right})
        QVERIFY(m_form->pane(side).dir->setPath(root));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Waiting on both sides keeps the opening reads from landing in a test's counts.
    waitQuiet(PaneSide::Left);
    waitQuiet(PaneSide::Right);
}

void TestLivePanes::cleanup()
{
    // The window goes first, before the fake drives and the temporary folder it was built over are
    // removed.
    m_form.reset();
    m_drives.reset();
    m_tmp.reset();
    widgets::TestSeam::stopRecording();
    QLocale::setDefault(QLocale::c());
}

// Runs a shell command in dir, as another program would change the folder.
void TestLivePanes::run(const QString &command, const QString &dir)
{
    QProcess shell;
    shell.setWorkingDirectory(dir);
    // The command runs through /bin/sh -c, so shell loops and redirections work; it must end
    // within 30 s with exit code 0.
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(shell.exitCode(), 0);
}

// Until the side's folder is watched and every read it called for is in.
void TestLivePanes::waitQuiet(PaneSide side)
{
    // Uses QTRY_VERIFY's default timeout, so a listing that never settles fails here rather than
    // hanging the test.
    QTRY_VERIFY(live(side)->isWatching() && live(side)->isQuiet());
}

void TestLivePanes::clickRow(panes::FileListBox *list, int row, Qt::KeyboardModifiers mods)
{
    const QModelIndex index = list->model()->index(row, 0);
    // Clicks the centre of the row's rectangle in the viewport, so the view's own selection rules
    // apply: Control adds a row, Shift extends a range.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualRect(index).center());
}

// What the list shows, read as the view reads it (no waiting for a read on its way).
QStringList TestLivePanes::files(panes::FileListBox *list)
{
    // Reads the model's rows rather than entry(), which can already give rows the view has not
    // taken in (see refreshInBackgroundGivesRowsToWhoAsks).
    QStringList names;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        names.append(list->model()->index(i, 0).data().toString());
    return names;
}

QStringList TestLivePanes::selected(panes::FileListBox *list)
{
    QStringList names;
    for (const QModelIndex &index : list->selectionModel()->selectedRows())
        names.append(index.data().toString());
    // Sorted, so the comparison does not depend on the order in which rows were selected.
    names.sort();
    return names;
}

QStringList TestLivePanes::subdirs(panes::DirListBox *list)
{
    QStringList names;
    // Keeps only the last path section, e.g. ".../sub" gives "sub".
    for (int i = 0; i < list->entryCount(); ++i)
        names.append(list->entry(i).section(QLatin1Char('/'), -1));
    return names;
}

void TestLivePanes::followsOtherPrograms_data()
{
    // The test first selects a.txt and c.txt, so the size label starts at 1,000 + 3,000 =
    // "4,000bytes"; each row gives the expected caption after its command.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("subdirs");

    const QStringList ac{QStringLiteral("a.txt"), QStringLiteral("c.txt")};
    const QStringList sub{QStringLiteral("sub")};
    QTest::newRow("file created") << QStringLiteral("printf x > b0.txt")
                                  << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                                 QStringLiteral("b0.txt"), QStringLiteral("c.txt"),
                                                 QStringLiteral("d.txt")}
                                  << ac << QStringLiteral("4,000bytes") << sub;
    QTest::newRow("other file renamed")
        << QStringLiteral("mv b.txt e.txt")
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt"), QStringLiteral("d.txt"),
                       QStringLiteral("e.txt")}
        << ac << QStringLiteral("4,000bytes") << sub;
    QTest::newRow("other file removed")
        << QStringLiteral("rm d.txt")
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}
        << ac << QStringLiteral("4,000bytes") << sub;
    // a.txt grows to 5000 bytes, so the total becomes 5,000 + 3,000 = "8,000bytes".
    QTest::newRow("selected file grows")
        << QStringLiteral("head -c 5000 /dev/zero > a.txt")
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt"),
                       QStringLiteral("d.txt")}
        << ac << QStringLiteral("8,000bytes") << sub;
    QTest::newRow("selected file removed")
        << QStringLiteral("rm a.txt")
        << QStringList{QStringLiteral("b.txt"), QStringLiteral("c.txt"), QStringLiteral("d.txt")}
        << QStringList{QStringLiteral("c.txt")} << QStringLiteral("3,000bytes") << sub;
    // z.txt comes in unselected, so only a.txt's 1,000 bytes remain in the total.
    QTest::newRow("selected file renamed")
        << QStringLiteral("mv c.txt z.txt")
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("d.txt"),
                       QStringLiteral("z.txt")}
        << QStringList{QStringLiteral("a.txt")} << QStringLiteral("1,000bytes") << sub;
    // Nothing selected is left, so the total falls to "0bytes".
    QTest::newRow("every selected file removed")
        << QStringLiteral("rm a.txt c.txt")
        << QStringList{QStringLiteral("b.txt"), QStringLiteral("d.txt")} << QStringList{}
        << QStringLiteral("0bytes") << sub;
    // File rows do not change; only the directory list gains "new", which sorts before "sub".
    QTest::newRow("folder made") << QStringLiteral("mkdir new")
                                 << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                                QStringLiteral("c.txt"), QStringLiteral("d.txt")}
                                 << ac << QStringLiteral("4,000bytes")
                                 << QStringList{QStringLiteral("new"), QStringLiteral("sub")};
    QTest::newRow("folder removed") << QStringLiteral("rmdir sub")
                                    << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                                   QStringLiteral("c.txt"), QStringLiteral("d.txt")}
                                    << ac << QStringLiteral("4,000bytes") << QStringList{};
}

// A file made, renamed or removed by another program shows within a second; the
// selection, highlight, selected-file field and filter stay, the size total follows the
// selected files, and no control event is raised nor any disk panel touched.
void TestLivePanes::followsOtherPrograms()
{
    QFETCH(QString, command);
    QFETCH(QStringList, files);
    QFETCH(QStringList, selection);
    QFETCH(QString, caption);
    QFETCH(QStringList, subdirs);

    panes::Pane &p = left();
    p.file->setFocus();
    // Row 0 is a.txt and row 2 is c.txt; the last click makes c.txt the selected file.
    clickRow(p.file, 0);
    clickRow(p.file, 2, Qt::ControlModifier);
    QCOMPARE(m_form->selectedFile(PaneSide::Left), QStringLiteral("c.txt"));
    QTRY_COMPARE(p.sizeLabel->text(), QStringLiteral("4,000bytes"));
    QSignalSpy clicks(p.file, &panes::FileListBox::click);
    QSignalSpy dirChanges(p.dir, &panes::DirListBox::change);
    QSignalSpy driveChanges(p.drive, &panes::DriveListBox::change);
    const QString panel1 = m_form->statusPanel(1)->text();
    // A sentinel in disk panel 1 shows whether the live refresh rewrites it; the original text is
    // kept only to check it was set.
    m_form->statusPanel(1)->setText(QStringLiteral("untouched"));
    const int before = live(PaneSide::Left)->rereads();

    QElapsedTimer clock;
    clock.start();
    run(command, m_tmp->path());
    // Each wait allows 1000 ms, but the clock check below bounds all three together at 1500 ms
    // from the command's start.
    QTRY_COMPARE_WITH_TIMEOUT(TestLivePanes::files(p.file), files, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(TestLivePanes::subdirs(p.dir), subdirs, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(p.sizeLabel->text(), caption, 1000);
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    waitQuiet(PaneSide::Left);
    QCOMPARE(selected(p.file), selection);
    // At least one reread proves the change came through the watch and not from elsewhere.
    QVERIFY(live(PaneSide::Left)->rereads() > before);
    // The selected-file field keeps c.txt even in the rows where c.txt was removed or renamed.
    QCOMPARE(m_form->selectedFile(PaneSide::Left), QStringLiteral("c.txt"));
    // The highlight can stay on c.txt only while c.txt is still listed.
    if (files.contains(QStringLiteral("c.txt")))
        QCOMPARE(p.file->currentIndex().data().toString(), QStringLiteral("c.txt"));
    QCOMPARE(p.file->pattern(), QStringLiteral("*.*"));
    QCOMPARE(p.filter->currentText(), QStringLiteral("*.*"));
    QCOMPARE(p.dir->path(), m_tmp->path());
    QCOMPARE(clicks.size(), 0);
    QCOMPARE(dirChanges.size(), 0);
    QCOMPARE(driveChanges.size(), 0);
    QCOMPARE(m_form->statusPanel(1)->text(), QStringLiteral("untouched"));
    QVERIFY(!panel1.isEmpty());
    QVERIFY(widgets::TestSeam::shown().isEmpty());
}

// Entries that come above the view leave the same entries in sight and highlighted.
void TestLivePanes::highlightAndScrollStay()
{
    const QString root = m_tmp->path();
    // Makes m000.txt to m299.txt, which sort after a.txt to d.txt, giving 304 rows.
    for (int i = 0; i < 300; ++i)
        makeFile(root, QStringLiteral("m%1.txt").arg(i, 3, 10, QLatin1Char('0')));
    panes::Pane &p = left();
    // Lists the new files at once instead of waiting for the watch to pick them up.
    p.file->refresh();
    p.file->setFocus();
    clickRow(p.file, 0);
    // End goes to row 303 (m299.txt); the 100 Up presses leave row 203, which is 4 + 199, so
    // m199.txt.
    QTest::keyClick(p.file, Qt::Key_End);
    for (int i = 0; i < 100; ++i)
        QTest::keyClick(p.file, Qt::Key_Up);
    waitQuiet(PaneSide::Left);
    const QString current = p.file->currentIndex().data().toString();
    const QString top = p.file->indexAt(QPoint(0, 0)).data().toString();
    QVERIFY(p.file->verticalScrollBar()->value() > 0);
    QCOMPARE(current, QStringLiteral("m199.txt"));

    // The seven new files 01.txt to 07.txt sort before a.txt and b.txt is removed, so every change
    // lands above the view.
    run(QStringLiteral("for i in 1 2 3 4 5 6 7; do : > 0$i.txt; done; rm b.txt"), root);
    // 4 fixture files + 300 + 7 new - 1 removed = 310 rows.
    QTRY_COMPARE_WITH_TIMEOUT(p.file->model()->rowCount(), 4 + 300 + 7 - 1, 1000);
    QCOMPARE(p.file->currentIndex().data().toString(), current);
    QCOMPARE(p.file->indexAt(QPoint(0, 0)).data().toString(), top);
    QCOMPARE(selected(p.file), QStringList{current});
}

void TestLivePanes::folderGoneMovesToTheNearestParent_data()
{
    // An empty parent means the pane should end on the temporary folder itself.
    QTest::addColumn<QString>("shown");   // below the temporary folder
    QTest::addColumn<QString>("command"); // run in the temporary folder
    QTest::addColumn<QString>("parent");

    QTest::newRow("removed") << QStringLiteral("sub") << QStringLiteral("rm -r sub") << QString();
    QTest::newRow("renamed") << QStringLiteral("sub") << QStringLiteral("mv sub moved")
                             << QString();
    // With sub/in renamed, the nearest folder above sub/in/deep that still exists is sub.
    QTest::newRow("a folder above renamed")
        << QStringLiteral("sub/in/deep") << QStringLiteral("mv sub/in sub/out")
        << QStringLiteral("/sub");
    QTest::newRow("a folder above removed")
        << QStringLiteral("sub/in/deep") << QStringLiteral("rm -r sub") << QString();
}

// The pane's folder removed or renamed by another program: the pane goes to the nearest
// folder above that is still there, as a user's change of directory there would, with
// nothing said.
void TestLivePanes::folderGoneMovesToTheNearestParent()
{
    QFETCH(QString, shown);
    QFETCH(QString, command);
    QFETCH(QString, parent);
    const QString root = m_tmp->path();
    QVERIFY(QDir().mkpath(root + QStringLiteral("/") + shown));
    // Gives the folder one row to select, so the test can check that the selection is cleared.
    makeFile(root + QStringLiteral("/") + shown, QStringLiteral("inner.txt"));
    panes::Pane &p = left();
    QVERIFY(p.dir->setPath(root + QStringLiteral("/") + shown));
    waitQuiet(PaneSide::Left);
    p.file->setFocus();
    clickRow(p.file, 0);
    QCOMPARE(m_form->selectedFile(PaneSide::Left), QStringLiteral("inner.txt"));
    QSignalSpy dirChanges(p.dir, &panes::DirListBox::change);

    run(command, root);
    QTRY_COMPARE_WITH_TIMEOUT(p.dir->path(), root + parent, 1000);
    // Exactly one change signal, as a user's own change of directory would give.
    QCOMPARE(dirChanges.size(), 1);
    QCOMPARE(p.file->path(), root + parent);
    QCOMPARE(m_form->selectedFile(PaneSide::Left), QString());
    QVERIFY(widgets::TestSeam::shown().isEmpty());
    // And the new folder is followed in turn.
    waitQuiet(PaneSide::Left);
    // The listing now watches the new folder: a file made there must show within a second.
    QCOMPARE(live(PaneSide::Left)->directory(), root + parent);
    run(QStringLiteral(": > later.txt"), root + parent);
    QTRY_VERIFY_WITH_TIMEOUT(files(p.file).contains(QStringLiteral("later.txt")), 1000);
}

// While a run of the program's own goes on, nothing is read; after it, once.
void TestLivePanes::heldDuringARun()
{
    panes::Pane &p = left();
    const QStringList shown = files(p.file);
    const int before = live(PaneSide::Left)->rereads();
    {
        const fileops::LiveRefreshHold hold(*m_form);
        // The 50 files are made 10 ms apart, so the changes spread over half a second or more
        // while the hold is in place.
        run(QStringLiteral("for i in $(seq 50); do : > n$i.txt; sleep 0.01; done"), m_tmp->path());
        // Nothing is read while it holds: let the reads it would make have their time.
        QTest::qWait(600);
        QCOMPARE(files(p.file), shown);
        QCOMPARE(live(PaneSide::Left)->rereads(), before);
    }
    // The hold ends when its scope closes; the folder is read then, and all 50 files appear.
    QTRY_COMPARE_WITH_TIMEOUT(files(p.file).size(), shown.size() + 50, 1000);
    waitQuiet(PaneSide::Left);
    // The whole run costs exactly one reread, not one for each file.
    QCOMPARE(live(PaneSide::Left)->rereads(), before + 1);
}

// A copy into the right pane refreshes it itself; its own watch reads it once more after.
void TestLivePanes::copyRunIsOneRereadAfterItsOwnRefresh()
{
    const QString target = makeDir(m_tmp->path(), QStringLiteral("target"));
    panes::Pane &right = m_form->pane(PaneSide::Right);
    QVERIFY(right.dir->setPath(target));
    waitQuiet(PaneSide::Right);
    const int before = live(PaneSide::Right)->rereads();
    panes::Pane &p = left();
    p.file->setFocus();
    clickRow(p.file, 0);
    // Shift-click from row 0 to row 3 selects all four files.
    clickRow(p.file, 3, Qt::ShiftModifier);
    fileops::copySelectedFiles(*m_form, PaneSide::Left);
    // When copySelectedFiles returns, the right pane already lists the four copies through the
    // copy's own refresh, with no reread counted yet.
    QCOMPARE(right.file->entryCount(), 4);
    QCOMPARE(live(PaneSide::Right)->rereads(), before);
    // The watch then adds exactly one reread, and waitQuiet below shows no further one follows.
    QTRY_COMPARE(live(PaneSide::Right)->rereads(), before + 1);
    waitQuiet(PaneSide::Right);
    QCOMPARE(live(PaneSide::Right)->rereads(), before + 1);
    QCOMPARE(files(right.file), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                             QStringLiteral("c.txt"), QStringLiteral("d.txt")}));
    QVERIFY(widgets::TestSeam::shown().isEmpty());
}

// Thousands of files from another program are a few reads, not one each.
void TestLivePanes::burstIsFewRereads()
{
    panes::Pane &p = left();
    const int before = live(PaneSide::Left)->rereads();
    QElapsedTimer clock;
    clock.start();
    // 3000 files made as fast as the shell can, in the folder the left pane watches.
    run(QStringLiteral("i=0; while [ $i -lt 3000 ]; do : > f$i; i=$((i+1)); done"), m_tmp->path());
    QTRY_COMPARE_WITH_TIMEOUT(files(p.file).size(), 4 + 3000, 2000);
    waitQuiet(PaneSide::Left);
    const int reads = live(PaneSide::Left)->rereads() - before;
    QVERIFY(reads >= 1);
    // About four a second at most, and one for the end.
    QVERIFY2(reads <= clock.elapsed() / 250 + 2,
             qPrintable(QStringLiteral("%1 reads in %2 ms").arg(reads).arg(clock.elapsed())));
}

// A refresh read on a worker: the view keeps its rows until the new ones are in, and
// whoever asks the list gets the new ones at once.
void TestLivePanes::refreshInBackgroundGivesRowsToWhoAsks()
{
    panes::Pane &p = left();
    // Unwatched, so that only the refresh can bring the new file.
    live(PaneSide::Left)->hold();
    makeFile(m_tmp->path(), QStringLiteral("e.txt"));
    p.file->refreshInBackground();
    // The view keeps its four rows while the background read is under way.
    QCOMPARE(p.file->model()->rowCount(), 4);
    // entryCount() and entry() give the new listing at once: five entries, with e.txt sorting
    // after d.txt.
    QCOMPARE(p.file->entryCount(), 5);
    QCOMPARE(p.file->entry(4), QStringLiteral("e.txt"));

    makeFile(m_tmp->path(), QStringLiteral("f.txt"));
    p.file->refreshInBackground();
    // The model now has the five rows of the first refresh; f.txt's row arrives only once the
    // second read is in and the event loop turns.
    QCOMPARE(p.file->model()->rowCount(), 5);
    QTRY_COMPARE(p.file->model()->rowCount(), 6);
    // Paired with the hold above, so the listing watches again before cleanup.
    live(PaneSide::Left)->release();
}

// QTEST_MAIN creates the application and runs each test slot in turn, with init before it and
// cleanup after.
QTEST_MAIN(TestLivePanes)
#include "tst_livepanes.moc"
