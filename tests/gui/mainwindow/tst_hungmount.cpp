#include "core/platform/drives.h"
#include "core/platform/namecodec.h"
#include "core/platform/shellopen.h"
#include "gui/fileops/operations.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/drivelistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/widgets/folderbrowser.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/desktophandler.h"
#include "support/fixture.h"
#include "support/form.h"
#include "support/hungmount.h"
#include "support/progresswindow.h"
#include "support/realfaults.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

using mainwindow::MainWindow;
using panes::PaneSide;
using testsupport::HungMount;

namespace {

// How long the window may be without control for a user's action while a share hangs.
// Far above the 100 ms the design allows, so that a loaded machine does not fail it, and
// far below the hang, which lasts until released.
constexpr qint64 Bound = 1000;
// How long a test holds a hang it waits through.
constexpr int HeldMs = 500;

// The longest time between two turns of the window's event loop while it lives: a call
// that holds the window's thread shows as one long gap.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
        m_timer.start(10);
    }
    qint64 longestGap()
    {
        beat();
        return m_longest;
    }
    void reset()
    {
        m_last = m_clock.elapsed();
        m_longest = 0;
    }

private:
    void beat()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

QStringList items(const QComboBox &box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

} // namespace

// Through the real main window, with the system's own drive list, on a FUSE share that
// stops answering one operation.
class TestHungMount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startUpWithHungShare();
    void startUpInAHungFolder_data();
    void startUpInAHungFolder();
    void walkingOntoTheShare();
    void hungShareInTheDriveList();
    void listingWaitsForAHungFolder_data();
    void listingWaitsForAHungFolder();
    void copyOfAHungFile();
    void openingAHungFile();
    void selectingAHungFile();
    void folderDialogOnAHungShare_data();
    void folderDialogOnAHungShare();
    void terminationLeavesAWorkerHeldByTheShare();

private:
    // The drive text of the share as the drive list shows it.
    QString shareText() const;
    void openForm();

    QTemporaryDir m_desktopDir;
    DesktopHandlerFixture m_desktop;
    std::unique_ptr<HungMount> m_mount;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<MainWindow> m_form;
};

void TestHungMount::initTestCase()
{
    // Before any thread is made: each thread keeps the namespace it was born in.
    testsupport::enterOwnMountNamespace();
    platform::setDriveSource(nullptr);
    QVERIFY(m_desktop.setUp(m_desktopDir.path()));
    QVERIFY(m_desktop.associate({QStringLiteral("application/octet-stream")}));
}

void TestHungMount::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_tmp = std::make_unique<QTemporaryDir>();
    m_mount = std::make_unique<HungMount>();
    widgets::TestSeam::startRecording();
}

void TestHungMount::cleanup()
{
    if (m_mount)
        m_mount->releaseAll();
    m_form.reset();
    m_mount.reset();
    m_tmp.reset();
    widgets::TestSeam::stopRecording();
    QLocale::setDefault(QLocale::c());
}

QString TestHungMount::shareText() const
{
    return m_mount->mountPoint() + QStringLiteral(" [hangfs]");
}

void TestHungMount::openForm()
{
    m_form = std::make_unique<MainWindow>();
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
}

// A share that hangs at start-up neither holds the window nor empties the drive list; it
// is left out until it answers.
void TestHungMount::startUpWithHungShare()
{
    SKIP_IF_NOT_MOUNTED(*m_mount);
    const QString operation = QStringLiteral("statfs");
    m_mount->hang(operation);

    Heartbeat heart;
    QElapsedTimer clock;
    clock.start();
    openForm();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const qint64 startUp = clock.elapsed();
    QVERIFY(m_mount->reached(operation));
    // Start-up does more than ask the drives; the bound is for it all.
    QVERIFY2(startUp < 5 * Bound, qPrintable(QString::number(startUp)));

    panes::DriveListBox *drive = m_form->pane(PaneSide::Left).drive;
    QVERIFY(items(*drive).contains(drive->drive()));
    QVERIFY(!items(*drive).contains(shareText()));
    heart.reset();
    drive->showPopup();
    drive->hidePopup();
    QTest::qWait(200);
    QVERIFY2(heart.longestGap() < Bound, qPrintable(QString::number(heart.longestGap())));

    // Once it answers, the drive list has it again.
    m_mount->release(operation);
    QTRY_VERIFY_WITH_TIMEOUT(
        (drive->showPopup(), drive->hidePopup(), items(*drive).contains(shareText())), 10000);
}

// The same two ways for a folder not to answer as a listing's.
void TestHungMount::startUpInAHungFolder_data()
{
    listingWaitsForAHungFolder_data();
}

// Started in a folder of a share that does not answer: the window comes up at once and
// answers, its panes on "/" meanwhile; when the share answers, both panes show the folder.
void TestHungMount::startUpInAHungFolder()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, paths);
    SKIP_IF_NOT_MOUNTED(*m_mount);
    const QString folder = m_mount->mountPoint() + QStringLiteral("/sub");
    const QByteArray before = QFile::encodeName(QDir::currentPath());
    QCOMPARE(::chdir(QFile::encodeName(folder).constData()), 0);
    const auto back = qScopeGuard([&] { QCOMPARE(::chdir(before.constData()), 0); });
    m_mount->hang(operation, paths);

    Heartbeat heart;
    QElapsedTimer clock;
    clock.start();
    openForm();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const qint64 startUp = clock.elapsed();
    QVERIFY(m_mount->reached(operation));
    QVERIFY2(startUp < 5 * Bound, qPrintable(QString::number(startUp)));
    heart.reset();
    QTest::qWait(200);
    QVERIFY2(heart.longestGap() < Bound, qPrintable(QString::number(heart.longestGap())));
    for (PaneSide side : {PaneSide::Left, PaneSide::Right}) {
        const panes::Pane &p = m_form->pane(side);
        QCOMPARE(p.dir->path(), QStringLiteral("/"));
        QCOMPARE(p.file->path(), QStringLiteral("/"));
    }

    m_mount->release(operation);
    for (PaneSide side : {PaneSide::Left, PaneSide::Right}) {
        const panes::Pane &p = m_form->pane(side);
        QTRY_COMPARE_WITH_TIMEOUT(p.dir->path(), folder, 10000);
        QCOMPARE(p.file->path(), folder);
        QCOMPARE(p.file->entryCount(), 1);
        QCOMPARE(p.file->entry(0), QStringLiteral("inner.txt"));
        QCOMPARE(p.drive->drive(), shareText());
    }
    QCOMPARE(widgets::TestSeam::shown(), QList<widgets::ShownMessage>());
}

// Into the share through the directory list: the drive list follows onto it, and the disk
// panels show the share's figures.
void TestHungMount::walkingOntoTheShare()
{
    SKIP_IF_NOT_MOUNTED(*m_mount);
    openForm();
    panes::Pane &left = m_form->pane(PaneSide::Left);
    const QString parent = m_mount->mountPoint().section(QLatin1Char('/'), 0, -2);
    QVERIFY(left.dir->setPath(parent));
    // Listed once it has answered.
    QTRY_VERIFY((left.drive->showPopup(), left.drive->hidePopup(),
                 items(*left.drive).contains(shareText())));
    QSignalSpy changes(left.drive, &panes::DriveListBox::change);
    left.dir->setFocus();
    for (int i = 0; i < left.dir->entryCount(); ++i) {
        if (left.dir->entry(i) == m_mount->mountPoint())
            left.dir->setListIndex(i);
    }
    QTest::keyClick(left.dir, Qt::Key_Return);
    QCOMPARE(left.dir->path(), m_mount->mountPoint());
    QCOMPARE(left.drive->drive(), shareText());
    QCOMPARE(left.drive->currentText(), shareText());
    QCOMPARE(changes.size(), 0);
    QCOMPARE(m_form->statusPanel(1)->text(), QStringLiteral("Ｌ使用量:12,582,912bytes"));
    QCOMPARE(m_form->statusPanel(2)->text(), QStringLiteral("Ｌ残容量:4,194,304bytes"));
}

// A share that was listed and then hangs: choosing it and its disk panels give the window
// back at once.
void TestHungMount::hungShareInTheDriveList()
{
    SKIP_IF_NOT_MOUNTED(*m_mount);
    openForm();
    panes::Pane &left = m_form->pane(PaneSide::Left);
    QTRY_VERIFY(items(*left.drive).contains(shareText()));
    QVERIFY(left.drive->setDrive(shareText()));
    QCOMPARE(left.dir->path(), m_mount->mountPoint());
    QCOMPARE(m_form->statusPanel(1)->text(), QStringLiteral("Ｌ使用量:12,582,912bytes"));
    QCOMPARE(m_form->statusPanel(2)->text(), QStringLiteral("Ｌ残容量:4,194,304bytes"));

    m_mount->hang(QStringLiteral("statfs"));
    Heartbeat heart;
    // The disk panels of the pane on the share.
    QVERIFY(m_form->updateDiskStatus(PaneSide::Left));
    QVERIFY(m_mount->reached(QStringLiteral("statfs")));
    QCOMPARE(m_form->statusPanel(1)->text(), QStringLiteral("Ｌ使用量:12,582,912bytes"));
    // The share keeps its place in the drive list, and the other pane goes to it: its
    // folders answer, only its figures do not.
    panes::Pane &right = m_form->pane(PaneSide::Right);
    const QString before = right.drive->drive();
    right.drive->showPopup();
    right.drive->hidePopup();
    QVERIFY(items(*right.drive).contains(shareText()));
    QVERIFY(right.drive->setDrive(shareText()));
    QCOMPARE(right.drive->drive(), shareText());
    QCOMPARE(right.dir->path(), m_mount->mountPoint());
    QCOMPARE(right.file->entryCount(), 2);
    QVERIFY(right.drive->setDrive(before));
    QCOMPARE(right.drive->drive(), before);
    QTest::qWait(200);
    QVERIFY2(heart.longestGap() < Bound, qPrintable(QString::number(heart.longestGap())));

    // When it answers again, its figures come back.
    m_mount->release(QStringLiteral("statfs"));
    QTRY_VERIFY(m_form->updateDiskStatus(PaneSide::Left) &&
                m_form->statusPanel(2)->text() == QStringLiteral("Ｌ残容量:4,194,304bytes"));
}

void TestHungMount::listingWaitsForAHungFolder_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("readdir") << QStringLiteral("readdir") << QStringList();
    QTest::newRow("getattr of an entry")
        << QStringLiteral("getattr") << QStringList{QStringLiteral("/sub/inner.txt")};
}

// Reading a folder the user asked to see waits for it, however long; when the share
// answers, the folder is shown and the program goes on and ends as usual.
void TestHungMount::listingWaitsForAHungFolder()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, paths);
    SKIP_IF_NOT_MOUNTED(*m_mount);
    openForm();
    panes::Pane &left = m_form->pane(PaneSide::Left);
    m_mount->hang(operation, paths);

    std::thread releaser([this, operation] {
        if (m_mount->waitReached(operation, 10000))
            std::this_thread::sleep_for(std::chrono::milliseconds(HeldMs));
        m_mount->release(operation);
    });
    QElapsedTimer clock;
    clock.start();
    const bool shown = left.dir->setPath(m_mount->mountPoint() + QStringLiteral("/sub"));
    const qint64 held = clock.elapsed();
    releaser.join();
    QVERIFY(m_mount->reached(operation));
    QVERIFY(shown);
    QVERIFY2(held >= HeldMs, qPrintable(QString::number(held)));
    QCOMPARE(left.file->entryCount(), 1);
    QCOMPARE(left.file->entry(0), QStringLiteral("inner.txt"));
}

// A copy whose source hangs in read: the progress window comes and keeps the window
// answering; its Cancel is taken, and when the share answers the run ends with no part of
// the file left in the target.
void TestHungMount::copyOfAHungFile()
{
    SKIP_IF_NOT_MOUNTED(*m_mount);
    openForm();
    const QString target = m_tmp->path();
    panes::Pane &left = m_form->pane(PaneSide::Left);
    panes::Pane &right = m_form->pane(PaneSide::Right);
    QVERIFY(left.dir->setPath(m_mount->mountPoint()));
    QVERIFY(right.dir->setPath(target));
    int big = 0;
    while (big < left.file->entryCount() && left.file->entry(big) != QLatin1String("big.bin"))
        ++big;
    QVERIFY(big < left.file->entryCount());
    left.file->setSelected(big, true);
    m_mount->hang(QStringLiteral("read"));

    Heartbeat heart;
    qint64 gapWhileHung = -1;
    QWidget *progress = nullptr;
    std::optional<testsupport::ProgressCanceller> canceller;
    canceller.emplace(
        [&](QWidget *w) {
            if (!m_mount->reached(QStringLiteral("read")))
                return false;
            progress = w;
            // The window has kept turning since the copy started, though the read hangs.
            gapWhileHung = heart.longestGap();
            return true;
        },
        [&] { QTimer::singleShot(300, [&] { m_mount->release(QStringLiteral("read")); }); });
    fileops::copySelectedFiles(*m_form, PaneSide::Left);
    canceller.reset();
    QVERIFY(progress);
    QVERIFY2(gapWhileHung >= 0 && gapWhileHung < Bound, qPrintable(QString::number(gapWhileHung)));
    // Cancel cannot wake a read blocked in the share; the window goes on turning until the
    // share answers and the run ends.
    QVERIFY2(heart.longestGap() < Bound, qPrintable(QString::number(heart.longestGap())));
    QCOMPARE(testsupport::entryNames(target), QStringList());
    QCOMPARE(widgets::TestSeam::shown().size(), 1);
    QVERIFY(
        widgets::TestSeam::shown().at(0).text.startsWith(QStringLiteral("コピーを中止しました。")));
}

// Opening a file whose content cannot be read (its type is looked for in it) gives the
// window back at once; the program starts when the share answers.
void TestHungMount::openingAHungFile()
{
    SKIP_IF_NOT_MOUNTED(*m_mount);
    openForm();
    panes::Pane &left = m_form->pane(PaneSide::Left);
    QVERIFY(left.dir->setPath(m_mount->mountPoint()));
    *left.selectedFile = QStringLiteral("big.bin");
    m_desktop.clearReceived();
    m_mount->hang(QStringLiteral("read"));

    Heartbeat heart;
    fileops::openSelectedFile(*m_form, PaneSide::Left);
    QTRY_VERIFY(m_mount->reached(QStringLiteral("read")));
    QTest::qWait(HeldMs);
    QVERIFY2(heart.longestGap() < Bound, qPrintable(QString::number(heart.longestGap())));
    QCOMPARE(platform::opensInProgress(), 1);
    QVERIFY(!m_desktop.hasReceived());

    m_mount->release(QStringLiteral("read"));
    QTRY_COMPARE_WITH_TIMEOUT(platform::opensInProgress(), 0, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.hasReceived(), 20000);
    QCOMPARE(m_desktop.received(),
             (QList<QByteArray>{
                 DesktopHandlerFixture::marker(),
                 platform::encodeName(m_mount->mountPoint() + QStringLiteral("/big.bin"))}));
    QVERIFY(widgets::TestSeam::shown().isEmpty());
}

// Selecting a file whose length cannot be read gives the window back at once; the size
// label is greyed until the share answers, then shows the total.
void TestHungMount::selectingAHungFile()
{
    SKIP_IF_NOT_MOUNTED(*m_mount);
    openForm();
    panes::Pane &left = m_form->pane(PaneSide::Left);
    QVERIFY(left.dir->setPath(m_mount->mountPoint()));
    int row = -1;
    for (int i = 0; i < left.file->entryCount(); ++i) {
        if (left.file->entry(i) == QLatin1String("big.bin"))
            row = i;
    }
    QVERIFY(row >= 0);
    left.sizeLabel->setText(QStringLiteral("0bytes"));
    m_mount->hang(QStringLiteral("getattr"), {QStringLiteral("/big.bin")});

    Heartbeat heart;
    const QRect rect = left.file->visualRect(left.file->model()->index(row, 0));
    QTest::mouseClick(left.file->viewport(), Qt::LeftButton, {}, rect.center());
    QTRY_VERIFY(m_mount->reached(QStringLiteral("getattr")));
    QTest::qWait(HeldMs);
    QVERIFY2(heart.longestGap() < Bound, qPrintable(QString::number(heart.longestGap())));
    QCOMPARE(m_form->selectedFile(PaneSide::Left), QStringLiteral("big.bin"));
    QVERIFY(!left.sizeLabel->isEnabled());
    QCOMPARE(left.sizeLabel->text(), QStringLiteral("0bytes"));

    m_mount->release(QStringLiteral("getattr"));
    QTRY_VERIFY_WITH_TIMEOUT(left.sizeLabel->isEnabled(), 10000);
    QCOMPARE(left.sizeLabel->text(), QStringLiteral("4,194,304bytes"));
    QVERIFY(widgets::TestSeam::shown().isEmpty());
}

void TestHungMount::folderDialogOnAHungShare_data()
{
    QTest::addColumn<bool>("lastOnShare");
    QTest::newRow("the folder asked for") << false;
    QTest::newRow("that and the last dialog's, which it remembers") << true;
}

// The folder dialog comes up at once in a folder that answers, passing over those on a
// share that no longer does; the window keeps turning meanwhile.
void TestHungMount::folderDialogOnAHungShare()
{
    QFETCH(bool, lastOnShare);
    SKIP_IF_NOT_MOUNTED(*m_mount);
    // The real dialog, not the seam's answers.
    widgets::TestSeam::stopRecording();
    const QString sub = m_mount->mountPoint() + QStringLiteral("/sub");
    QString shownIn;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            if (!dialog || dialog->objectName() != QLatin1String("FolderBrowser") ||
                !dialog->isVisible())
                continue;
            closer.stop();
            shownIn = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    const QString workingFolder = QDir::currentPath();
    if (lastOnShare) {
        // A first dialog, while the share answers, ends in its folder.
        closer.start(10);
        QCOMPARE(widgets::browseForFolder(nullptr, QStringLiteral("t"), sub), QString());
        QCOMPARE(shownIn, sub);
    }
    m_mount->hang(QStringLiteral("getattr"), {QStringLiteral("/sub")});
    shownIn.clear();
    closer.start(10);

    Heartbeat heart;
    const QString chosen = widgets::browseForFolder(nullptr, QStringLiteral("t"), sub);
    const qint64 gap = heart.longestGap();
    QVERIFY(m_mount->reached(QStringLiteral("getattr")));
    QVERIFY2(gap < Bound, qPrintable(QString::number(gap)));
    QCOMPARE(chosen, QString());
    QCOMPARE(shownIn, workingFolder);
}

namespace {

// Whether the process pid has ended: gone, or its main thread has (a thread the kernel holds
// in a dead share keeps the rest until the share answers; nothing of the program runs).
bool mainThreadEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName < 0 || line.size() < afterName + 3 || line.at(afterName + 2) == 'Z' ||
           line.at(afterName + 2) == 'X';
}

} // namespace

// The program is told to end while a tree copy's read hangs in the share: the run is
// cancelled, and its worker, which the share holds, is left there rather than waited for;
// the program ends within a second, with 128 + the signal.
void TestHungMount::terminationLeavesAWorkerHeldByTheShare()
{
    SKIP_IF_NOT_MOUNTED(*m_mount);
    m_mount->hang(QStringLiteral("read"));
    const QString target = testsupport::makeDir(m_tmp->path(), QStringLiteral("target"));
    testsupport::RealFault setup;
    setup.hello = true;
    std::atomic<qint64> pid{0};
    testsupport::ChildReport report;
    std::thread child([&] {
        report = testsupport::runWithRealFault(
            setup, {QStringLiteral("tree"), m_mount->mountPoint() + QStringLiteral("/sub"), target},
            [&pid](const QString &, qint64 id) { pid.store(id); });
    });
    QElapsedTimer clock;
    clock.start();
    while (!pid.load() && clock.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool held = pid.load() && m_mount->waitReached(QStringLiteral("read"), 20000);
    qint64 took = -1;
    if (held) {
        clock.restart();
        ::kill(pid_t(pid.load()), SIGTERM);
        while (!mainThreadEnded(pid.load()) && clock.elapsed() < 5000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        took = clock.elapsed();
    }
    m_mount->releaseAll();
    child.join();
    QVERIFY(held);
    QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    QVERIFY2(!report.crashed, qPrintable(report.lines.join(QLatin1Char('\n'))));
    QCOMPARE(report.exitCode, 128 + SIGTERM);
    // Nothing of the file whose read hung.
    QVERIFY(!testsupport::relativeTree(target).contains(QStringLiteral("sub/inner.txt")));
}

QTEST_MAIN(TestHungMount)
#include "tst_hungmount.moc"
