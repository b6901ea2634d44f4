/*
 * Tests copying and moving a folder tree with fileops::copyOrMoveTree, each test in a temporary
 * folder made fresh by init. init builds src/tree with makeTree and an empty dst, then starts
 * recording message boxes. Each test queues its answers to questions, runs the copy, and compares
 * the recorded messages and treeSnapshot listings of source and target. platform::TestSeam's copy
 * fault hook is called with the source, the target and the bytes done so far. It lets a test
 * inject an errno failure, stall a copy or swap a source entry at a chosen point. cleanup removes
 * the tree, stops recording and clears the hook.
 */
#include "core/platform/filecopy.h"
#include "core/platform/fs.h"
#include "core/platform/namecodec.h"
#include "core/platform/testseam.h"
#include "gui/fileops/treecopywindow.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/checks.h"
#include "support/fixture.h"
#include "support/progresswindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using widgets::ShownMessage;

namespace {

// The title every message box of the tree copy is expected to carry, and the title the progress
// window is checked for.
const QString Title = QStringLiteral("ファイルのコピー");
// The mode run uses when a test names none.
constexpr files::TreeCopyMode Copy = files::TreeCopyMode::Copy;
// A file name whose bytes are not valid UTF-8. Copies, reads and removal must handle it as bytes.
const QByteArray NonUtf8Name("caf\xe9.txt");

// Paths are kept as bytes for the system calls. They are turned into a QString only where
// copyOrMoveTree and the expected message texts need one.
QByteArray enc(const QString &path)
{
    return platform::encodeName(path);
}

QString dec(const QByteArray &path)
{
    return platform::decodeName(path);
}

// Byte i is (i * 13 + seed) mod 256, so seed 1 gives 1, 14, 27, and so on. Each seed gives its own
// content, so a file copied to the wrong name or cut short fails a content compare.
QByteArray pattern(qint64 size, int seed)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 13 + seed) & 0xff);
    return data;
}

// The file is opened with 0600 and only then set to mode with fchmod. Files of mode 0 or 0444 can
// therefore still be written, and the final bits do not depend on the umask.
void writeFile(const QByteArray &path, const QByteArray &data, mode_t mode = 0644)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, data.constData(), static_cast<size_t>(data.size())) != data.size())
        qFatal("cannot write %s", path.constData());
    ::fchmod(fd, mode);
    ::close(fd);
}

// Reads by raw descriptor so that non-UTF-8 names work. On a failed open it returns
// "<unreadable>", which no expected content equals, so a missing file fails the compare.
QByteArray readAll(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return "<unreadable>";
    QByteArray data;
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        data.append(buffer, n);
    ::close(fd);
    return data;
}

// QTemporaryDir cannot remove names that are not UTF-8; this can.
void removeTree(const QByteArray &root)
{
    ::nftw(
        root.constData(),
        [](const char *p, const struct stat *, int, struct FTW *) {
            ::remove(p);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

// t[0] is the access time and t[1] the modification time, which carries a nanosecond part.
// AT_SYMLINK_NOFOLLOW sets a link's own times; without it the dangling link would fail and stop
// the run with qFatal.
void setTime(const QByteArray &path, qint64 sec)
{
    const struct timespec t[2] = {{sec, 0}, {sec, 987654321}};
    if (::utimensat(AT_FDCWD, path.constData(), t, AT_SYMLINK_NOFOLLOW) != 0)
        qFatal("cannot set the times of %s", path.constData());
}

// lstat, so a symlink counts as existing even when its target does not exist.
bool exists(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// Everything a copy must keep, root first: kinds, permission bits, modification times,
// contents and link targets.
QList<QByteArray> tree(const QByteArray &root)
{
    return testsupport::treeSnapshot(root, testsupport::Snapshot::WithRootAndTimes);
}

// A small tree with what a copy can get wrong: a nested directory, modes, a symlink
// inside the tree and one pointing nowhere, an empty directory, a hidden file and a name
// that is not UTF-8. Times are set last, children before their directory.
void makeTree(const QByteArray &root)
{
    ::mkdir(root.constData(), 0755);
    ::mkdir((root + "/sub").constData(), 0750);
    ::mkdir((root + "/sub/nested").constData(), 0755);
    ::mkdir((root + "/empty").constData(), 0700);
    // The modes differ from file to file (0640, 0755, 0600, 0644, 0444), so a copy that loses
    // permission bits shows up in the snapshot.
    writeFile(root + "/a.txt", pattern(1000, 1), 0640);
    writeFile(root + "/exec.sh", "#!/bin/sh\n", 0755);
    writeFile(root + "/.hidden", "secret", 0600);
    writeFile(root + '/' + NonUtf8Name, pattern(77, 2));
    // The deepest file is 300000 bytes and read-only. The copy must read it in full and still give
    // the target mode 0444.
    writeFile(root + "/sub/nested/deep.bin", pattern(300000, 3), 0444);
    ::symlink("sub/nested/deep.bin", (root + "/link").constData());
    ::symlink("nowhere", (root + "/dangling").constData());
    // Each entry gets 1000 seconds more than the one before it: a.txt 1200001000, exec.sh
    // 1200002000, and so on up to the root at 1200010000. Directories come after their contents,
    // because creating entries inside a directory would change its time again.
    qint64 t = 1200000000;
    for (const char *p : {"/a.txt", "/exec.sh", "/.hidden", "/sub/nested/deep.bin", "/link",
                          "/dangling", "/sub/nested", "/sub", "/empty", ""})
        setTime(root + p, t += 1000);
    // The non-UTF-8 file gets its own time after the loop, and the root is set last of all, to
    // 1300000001.
    setTime(root + '/' + NonUtf8Name, 1300000000);
    setTime(root, 1300000001);
}

} // namespace

// Each slot is run by QtTest with init before it and cleanup after it. A _data slot supplies rows
// for the slot of the same name, which then runs once per row.
class TestTreeCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void copiesTreeIdentically();
    void singleEntries_data();
    void singleEntries();
    void emptySourceReturnsAtOnce();
    void refusals_data();
    void refusals();
    void mergeAnsweredNo();
    void replaceQuestion_data();
    void replaceQuestion();
    void failedReplacementKeepsOldFile();
    void skipsUnreadableAndSpecial();
    void writeErrorStops();
    void move_data();
    void move();
    void cancelFromProgressWindow();
    void keepsHoles();
    void keepsHardLinks();
    void entryReplacedAfterListing_data();
    void entryReplacedAfterListing();

private:
    QByteArray path(const char *relative) const { return m_root + '/' + relative; }
    // Runs the copy with no parent widget, decoding both byte paths at the call.
    void run(const QByteArray &source, const QByteArray &target, files::TreeCopyMode mode = Copy)
    {
        fileops::copyOrMoveTree(nullptr, dec(source), dec(target), mode);
    }

    // Owns the temporary folder; m_root is its path as bytes.
    QScopedPointer<QTemporaryDir> m_tmp;
    QByteArray m_root;
    QByteArray m_src; // the tree: <root>/src/tree
    QByteArray m_dst; // <root>/dst
};

// Every test starts from the same source tree and an empty dst, with message recording on.
void TestTreeCopy::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_root = enc(m_tmp->path());
    ::mkdir(path("src").constData(), 0755);
    ::mkdir(path("dst").constData(), 0755);
    m_src = path("src/tree");
    m_dst = path("dst");
    makeTree(m_src);
    widgets::TestSeam::startRecording();
}

// The tree is removed with nftw because it holds a non-UTF-8 name. The hook is cleared so that a
// fault set by one test does not reach the next.
void TestTreeCopy::cleanup()
{
    removeTree(m_root);
    widgets::TestSeam::stopRecording();
    platform::TestSeam::setCopyFaultHook({});
}

// The listing must have more than 10 lines so an empty or failed snapshot cannot pass. makeTree
// gives 11: the root, three directories, four files, the deep file and two links.
void TestTreeCopy::copiesTreeIdentically()
{
    const QList<QByteArray> before = tree(m_src);
    QVERIFY(before.size() > 10);
    run(m_src, m_dst);
    QCOMPARE(widgets::TestSeam::shown(), QList<ShownMessage>());
    QCOMPARE(tree(m_dst + "/tree"), before);
    QCOMPARE(tree(m_src), before);
    // The non-UTF-8 file's content is also read back by its byte name.
    QCOMPARE(readAll(m_dst + "/tree/" + NonUtf8Name), pattern(77, 2));
}

// A single entry as the source: copied holds the result, original what it must match.
void TestTreeCopy::singleEntries_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("copied");
    QTest::addColumn<QByteArray>("original");
    QTest::newRow("a file") << QByteArray("src/tree/a.txt") << QByteArray("dst/a.txt")
                            << QByteArray("src/tree/a.txt");
    QTest::newRow("a link to a directory, as the directory")
        << QByteArray("src/dirlink") << QByteArray("dst/dirlink") << QByteArray("src/tree");
}

void TestTreeCopy::singleEntries()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, copied);
    QFETCH(QByteArray, original);
    ::symlink("tree", path("src/dirlink").constData());
    run(path(source.constData()), m_dst);
    QCOMPARE(widgets::TestSeam::shown(), QList<ShownMessage>());
    struct stat st;
    QCOMPARE(::lstat(path(copied.constData()).constData(), &st), 0);
    // The copy is a real entry and not a link, so the link was followed and its directory copied.
    QVERIFY(!S_ISLNK(st.st_mode));
    QCOMPARE(tree(path(copied.constData())), tree(path(original.constData())));
}

// An empty source returns in both modes without a message. The dst listing then holds only its
// root line, hence size 1.
void TestTreeCopy::emptySourceReturnsAtOnce()
{
    fileops::copyOrMoveTree(nullptr, QString(), dec(m_dst), Copy);
    fileops::copyOrMoveTree(nullptr, QString(), dec(m_dst), files::TreeCopyMode::Move);
    QCOMPARE(widgets::TestSeam::shown(), QList<ShownMessage>());
    QCOMPARE(tree(m_dst).size(), 1);
}

// inside picks the expected message: the target lies inside the source, or the source's parent is
// the target.
void TestTreeCopy::refusals_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("inside");
    QTest::newRow("target is the source") << QByteArray("src/tree") << true;
    QTest::newRow("target inside the source") << QByteArray("src/tree/sub") << true;
    // dst/into is a link to src/tree/sub/nested, so this target resolves inside the source even
    // though its name does not show it.
    QTest::newRow("target inside the source, named through a link")
        << QByteArray("dst/into") << true;
    // Copying src/tree into src would land on src/tree itself, so it is reported as the same
    // folder.
    QTest::newRow("target is the source's own directory") << QByteArray("src") << false;
}

void TestTreeCopy::refusals()
{
    QFETCH(QByteArray, target);
    QFETCH(bool, inside);
    ::symlink((m_src + "/sub/nested").constData(), path("dst/into").constData());
    const QByteArray targetPath = path(target.constData());
    const QList<QByteArray> before = tree(path("src"));
    run(m_src, targetPath);
    const QString text =
        inside ? QStringLiteral("コピー先のフォルダがコピー元のフォルダの中にあるため、"
                                "コピーできません。\nコピー元: ") +
                     dec(m_src) + QStringLiteral("\nコピー先: ") + dec(targetPath)
               : QStringLiteral("コピー元とコピー先が同じです。\n") + dec(m_src);
    // Exactly one message, with style 48, and the source tree left unchanged.
    QCOMPARE(widgets::TestSeam::shown(), (QList<ShownMessage>{{text, 48, Title}}));
    QCOMPARE(tree(path("src")), before);
}

// An existing dst/tree triggers the merge question. Answering no must leave dst exactly as it was.
void TestTreeCopy::mergeAnsweredNo()
{
    ::mkdir((m_dst + "/tree").constData(), 0755);
    const QList<QByteArray> before = tree(m_dst);
    widgets::TestSeam::queueAnswer(widgets::IdNo);
    run(m_src, m_dst);
    const QString question =
        dec(m_dst + "/tree") + QStringLiteral("\nには同じ名前のフォルダが既にあります。\n"
                                              "このフォルダにコピーしますか？"
                                              "同じ名前のファイルは置き換える前に確認します。");
    QCOMPARE(widgets::TestSeam::shown(), (QList<ShownMessage>{{question, 36, Title}}));
    QCOMPARE(tree(m_dst), before);
}

// Raw answers to the replace question, queued as ints. The merge question is answered with
// widgets::IdYes or widgets::IdNo instead.
enum Answer
{
    Yes = 0,
    All = 1,
    No = 2,
    Cancel = 3
};

// The target already holds a.txt and sub/nested/deep.bin, so answers are used in that order. For
// "yes, then no", a.txt is replaced, deep.bin kept and all other entries copied.
void TestTreeCopy::replaceQuestion_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("firstReplaced");
    QTest::addColumn<bool>("secondReplaced");
    QTest::addColumn<bool>("restCopied");
    QTest::addColumn<bool>("firstReadOnly"); // the first file of the target has mode 0444
    QTest::newRow("yes, then no") << QList<int>{Yes, No} << 2 << true << false << true << false;
    QTest::newRow("yes to all asks once") << QList<int>{All} << 1 << true << true << true << false;
    QTest::newRow("no, then yes") << QList<int>{No, Yes} << 2 << false << true << true << false;
    QTest::newRow("cancel stops everything after it")
        << QList<int>{Cancel} << 1 << false << false << false << false;
    QTest::newRow("a read-only file is said to be so, and replaced on yes")
        << QList<int>{Yes, No} << 2 << true << false << true << true;
}

void TestTreeCopy::replaceQuestion()
{
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);
    QFETCH(bool, firstReplaced);
    QFETCH(bool, secondReplaced);
    QFETCH(bool, restCopied);
    QFETCH(bool, firstReadOnly);
    // mine.txt exists only in the target and must survive the merge.
    const QByteArray dest = m_dst + "/tree";
    ::mkdir(dest.constData(), 0755);
    ::mkdir((dest + "/sub").constData(), 0755);
    ::mkdir((dest + "/sub/nested").constData(), 0755);
    writeFile(dest + "/a.txt", "old a", firstReadOnly ? 0444 : 0644);
    writeFile(dest + "/sub/nested/deep.bin", "old deep");
    writeFile(dest + "/mine.txt", "mine");
    // The old inode is kept so a replacement can be told apart from a rewrite in place.
    struct stat oldA;
    ::stat((dest + "/a.txt").constData(), &oldA);

    // The first queued answer goes to the merge question, then one answer per replace question.
    widgets::TestSeam::queueAnswer(widgets::IdYes); // merge
    for (int a : answers)
        widgets::TestSeam::queueAnswer(a);
    run(m_src, m_dst);

    const auto replaceText = [](const QByteArray &p, bool readOnly = false) {
        return dec(p) + QStringLiteral("\nには同じ名前のファイルが既にあります。\n") +
               (readOnly ? QStringLiteral("このファイルは読み取り専用です。\n") : QString()) +
               QStringLiteral("置き換えますか？");
    };
    const QList<ShownMessage> shown = widgets::TestSeam::shown();
    // One merge question (style 36) plus the replace questions, each with style -1. The read-only
    // row adds its own line to the first question.
    QCOMPARE(shown.size(), 1 + questions);
    QCOMPARE(shown.at(0).style, 36);
    QCOMPARE(shown.at(1), (ShownMessage{replaceText(dest + "/a.txt", firstReadOnly), -1, Title}));
    if (questions > 1)
        QCOMPARE(shown.at(2),
                 (ShownMessage{replaceText(dest + "/sub/nested/deep.bin"), -1, Title}));

    QCOMPARE(readAll(dest + "/a.txt"), firstReplaced ? pattern(1000, 1) : QByteArray("old a"));
    QCOMPARE(readAll(dest + "/sub/nested/deep.bin"),
             secondReplaced ? pattern(300000, 3) : QByteArray("old deep"));
    QCOMPARE(readAll(dest + "/mine.txt"), QByteArray("mine"));
    QCOMPARE(exists(dest + "/exec.sh"), restCopied);
    QCOMPARE(exists(dest + "/empty"), restCopied);
    // A replaced file takes the source's mode 0640, even where the old file had 0444.
    if (firstReplaced) {
        struct stat newA;
        ::stat((dest + "/a.txt").constData(), &newA);
        QVERIFY(newA.st_ino != oldA.st_ino); // a new file renamed over, not written into
        QCOMPARE(newA.st_mode & 07777, mode_t(0640));
    }
    // No temporary name is left behind.
    for (const QByteArray &line : tree(dest))
        QVERIFY2(!line.contains(".~copy-"), line.constData());
}

// The hook fails every write, at any offset, to a ".~copy-" name, so replacing a.txt fails and the
// old content must remain. Three messages follow: merge, replace and the error.
void TestTreeCopy::failedReplacementKeepsOldFile()
{
    const QByteArray dest = m_dst + "/tree";
    ::mkdir(dest.constData(), 0755);
    writeFile(dest + "/a.txt", "old a");
    platform::TestSeam::setCopyFaultHook([](const QByteArray &, const QByteArray &to, qint64 done) {
        return to.contains(".~copy-") && done >= 0 ? ENOSPC : 0;
    });
    widgets::TestSeam::queueAnswer(widgets::IdYes);
    widgets::TestSeam::queueAnswer(Yes);
    run(m_src, m_dst);
    const QList<ShownMessage> shown = widgets::TestSeam::shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(2),
             (ShownMessage{dec(dest + "/a.txt") + QStringLiteral("\nにコピーできません。\n") +
                               platform::errorText(ENOSPC),
                           48, Title}));
    QCOMPARE(readAll(dest + "/a.txt"), QByteArray("old a"));
    // The failure stopped the copy: nothing after a.txt was written.
    QList<QByteArray> names = tree(dest);
    names.removeFirst();
    // The copy reaches .hidden before a.txt. That .hidden arrived shows new files are not written
    // under the temporary name the hook fails.
    QCOMPARE(names.size(), 2); // .hidden and a.txt
    QVERIFY(names.at(0).startsWith(".hidden "));
    QVERIFY(names.at(1).startsWith("a.txt "));
}

// Unreadable entries need a user the permissions apply to: as root the copy runs with
// the effective user "nobody" for its duration.
void TestTreeCopy::skipsUnreadableAndSpecial()
{
    // Holds a fifo, a directory with no permissions and a mode-0 file, with readable files before
    // and after them.
    const QByteArray src = path("src/mixed");
    ::mkdir(src.constData(), 0755);
    QCOMPARE(::mkfifo((src + "/fifo").constData(), 0644), 0);
    ::mkdir((src + "/locked").constData(), 0755);
    writeFile(src + "/locked/x.txt", "x");
    ::chmod((src + "/locked").constData(), 0);
    writeFile(src + "/readable.txt", "readable");
    writeFile(src + "/secret.txt", "secret", 0);
    writeFile(src + "/z.txt", "z");
    ::chmod(m_root.constData(), 0755);
    ::chmod(m_dst.constData(), 0777);

    // The effective user is restored right after the run, before any check can fail and leave it
    // changed.
    const bool root = ::geteuid() == 0;
    if (root)
        QCOMPARE(::seteuid(65534), 0);
    run(src, m_dst);
    if (root)
        QCOMPARE(::seteuid(0), 0);

    const QString reason = platform::errorText(EACCES);
    // The messages come in name order (fifo, locked, secret.txt). readable.txt and z.txt are still
    // copied around them.
    const QList<ShownMessage> expected{
        {dec(src + "/fifo") +
             QStringLiteral(
                 "\nは特殊なファイル（FIFO、ソケット、デバイス）のため、スキップします。"),
         48, Title},
        {dec(src + "/locked") + QStringLiteral("\nを読み込めないため、スキップします。\n") + reason,
         48, Title},
        {dec(src + "/secret.txt") + QStringLiteral("\nを読み込めないため、スキップします。\n") +
             reason,
         48, Title},
    };
    QCOMPARE(widgets::TestSeam::shown(), expected);
    QCOMPARE(readAll(m_dst + "/mixed/readable.txt"), QByteArray("readable"));
    QCOMPARE(readAll(m_dst + "/mixed/z.txt"), QByteArray("z"));
    QVERIFY(!exists(m_dst + "/mixed/fifo"));
    QVERIFY(!exists(m_dst + "/mixed/locked"));
    QVERIFY(!exists(m_dst + "/mixed/secret.txt"));
    ::chmod((src + "/locked").constData(), 0755); // so that the fixture can go
}

// The hook fails exec.sh at its first write. Entries that sort before it (a.txt, dangling, empty)
// are copied; link and sub, after it, are not.
void TestTreeCopy::writeErrorStops()
{
    platform::TestSeam::setCopyFaultHook([](const QByteArray &, const QByteArray &to, qint64 done) {
        return to.endsWith("/exec.sh") && done == 0 ? ENOSPC : 0;
    });
    run(m_src, m_dst);
    QCOMPARE(widgets::TestSeam::shown(),
             (QList<ShownMessage>{{dec(m_dst + "/tree/exec.sh") +
                                       QStringLiteral("\nにコピーできません。\n") +
                                       platform::errorText(ENOSPC),
                                   48, Title}}));
    QVERIFY(exists(m_dst + "/tree/a.txt"));
    QVERIFY(exists(m_dst + "/tree/empty"));
    // No partial exec.sh is left after the failure.
    QVERIFY(!exists(m_dst + "/tree/exec.sh"));
    QVERIFY(!exists(m_dst + "/tree/link"));
    QVERIFY(!exists(m_dst + "/tree/sub"));
    // The directory made before the stop still gets the source's bits and time.
    QCOMPARE(tree(m_dst + "/tree").first(), tree(m_src).first());
}

// keepOne adds a conflicting deep.bin in the target and answers no to replacing it.
void TestTreeCopy::move_data()
{
    QTest::addColumn<bool>("otherFileSystem");
    QTest::addColumn<bool>("keepOne");
    QTest::newRow("within one file system") << false << false;
    QTest::newRow("onto another file system") << true << false;
    QTest::newRow("onto another file system, one replacement refused") << true << true;
}

void TestTreeCopy::move()
{
    QFETCH(bool, otherFileSystem);
    QFETCH(bool, keepOne);
    // /dev/shm usually sits on a different file system. The test is skipped unless the device
    // numbers really differ.
    QTemporaryDir shm(QStringLiteral("/dev/shm/tst_treecopy-XXXXXX"));
    // Removes the folder even on skip or failure, and handles names that are not UTF-8.
    const auto clearShm = qScopeGuard([&] { removeTree(enc(shm.path())); });
    QByteArray target = m_dst;
    if (otherFileSystem) {
        struct stat a, b;
        if (!shm.isValid() || ::stat(enc(shm.path()).constData(), &a) != 0 ||
            ::stat(m_dst.constData(), &b) != 0 || a.st_dev == b.st_dev)
            QSKIP("no second file system to move onto");
        target = enc(shm.path());
    }
    if (keepOne) {
        ::mkdir((target + "/tree").constData(), 0755);
        ::mkdir((target + "/tree/sub").constData(), 0755);
        ::mkdir((target + "/tree/sub/nested").constData(), 0755);
        writeFile(target + "/tree/sub/nested/deep.bin", "theirs");
        // Yes to merging, then no to replacing deep.bin.
        widgets::TestSeam::queueAnswer(widgets::IdYes);
        widgets::TestSeam::queueAnswer(No);
    }
    struct stat before;
    ::stat(m_src.constData(), &before);
    QList<QByteArray> expected = tree(m_src);
    run(m_src, target, files::TreeCopyMode::Move);

    if (!keepOne) {
        QCOMPARE(widgets::TestSeam::shown(), QList<ShownMessage>());
        QCOMPARE(tree(target + "/tree"), expected);
        QVERIFY(!exists(m_src));
        struct stat after;
        ::stat((target + "/tree").constData(), &after);
        // Within one file system the tree is renamed, so the inode stays the same. Across file
        // systems it is copied, so the inode changes.
        QCOMPARE(after.st_ino == before.st_ino, !otherFileSystem); // renamed, not copied
        return;
    }
    // Two messages: the merge question and the one replace question.
    QCOMPARE(widgets::TestSeam::shown().size(), 2);
    QCOMPARE(readAll(target + "/tree/sub/nested/deep.bin"), QByteArray("theirs"));
    QCOMPARE(readAll(m_src + "/sub/nested/deep.bin"), pattern(300000, 3));
    // What was moved left the source; what was refused stays there with its directories.
    QList<QByteArray> left = tree(m_src);
    left.removeFirst();
    QCOMPARE(left.size(), 3);
    QVERIFY(left.at(0).startsWith("sub dir"));
    QVERIFY(left.at(1).startsWith("sub/nested dir"));
    QVERIFY(left.at(2).startsWith("sub/nested/deep.bin file"));
    QCOMPARE(readAll(target + "/tree/a.txt"), pattern(1000, 1));
    QVERIFY(exists(target + "/tree/empty"));
}

// The window of a long tree copy appears after a moment, keeps painting with the name,
// the count of files and the bytes, and its Cancel stops the copy, leaving no part-file.
void TestTreeCopy::cancelFromProgressWindow()
{
    // big.bin is three chunks long, so its copy reaches done == CopyChunkSize.
    const QByteArray src = path("src/media");
    ::mkdir(src.constData(), 0755);
    writeFile(src + "/a.bin", pattern(1000, 4));
    writeFile(src + "/big.bin", pattern(3 * platform::CopyChunkSize, 5));
    writeFile(src + "/z.bin", pattern(10, 6));
    // Set from the canceller and read in the hook, hence atomic.
    std::atomic<bool> release{false};
    // Holds a file's copy once exactly one chunk is done, waiting in 5 ms steps up to 4000 times
    // (20 s) or until release. The progress window can then be found showing big.bin.
    platform::TestSeam::setCopyFaultHook([&](const QByteArray &, const QByteArray &, qint64 done) {
        for (int i = 0; done == platform::CopyChunkSize && !release.load() && i < 4000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    });

    QString title, name, files;
    // The first function checks the progress window and accepts it once the current name ends in
    // big.bin, saving its texts. The second releases the stalled hook.
    const testsupport::ProgressCanceller canceller(
        [&](QWidget *w) {
            auto *current = w->findChild<QLabel *>(QStringLiteral("lblCurrent"));
            if (!current->text().endsWith(QLatin1String("big.bin")))
                return false;
            title = w->windowTitle();
            name = current->text();
            files = w->findChild<QLabel *>(QStringLiteral("lblFiles"))->text();
            return true;
        },
        [&] { release.store(true); });
    run(src, m_dst);
    release.store(true);

    QCOMPARE(title, Title);
    QCOMPARE(name, QStringLiteral("media/big.bin"));
    // One of three files is done: a.bin is copied and big.bin is in progress.
    QCOMPARE(files, QStringLiteral("ファイル数: 1 / 3"));
    QCOMPARE(widgets::TestSeam::shown(), QList<ShownMessage>());
    QVERIFY(exists(m_dst + "/media/a.bin"));
    // Neither a part-file of big.bin nor z.bin, which comes after it, may exist.
    QVERIFY(!exists(m_dst + "/media/big.bin"));
    QVERIFY(!exists(m_dst + "/media/z.bin"));
}

// A sparse file inside the tree keeps its holes: 256 MiB with 40 KiB of data.
void TestTreeCopy::keepsHoles()
{
    // 256 << 20 is 268435456 bytes.
    const QString source = dec(m_src + "/sparse.img");
    RUN_CHECKS(testsupport::makeSparseFile(source, qint64(256) << 20, false));
    run(m_src, m_dst);
    QCOMPARE(widgets::TestSeam::shown(), QList<ShownMessage>());
    const QString target = dec(m_dst + "/tree/sparse.img");
    struct stat from, to;
    QCOMPARE(::stat(enc(source).constData(), &from), 0);
    QCOMPARE(::stat(enc(target).constData(), &to), 0);
    QCOMPARE(to.st_size, from.st_size);
    // st_blocks counts 512-byte units, so the copy may use at most 64 blocks (32 KiB) more than
    // the source.
    QVERIFY2(to.st_blocks <= from.st_blocks + 64,
             qPrintable(QStringLiteral("%1 blocks for %2").arg(to.st_blocks).arg(from.st_blocks)));
    QCOMPARE(testsupport::firstDifference(target, source), qint64(-1));
}

// Names that share one file in the tree share one file in the copy; a file linked from
// outside the tree is copied as a file of its own.
void TestTreeCopy::keepsHardLinks()
{
    // shared.txt gets two more names inside the tree, so three in all.
    writeFile(m_src + "/shared.txt", "shared");
    QCOMPARE(::link((m_src + "/shared.txt").constData(), (m_src + "/sub/again.txt").constData()),
             0);
    QCOMPARE(::link((m_src + "/shared.txt").constData(), (m_src + "/z.txt").constData()), 0);
    writeFile(m_src + "/outside-linked.txt", "o");
    // outside-linked.txt also has a name outside the tree, src/elsewhere.
    QCOMPARE(::link((m_src + "/outside-linked.txt").constData(), path("src/elsewhere").constData()),
             0);
    run(m_src, m_dst);
    QCOMPARE(widgets::TestSeam::shown(), QList<ShownMessage>());
    const auto statOf = [](const QByteArray &p) {
        struct stat st = {};
        ::lstat(p.constData(), &st);
        return st;
    };
    const struct stat first = statOf(m_dst + "/tree/shared.txt");
    QCOMPARE(readAll(m_dst + "/tree/shared.txt"), QByteArray("shared"));
    // All three names in the copy share one new inode with a link count of 3.
    QCOMPARE(first.st_nlink, nlink_t(3));
    QCOMPARE(statOf(m_dst + "/tree/sub/again.txt").st_ino, first.st_ino);
    QCOMPARE(statOf(m_dst + "/tree/z.txt").st_ino, first.st_ino);
    QVERIFY(first.st_ino != statOf(m_src + "/shared.txt").st_ino);
    // Only one of its two names is in the tree, so the copy is a lone file.
    QCOMPARE(statOf(m_dst + "/tree/outside-linked.txt").st_nlink, nlink_t(1));
    QCOMPARE(readAll(m_dst + "/tree/outside-linked.txt"), QByteArray("o"));
}

// What a.txt turns into after listing, and the text expected after its path.
void TestTreeCopy::entryReplacedAfterListing_data()
{
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QString>("message");
    const QString special =
        QStringLiteral("\nは特殊なファイル（FIFO、ソケット、デバイス）のため、スキップします。");
    QTest::newRow("removed") << QByteArray("none")
                             << QStringLiteral("\nを読み込めないため、スキップします。\n") +
                                    platform::errorText(ENOENT);
    QTest::newRow("a fifo without a writer") << QByteArray("fifo") << special;
    QTest::newRow("a directory") << QByteArray("dir") << special;
    QTest::newRow("a symlink") << QByteArray("symlink") << special;
}

// A file of the tree is replaced from outside after the tree was listed: it is reported
// and passed over, the copy neither hangs nor follows it, and the rest is copied.
void TestTreeCopy::entryReplacedAfterListing()
{
    QFETCH(QByteArray, replacement);
    QFETCH(QString, message);
    const QByteArray victim = m_src + "/a.txt";
    // For a.txt only, before any data is copied (done < 0), the file is removed and maybe
    // replaced. The copy must not block opening a fifo and must not follow the link to exec.sh.
    platform::TestSeam::setCopyFaultHook(
        [&](const QByteArray &from, const QByteArray &, qint64 done) {
            if (done >= 0 || from != victim)
                return 0;
            ::unlink(from.constData());
            if (replacement == "fifo")
                ::mkfifo(from.constData(), 0644);
            else if (replacement == "dir")
                ::mkdir(from.constData(), 0755);
            else if (replacement == "symlink")
                ::symlink("exec.sh", from.constData());
            return 0;
        });
    run(m_src, m_dst);
    QCOMPARE(widgets::TestSeam::shown(), (QList<ShownMessage>{{dec(victim) + message, 48, Title}}));
    // Nothing is written under a.txt's name, whatever replaced it.
    QVERIFY(!exists(m_dst + "/tree/a.txt"));
    QCOMPARE(readAll(m_dst + "/tree/exec.sh"), QByteArray("#!/bin/sh\n"));
    QCOMPARE(readAll(m_dst + "/tree/sub/nested/deep.bin"), pattern(300000, 3));
}

// QTEST_MAIN supplies main and the application object the message boxes and progress window need.
QTEST_MAIN(TestTreeCopy)
#include "tst_treecopy.moc"
