/*
 * Drives fileops::copySelectedFiles against a FakeWorkspace over two temporary directories, left
 * and right. Each test fills the source side and points both panes with showPanes. It may install
 * a fault hook through platform::TestSeam, which the copy calls with the source path, the target
 * path and a progress count. It then runs the copy and checks the workspace's action log, the
 * messages recorded by widgets::TestSeam, and what the directories hold afterward. init starts
 * recording and makes a fresh workspace for each test or row; cleanup drops the workspace, stops
 * recording and clears the hook, so no fault carries into the next test.
 */
#include "core/platform/filecopy.h"
#include "core/platform/fs.h"
#include "core/platform/namecodec.h"
#include "core/platform/testseam.h"
#include "gui/fileops/operations.h"
#include "gui/widgets/copyprogress.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/fakeworkspace.h"
#include "support/fixture.h"
#include "support/progresswindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using panes::PaneSide;
using testsupport::FakeWorkspace;
using widgets::ShownMessage;

namespace {

// Returns the file's bytes, or the marker "<missing>" when the file cannot be opened, so a missing
// copy never reads back as empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Names in the directory, hidden and system ones included, without "." and "..", sorted by name.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// An entry given as "name", "name/" (a directory) or "name@" (a symlink), described by
// what a copy over it would change.
QString describe(const QString &dir, const QString &entry)
{
    // The trailing "/" or "@" only marks the kind in test data. It is cut off before the path is
    // built, so "a.txt@" looks at dir/a.txt.
    const bool special = entry.endsWith(QLatin1Char('/')) || entry.endsWith(QLatin1Char('@'));
    const QString path = dir + QLatin1Char('/') + (special ? entry.chopped(1) : entry);
    const QFileInfo info(path);
    // Checked before isDir and size, which look through a link, so a dangling link like the ones
    // these tests make is still described as a link.
    if (info.isSymLink())
        return QStringLiteral("link to ") + info.symLinkTarget();
    // A directory is described by its entry count and a file by its size. An empty file made as a
    // name already in the target reads "file of 0".
    if (info.isDir())
        return QStringLiteral("directory of ") + QString::number(entries(path).size());
    return QStringLiteral("file of ") + QString::number(info.size());
}

// The tail of the message shown for a name already in the target; the tests check message texts by
// this ending.
const QString Existing = QStringLiteral("がディレクトリの中にあります");

// Full-disk text for the copy of sourcePath; it names the file the run stopped on.
QString abortText(const QString &sourcePath)
{
    return QStringLiteral("ディスクがいっぱいです。") + sourcePath +
           QStringLiteral("のファイルコピーは途中で終了しました");
}

} // namespace

class TestCopyFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void copiesSelection_data();
    void copiesSelection();
    void failureEndsTheRun_data();
    void failureEndsTheRun();
    void cancelInProgressWindow();
    void longRunShowsProgressAndCancels();
    void failureIsToldAsItWas_data();
    void failureIsToldAsItWas();

private:
    // Both sides' directories, the source's selected names in list order.
    void showPanes(PaneSide from, const QString &sourceDir, const QString &targetDir,
                   const QStringList &selected)
    {
        m_ws->setDirectory(from, sourceDir);
        m_ws->setDirectory(panes::opposite(from), targetDir);
        m_ws->setSelectedNames(from, selected);
    }

    // Recreated in init, so each row starts with empty left and right directories inside it.
    QScopedPointer<QTemporaryDir> m_tmp;
    QString m_left;
    QString m_right;
    QScopedPointer<FakeWorkspace> m_ws;
};

void TestCopyFiles::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_left = testsupport::makeDir(m_tmp->path(), QStringLiteral("left"));
    m_right = testsupport::makeDir(m_tmp->path(), QStringLiteral("right"));
    widgets::TestSeam::startRecording();
    m_ws.reset(new FakeWorkspace);
}

void TestCopyFiles::cleanup()
{
    // The workspace goes before recording stops, the reverse of the order in init.
    m_ws.reset();
    widgets::TestSeam::stopRecording();
    // An empty function removes any fault hook a test installed, so later tests copy without
    // faults.
    platform::TestSeam::setCopyFaultHook({});
}

void TestCopyFiles::copiesSelection_data()
{
    QTest::addColumn<bool>("leftToRight");
    QTest::addColumn<QStringList>("inTarget"); // names already there; "x/" is a directory
    QTest::addColumn<QStringList>("selected");
    // When set, both panes show the source directory, so every selected name already exists in the
    // target.
    QTest::addColumn<bool>("samePanes");
    // Names expected to be new in the target after the run.
    QTest::addColumn<QStringList>("copied");
    // The workspace's action log expected from the copy, in order.
    QTest::addColumn<QStringList>("log");

    // Log lines the fake records: L and R are the disk-status updates of each pane, and file1 and
    // file2 are the file-list refreshes of the left and right pane.
    const QString L = QStringLiteral("updateDiskStatus(L)");
    const QString R = QStringLiteral("updateDiskStatus(R)");
    // The log line of the existing-name message for one name.
    const auto msg = [](const QString &name) {
        return QStringLiteral("message: ") + name + Existing;
    };
    const QString file1 = QStringLiteral("refreshFiles(L)");
    const QString file2 = QStringLiteral("refreshFiles(R)");
    const QStringList none;

    // In the left-to-right rows, each copied file adds an L, R pair and each name found in the
    // target adds its message instead, in selection order. The run ends with a refresh of the
    // target's files and one more pair.
    QTest::newRow("nothing selected, left to right")
        << true << none << none << false << none << QStringList{file2, L, R};
    QTest::newRow("nothing selected, right to left")
        << false << none << none << false << none << QStringList{file1};
    QTest::newRow("one file, left to right")
        << true << none << QStringList{QStringLiteral("b.txt")} << false
        << QStringList{QStringLiteral("b.txt")} << QStringList{L, R, file2, L, R};
    QTest::newRow("one file, right to left")
        << false << none << QStringList{QStringLiteral("b.txt")} << false
        << QStringList{QStringLiteral("b.txt")} << QStringList{L, R, file1};
    // a.txt and c.txt are copied around b.txt. The target already holds b.txt as an empty file,
    // and it keeps that content.
    QTest::newRow("three, the second already in the target")
        << true << QStringList{QStringLiteral("b.txt")}
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}
        << false << QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}
        << QStringList{L, R, msg(QStringLiteral("b.txt")), L, R, file2, L, R};
    QTest::newRow("three, the second already in the target, right to left")
        << false << QStringList{QStringLiteral("b.txt")}
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}
        << false << QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}
        << QStringList{L, R, msg(QStringLiteral("b.txt")), L, R, file1};
    QTest::newRow("hidden name in the target")
        << true << QStringList{QStringLiteral(".profile")}
        << QStringList{QStringLiteral(".profile"), QStringLiteral("c.txt")} << false
        << QStringList{QStringLiteral("c.txt")}
        << QStringList{msg(QStringLiteral(".profile")), L, R, file2, L, R};
    // Any kind of entry with the same name blocks the copy: a directory here, and a link to a
    // missing target in the next row.
    QTest::newRow("directory of the same name in the target")
        << true << QStringList{QStringLiteral("a.txt/")} << QStringList{QStringLiteral("a.txt")}
        << false << none << QStringList{msg(QStringLiteral("a.txt")), file2, L, R};
    QTest::newRow("dangling symlink of the same name in the target")
        << true << QStringList{QStringLiteral("a.txt@")} << QStringList{QStringLiteral("a.txt")}
        << false << none << QStringList{msg(QStringLiteral("a.txt")), file2, L, R};
    // Target and source are one directory, so each selected name is reported and nothing is
    // written.
    QTest::newRow("both panes on one directory")
        << true << none << QStringList{QStringLiteral(".profile"), QStringLiteral("a.txt")} << true
        << none
        << QStringList{msg(QStringLiteral(".profile")), msg(QStringLiteral("a.txt")), file2, L, R};
}

void TestCopyFiles::copiesSelection()
{
    QFETCH(bool, leftToRight);
    QFETCH(QStringList, inTarget);
    QFETCH(QStringList, selected);
    QFETCH(bool, samePanes);
    QFETCH(QStringList, copied);
    QFETCH(QStringList, log);

    const PaneSide from = leftToRight ? PaneSide::Left : PaneSide::Right;
    const QString sourceDir = leftToRight ? m_left : m_right;
    // With samePanes, the target is the source directory itself.
    const QString targetDir = samePanes ? sourceDir : (leftToRight ? m_right : m_left);
    const QStringList sourceNames{QStringLiteral(".profile"), QStringLiteral("a.txt"),
                                  QStringLiteral("b.txt"), QStringLiteral("c.txt"),
                                  QStringLiteral("d.txt")};
    // Each source file gets its own nonzero size, because size grows by 7 before each use:
    // .profile 17, a.txt 24, b.txt 31, c.txt 38 and d.txt 45 bytes.
    int size = 10;
    for (const QString &name : sourceNames)
        testsupport::makeFile(sourceDir, name, size += 7);
    // A trailing "/" makes a directory and "@" makes a symlink to the nonexistent "nowhere"; any
    // other name makes an empty file, created by opening it for writing.
    for (const QString &name : inTarget) {
        if (name.endsWith(QLatin1Char('/')))
            testsupport::makeDir(targetDir, name.chopped(1));
        else if (name.endsWith(QLatin1Char('@')))
            QVERIFY(QFile::link(QStringLiteral("nowhere"),
                                targetDir + QLatin1Char('/') + name.chopped(1)));
        else
            QVERIFY(QFile(targetDir + QLatin1Char('/') + name).open(QIODevice::WriteOnly));
    }
    showPanes(from, sourceDir, targetDir, selected);
    // Snapshots taken before the copy: the target's names, a description of each name already
    // there, and the source's names.
    const QStringList targetBefore = entries(targetDir);
    QHash<QString, QString> heldBefore;
    for (const QString &name : inTarget)
        heldBefore.insert(name, describe(targetDir, name));
    const QStringList sourceBefore = entries(sourceDir);

    // Clears anything recorded so far, so the compared log starts with the copy.
    m_ws->clearActions();
    fileops::copySelectedFiles(*m_ws, from);
    QCOMPARE(m_ws->actions(), log);

    // Every message has the style and title of the existing-name message.
    for (const ShownMessage &m : widgets::TestSeam::shown()) {
        QVERIFY(m.text.endsWith(Existing));
        QCOMPARE(m.style, 48);
        QCOMPARE(m.title, QStringLiteral("エラー"));
    }
    // The target must hold exactly its old names plus the copied ones, sorted to match the by-name
    // order of entries().
    QStringList expected = targetBefore + copied;
    expected.sort();
    QCOMPARE(entries(targetDir), expected);
    // The copy neither adds nor removes anything on the source side; in the same-pane row, this
    // also shows that nothing was written.
    QCOMPARE(entries(sourceDir).size(), sourceBefore.size());
    for (const QString &name : copied) {
        const QString to = targetDir + QLatin1Char('/') + name;
        // Each copy matches its source byte for byte, and the next check shows that it holds data.
        QCOMPARE(readAll(to), readAll(sourceDir + QLatin1Char('/') + name));
        QVERIFY(!readAll(to).isEmpty());
    }
    // What the target held is as it was: an empty file, an empty directory, a link.
    for (const QString &name : inTarget)
        QCOMPARE(describe(targetDir, name), heldBefore.value(name));
    // The source list keeps its selection.
    QCOMPARE(m_ws->selectedNames(from).decoded(), selected);
}

void TestCopyFiles::failureEndsTheRun_data()
{
    QTest::addColumn<bool>("leftToRight");
    // When set, the workspace reports the disk status as unreadable, and no write is made to fail.
    QTest::addColumn<bool>("diskFails");
    // The file whose source path the abort message names.
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("copied");
    QTest::addColumn<QStringList>("log");
    const QString L = QStringLiteral("updateDiskStatus(L)");
    const QString R = QStringLiteral("updateDiskStatus(R)");
    const QString tail1 = QStringLiteral("refreshFiles(L)");
    const QString tail2 = QStringLiteral("refreshFiles(R)");
    const QStringList firstTwo{QStringLiteral("1.dat"), QStringLiteral("2.dat")};
    // Two copies each log an L, R pair. Then come the failure's message, written here as "abort",
    // both panes' file refreshes and one more pair.
    QTest::newRow("write fails on the third of five, left to right")
        << true << false << QStringLiteral("3.dat") << firstTwo
        << QStringList{L, R, L, R, QStringLiteral("abort"), tail1, tail2, L, R};
    QTest::newRow("write fails on the third of five, right to left")
        << false << false << QStringLiteral("3.dat") << firstTwo
        << QStringList{L, R, L, R, QStringLiteral("abort"), tail1, tail2, L, R};
    // The first file is copied, but the status update logged as L then fails. R is never updated,
    // and the run stops with 1.dat named in the abort message.
    QTest::newRow("disk status fails after the first copy")
        << true << true << QStringLiteral("1.dat") << QStringList{QStringLiteral("1.dat")}
        << QStringList{L, QStringLiteral("abort"), tail1, tail2, L, R};
}

void TestCopyFiles::failureEndsTheRun()
{
    QFETCH(bool, leftToRight);
    QFETCH(bool, diskFails);
    QFETCH(QString, failing);
    QFETCH(QStringList, copied);
    QFETCH(QStringList, log);

    const PaneSide from = leftToRight ? PaneSide::Left : PaneSide::Right;
    const QString sourceDir = leftToRight ? m_left : m_right;
    const QString targetDir = leftToRight ? m_right : m_left;
    QStringList five;
    // Five files of 1000 to 5000 bytes, all of them selected.
    for (int i = 1; i <= 5; ++i) {
        five << QStringLiteral("%1.dat").arg(i);
        testsupport::makeFile(sourceDir, five.last(), qint64(1000) * i);
    }
    showPanes(from, sourceDir, targetDir, five);
    // Whether the fake's disk status can be read decides which failure the row exercises.
    m_ws->diskReadable = !diskFails;
    if (!diskFails) {
        // The third copy fails for real once its target exists: no space left.
        platform::TestSeam::setCopyFaultHook(
            [](const QByteArray &, const QByteArray &to, qint64 done) {
                // The hook gets the source path, the target path and a progress count, and returns
                // an errno, or 0 for no fault. Here only 3.dat at a count of 0 gets ENOSPC.
                return to.endsWith("/3.dat") && done == 0 ? ENOSPC : 0;
            });
    }

    m_ws->clearActions();
    fileops::copySelectedFiles(*m_ws, from);
    QStringList got = m_ws->actions();
    const QString failingPath = sourceDir + QLatin1Char('/') + failing;
    // The whole log line of the abort text becomes "abort", so the data rows need no paths.
    got.replaceInStrings(QStringLiteral("message: ") + abortText(failingPath),
                         QStringLiteral("abort"));
    QCOMPARE(got, log);
    // Exactly one message is shown: the abort text, with its style and title.
    QCOMPARE(widgets::TestSeam::shown(),
             (QList<ShownMessage>{{abortText(failingPath), 48, QStringLiteral("エラー")}}));
    // Only the files copied before the failure are in the target; nothing of the failing file
    // remains.
    QCOMPARE(entries(targetDir), copied);
    for (const QString &name : copied)
        QCOMPARE(readAll(targetDir + QLatin1Char('/') + name),
                 readAll(sourceDir + QLatin1Char('/') + name));
}

// Cancel in the progress window of a large file ends the run like a failure, with its
// own message, and leaves no part of that file.
void TestCopyFiles::cancelInProgressWindow()
{
    testsupport::makeFile(m_left, QStringLiteral("a.txt"), 100);
    // Three chunks, so the copy of big.iso reaches a point where one chunk is done and more are to
    // come.
    testsupport::makeFile(m_left, QStringLiteral("big.iso"), 3 * platform::CopyChunkSize);
    testsupport::makeFile(m_left, QStringLiteral("c.txt"), 100);
    showPanes(PaneSide::Left, m_left, m_right,
              {QStringLiteral("a.txt"), QStringLiteral("big.iso"), QStringLiteral("c.txt")});
    std::atomic<bool> release{false};
    // The hook holds any copy whose count equals one chunk, sleeping in 5 ms steps until release
    // is set or 4000 steps (20 seconds) pass.
    platform::TestSeam::setCopyFaultHook([&](const QByteArray &, const QByteArray &, qint64 done) {
        for (int i = 0; done == platform::CopyChunkSize && !release.load() && i < 4000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    });
    QWidget *owner = nullptr;
    QString name;
    // The first callback reads the progress window: the window's parent and the text of the
    // lblCurrent label. The second sets release, so the held hook returns.
    const testsupport::ProgressCanceller canceller(
        [&](QWidget *w) {
            owner = w->parentWidget();
            name = w->findChild<QLabel *>(QStringLiteral("lblCurrent"))->text();
            return true;
        },
        [&] { release.store(true); });

    m_ws->clearActions();
    fileops::copySelectedFiles(*m_ws, PaneSide::Left);
    // Set again after the run, whether or not the canceller ran, so the hook holds nothing from
    // here on.
    release.store(true);
    const QString text = QStringLiteral("コピーを中止しました。") + m_left +
                         QStringLiteral("/big.iso以降のファイルはコピーされていません");
    const QString L = QStringLiteral("updateDiskStatus(L)");
    const QString R = QStringLiteral("updateDiskStatus(R)");
    // a.txt is copied with its L, R pair; then come the cancel message, both refreshes and a final
    // pair.
    QCOMPARE(m_ws->actions(), (QStringList{L, R, QStringLiteral("message: ") + text,
                                           QStringLiteral("refreshFiles(L)"),
                                           QStringLiteral("refreshFiles(R)"), L, R}));
    // The cancel message has its own style and title, unlike the error messages in the other
    // tests.
    QCOMPARE(widgets::TestSeam::shown(),
             (QList<ShownMessage>{{text, 64, QStringLiteral("ファイルコピー")}}));
    // The progress window is parented to the workspace's owner window.
    QCOMPARE(owner, m_ws->ownerWindow());
    QCOMPARE(name, QStringLiteral("big.iso"));
    // Only a.txt is in the target: no part of big.iso is left, and c.txt is not tried.
    QCOMPARE(entries(m_right), QStringList{QStringLiteral("a.txt")});
}

// A failed copy says what failed and why; only a full disk is told as one. Either way
// the run ends there.
void TestCopyFiles::failureIsToldAsItWas_data()
{
    QTest::addColumn<QString>("fault"); // "removed", "fifo", or "errno" through the hook
    // The errno the hook returns; it is unused for the other faults.
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("atOpen");     // the hook fails the opening of the source
    QTest::addColumn<QString>("subject"); // whose path is told: "source", "target", "full"
    // The expected reason after the path: from platform::errorText for most rows, a fixed text for
    // the FIFO row, and empty for the full-disk rows, whose text has no reason.
    QTest::addColumn<QString>("reason");
    // Removal and the FIFO are made for real on disk, after the panes are listed; the reason given
    // for a removed source is the text for ENOENT.
    QTest::newRow("source removed after listing")
        << QStringLiteral("removed") << 0 << false << QStringLiteral("source")
        << platform::errorText(ENOENT);
    QTest::newRow("source replaced by a FIFO")
        << QStringLiteral("fifo") << 0 << false << QStringLiteral("source")
        << QStringLiteral("通常のファイルではありません");
    QTest::newRow("unreadable source") << QStringLiteral("errno") << int(EACCES) << true
                                       << QStringLiteral("source") << platform::errorText(EACCES);
    QTest::newRow("read-only target") << QStringLiteral("errno") << int(EROFS) << false
                                      << QStringLiteral("target") << platform::errorText(EROFS);
    QTest::newRow("unwritable target") << QStringLiteral("errno") << int(EACCES) << false
                                       << QStringLiteral("target") << platform::errorText(EACCES);
    // ENOSPC, EDQUOT and EFBIG are all reported with the full-disk abort text rather than a
    // reason.
    QTest::newRow("full disk") << QStringLiteral("errno") << int(ENOSPC) << false
                               << QStringLiteral("full") << QString();
    QTest::newRow("quota") << QStringLiteral("errno") << int(EDQUOT) << false
                           << QStringLiteral("full") << QString();
    QTest::newRow("file too large")
        << QStringLiteral("errno") << int(EFBIG) << false << QStringLiteral("full") << QString();
}

void TestCopyFiles::failureIsToldAsItWas()
{
    QFETCH(QString, fault);
    QFETCH(int, error);
    QFETCH(bool, atOpen);
    QFETCH(QString, subject);
    QFETCH(QString, reason);

    const QStringList three{QStringLiteral("1.dat"), QStringLiteral("2.dat"),
                            QStringLiteral("3.dat")};
    for (const QString &name : three)
        testsupport::makeFile(m_left, name, 100);
    // The panes are shown before 2.dat is changed, so the selection still lists it.
    showPanes(PaneSide::Left, m_left, m_right, three);
    const QString source = m_left + QStringLiteral("/2.dat");
    const QString target = m_right + QStringLiteral("/2.dat");
    // For "removed" and "fifo" the source file is deleted; "fifo" then puts a FIFO at the same
    // path.
    if (fault != QLatin1String("errno"))
        QVERIFY(QFile::remove(source));
    if (fault == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0644), 0);
    if (fault == QLatin1String("errno"))
        platform::TestSeam::setCopyFaultHook(
            [=](const QByteArray &from, const QByteArray &, qint64 done) {
                return from.endsWith("/2.dat") && (done < 0) == atOpen ? error : 0;
            });

    m_ws->clearActions();
    fileops::copySelectedFiles(*m_ws, PaneSide::Left);
    // A full-disk fault gives the abort text under the error title. Any other failure gives the
    // source or target path, a fixed separator and the reason, under its own title.
    const ShownMessage told =
        subject == QLatin1String("full")
            ? ShownMessage{abortText(source), 48, QStringLiteral("エラー")}
            : ShownMessage{(subject == QLatin1String("source") ? source : target) +
                               QStringLiteral("\nファイルをコピーできませんでした：") + reason,
                           48, QStringLiteral("ファイルコピーエラー")};
    const QString L = QStringLiteral("updateDiskStatus(L)");
    const QString R = QStringLiteral("updateDiskStatus(R)");
    // 1.dat logs its L, R pair; the failure then ends the run with its message, both refreshes and
    // a final pair.
    QCOMPARE(m_ws->actions(), (QStringList{L, R, QStringLiteral("message: ") + told.text,
                                           QStringLiteral("refreshFiles(L)"),
                                           QStringLiteral("refreshFiles(R)"), L, R}));
    QCOMPARE(widgets::TestSeam::shown(), QList<ShownMessage>{told});
    // The first file is copied, nothing of the second is left, the third is not tried.
    QCOMPARE(entries(m_right), QStringList{QStringLiteral("1.dat")});
    QCOMPARE(readAll(m_right + QStringLiteral("/1.dat")),
             readAll(m_left + QStringLiteral("/1.dat")));
}

// A run of many small files goes on behind the progress window, which counts the files;
// its Cancel ends the run before the next file with the cancel message.
void TestCopyFiles::longRunShowsProgressAndCancels()
{
    QStringList names;
    for (int i = 1; i <= 300; ++i) {
        // Zero-padded to three digits, as in 007.dat, so name order is numeric order and the first
        // 49 names match the target's sorted listing. File i is i bytes long.
        names << QStringLiteral("%1.dat").arg(i, 3, 10, QLatin1Char('0'));
        testsupport::makeFile(m_left, names.last(), i);
    }
    showPanes(PaneSide::Left, m_left, m_right, names);
    // The 50th file holds the run until the test has looked at the window.
    std::atomic<bool> release{false};
    // Holds every call for 050.dat until release is set or 20 seconds pass, so the window is seen
    // with 49 files done.
    platform::TestSeam::setCopyFaultHook([&](const QByteArray &from, const QByteArray &, qint64) {
        for (int i = 0; from.endsWith("/050.dat") && !release.load() && i < 4000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    });
    QString current;
    QString files;
    const testsupport::ProgressCanceller canceller(
        [&](QWidget *w) {
            current = w->findChild<QLabel *>(QStringLiteral("lblCurrent"))->text();
            files = w->findChild<QLabel *>(QStringLiteral("lblFiles"))->text();
            return true;
        },
        [&] { release.store(true); });

    m_ws->clearActions();
    fileops::copySelectedFiles(*m_ws, PaneSide::Left);
    release.store(true);
    QCOMPARE(current, QStringLiteral("050.dat"));
    // The file count shows the 49 finished files out of 300.
    QCOMPARE(files, QStringLiteral("ファイル数: 49 / 300"));
    const QString text = QStringLiteral("コピーを中止しました。") + m_left +
                         QStringLiteral("/050.dat以降のファイルはコピーされていません");
    QStringList log;
    // One L, R pair per finished file, then the cancel message, both refreshes and a final pair.
    for (int i = 0; i < 49; ++i)
        log << QStringLiteral("updateDiskStatus(L)") << QStringLiteral("updateDiskStatus(R)");
    log << QStringLiteral("message: ") + text << QStringLiteral("refreshFiles(L)")
        << QStringLiteral("refreshFiles(R)") << QStringLiteral("updateDiskStatus(L)")
        << QStringLiteral("updateDiskStatus(R)");
    QCOMPARE(m_ws->actions(), log);
    QCOMPARE(widgets::TestSeam::shown(),
             (QList<ShownMessage>{{text, 64, QStringLiteral("ファイルコピー")}}));
    // The target holds exactly the first 49 files, each equal to its source.
    QCOMPARE(entries(m_right), names.mid(0, 49));
    for (const QString &name : names.mid(0, 49))
        QCOMPARE(readAll(m_right + QLatin1Char('/') + name),
                 readAll(m_left + QLatin1Char('/') + name));
}

QTEST_MAIN(TestCopyFiles)
#include "tst_copyfiles.moc"
