/*
 * Tests platform::copyFile, which copies one regular file and returns a CopyOutcome with an errno.
 * Each test gets fresh src and dst directories. TestSeam switches choose the first copy method,
 * whether the partial copy is an unnamed file or a hidden temporary name, and a fault hook called
 * with the bytes done so far, negative before the source is opened; cleanup() restores all three.
 * The cases check kept content, mode bits and times, refusals that leave both trees unchanged,
 * chunked progress, sparse files, and that a cancelled, failed or killed copy never leaves a
 * partial file under the target name. Forked children carry process-wide limits and signals so the
 * test runner stays unaffected.
 */
#include "core/platform/filecopy.h"
#include "core/platform/fs.h"
#include "core/platform/namecodec.h"
#include "core/platform/testseam.h"
#include "support/checks.h"
#include "support/fixture.h"

#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::CopyOutcome;
using platform::CopyResult;
using Method = platform::TestSeam::CopyMethod;

namespace {

// Converts a path to the byte form that POSIX calls take.
QByteArray enc(const QString &path)
{
    return platform::encodeName(path);
}

// Content that shows a misplaced or repeated chunk, unlike a run of one letter.
QByteArray pattern(qint64 size)
{
    // On its own, (i * 7) & 0xff repeats every 256 bytes. The i / 4093 term shifts later
    // stretches, so a chunk copied to the wrong offset or copied twice differs from the source.
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7 + i / 4093) & 0xff);
    return data;
}

QString writeFile(const QString &path, const QByteArray &data, mode_t mode = 0644)
{
    // Any failed open or short write aborts the whole test run through qFatal. The later fchmod
    // sets the full mode, because open's mode is reduced by the umask and is ignored when the file
    // already exists.
    const int fd = ::open(enc(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0 || ::write(fd, data.constData(), static_cast<size_t>(data.size())) != data.size())
        qFatal("cannot write %s", enc(path).constData());
    ::fchmod(fd, mode);
    ::close(fd);
    return path;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A placeholder instead of empty bytes keeps an unreadable file from comparing equal to an
    // empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void setTimes(const QString &path, qint64 sec, long nsec)
{
    // The access time is set 100 seconds before the modification time, so the two differ.
    // AT_SYMLINK_NOFOLLOW sets the times on a link itself rather than on its target.
    const struct timespec t[2] = {{sec - 100, 0}, {sec, nsec}};
    QCOMPARE(::utimensat(AT_FDCWD, enc(path).constData(), t, AT_SYMLINK_NOFOLLOW), 0);
}

struct stat statOf(const QString &path, bool follow = true)
{
    struct stat st = {};
    // follow chooses stat or lstat. A failed call leaves st_mode 0, which matches no file type, so
    // S_ISREG checks fail.
    if ((follow ? ::stat : ::lstat)(enc(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

bool exists(const QString &path)
{
    struct stat st;
    // Uses lstat, so a dangling symlink still counts as existing.
    return ::lstat(enc(path).constData(), &st) == 0;
}

// The length of the file a copy into dir is writing and has not named yet: an unnamed
// file open in this process, or one under a hidden temporary name; -1 when there is none.
qint64 pendingLength(const QString &dir)
{
    // An open file without a name shows in /proc/self/fd as a link whose text starts with its
    // directory followed by /#. Matching that prefix finds it, and stat through the fd link gives
    // its current size.
    const QByteArray prefix = enc(dir) + "/#";
    QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd :
         fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        char link[4096];
        const QByteArray path = enc(fds.filePath(fd));
        // readlink does not add a terminating zero, so only its n bytes are used.
        const ssize_t n = ::readlink(path.constData(), link, sizeof link);
        if (n > 0 && QByteArray(link, n).startsWith(prefix))
            return statOf(fds.filePath(fd)).st_size;
    }
    // With no such descriptor, a hidden .~torvi- file in the directory is taken to be the partial
    // copy.
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith(QLatin1String(".~torvi-")))
            return statOf(dir + QLatin1Char('/') + name).st_size;
    }
    return -1;
}

} // namespace

class TestFileCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void copy_data();
    void copy();
    void chunksReportProgress();
    void methods_data();
    void methods();
    void keepsHoles_data();
    void keepsHoles();
    void cancelRemovesPartialTarget_data();
    void cancelRemovesPartialTarget();
    void writeFaultRemovesPartialTarget_data();
    void writeFaultRemovesPartialTarget();
    void nameTakenMidwayIsKept_data();
    void nameTakenMidwayIsKept();
    void sourceReplacedBeforeOpen_data();
    void sourceReplacedBeforeOpen();
    void openFaultIsASourceError();
    void killedCopyLeavesNothingOnceListed_data();
    void killedCopyLeavesNothingOnceListed();
    void staleTemporaries_data();
    void staleTemporaries();
    void fileSizeLimitRemovesPartialTarget();

private:
    QScopedPointer<QTemporaryDir> m_tmp;
    QString m_src; // a directory for sources
    QString m_dst; // a directory for targets
};

void TestFileCopy::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_src = testsupport::makeDir(m_tmp->path(), QStringLiteral("src"));
    m_dst = testsupport::makeDir(m_tmp->path(), QStringLiteral("dst"));
}

void TestFileCopy::cleanup()
{
    // Runs after every test function and row and resets these three settings, so a hook or method
    // chosen by one test never reaches the next.
    platform::TestSeam::setCopyFaultHook({});
    platform::TestSeam::setFirstCopyMethod(Method::CopyFileRange);
    platform::TestSeam::setUnnamedTemporary(true);
}

namespace {

// Shared by the _data slots of tests that must pass both with an unnamed partial file and with a
// hidden temporary name.
void temporaryWays()
{
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("file without a name") << true;
    QTest::newRow("hidden temporary name") << false;
}

} // namespace

// Stored as int in the data columns, since this enum is not registered as a meta-type.
enum class Setup
{
    Plain,
    Empty,
    ReadOnly,
    SymlinkSource,
    TargetFile,
    TargetHidden,
    TargetDirectory,
    TargetDanglingLink,
    TargetLinkToFile,
    SameName,
    HardLink,
    SourceMissing,
    SourceFifo,
    SourceDirectory,
    TargetDirMissing,
};

void TestFileCopy::copy_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("error");
    // The errno defaults to 0 for rows whose outcome carries none.
    const auto row = [](const char *name, Setup s, CopyOutcome o, int e = 0) {
        QTest::newRow(name) << int(s) << int(o) << e;
    };
    row("plain file keeps content, bits and times", Setup::Plain, CopyOutcome::Copied);
    row("empty file", Setup::Empty, CopyOutcome::Copied);
    row("read-only source", Setup::ReadOnly, CopyOutcome::Copied);
    row("symlink source copies what it points to", Setup::SymlinkSource, CopyOutcome::Copied);
    row("name held by a file", Setup::TargetFile, CopyOutcome::TargetExists);
    row("name held by a hidden file", Setup::TargetHidden, CopyOutcome::TargetExists);
    row("name held by a directory", Setup::TargetDirectory, CopyOutcome::TargetExists);
    row("name held by a dangling symlink", Setup::TargetDanglingLink, CopyOutcome::TargetExists);
    row("name held by a symlink to a file", Setup::TargetLinkToFile, CopyOutcome::TargetExists);
    row("onto itself", Setup::SameName, CopyOutcome::SameFile);
    row("onto a hard link of itself", Setup::HardLink, CopyOutcome::SameFile);
    row("source missing", Setup::SourceMissing, CopyOutcome::SourceError, ENOENT);
    row("source is a fifo", Setup::SourceFifo, CopyOutcome::NotRegular);
    row("source is a directory", Setup::SourceDirectory, CopyOutcome::NotRegular);
    row("target directory missing", Setup::TargetDirMissing, CopyOutcome::TargetError, ENOENT);
}

void TestFileCopy::copy()
{
    QFETCH(int, setup);
    QFETCH(int, outcome);
    QFETCH(int, error);
    const auto s = Setup(setup);

    QString source = m_src + QStringLiteral("/a.txt");
    QString target = m_dst + QStringLiteral("/a.txt");
    // content always names the original file, even when source is moved to a link or another name,
    // so the final checks compare against it.
    QString content = m_src + QStringLiteral("/a.txt"); // where the expected content lies
    mode_t mode = 0640;
    if (s == Setup::ReadOnly)
        mode = 0444;
    // 70001 bytes leaves a final piece shorter than a block to copy, and mode 0444 in the
    // read-only row must still be readable for the copy.
    writeFile(content, s == Setup::Empty ? QByteArray() : pattern(70001), mode);
    // A nonzero nanosecond part lets the final check show that times are copied to full precision
    // and not rounded to seconds.
    setTimes(content, 1000000000, 123456789);

    switch (s) {
    case Setup::SymlinkSource:
        source = m_src + QStringLiteral("/link");
        // The relative link a.txt resolves inside src. The copy reads through it, and the target
        // must still be a regular file.
        QVERIFY(QFile::link(QStringLiteral("a.txt"), source));
        break;
    case Setup::TargetFile:
        writeFile(target, "old", 0600);
        break;
    case Setup::TargetHidden:
        source = m_src + QStringLiteral("/.h");
        writeFile(source, "new");
        target = m_dst + QStringLiteral("/.h");
        // Both names start with a dot, so a hidden existing target is reported the same as a
        // visible one.
        writeFile(target, "old");
        break;
    case Setup::TargetDirectory:
        testsupport::makeDir(m_dst, QStringLiteral("a.txt"));
        break;
    case Setup::TargetDanglingLink:
        // The link points nowhere, yet its name still blocks the copy, so the check concerns the
        // name and not what it resolves to.
        QVERIFY(QFile::link(m_dst + QStringLiteral("/nowhere"), target));
        break;
    case Setup::TargetLinkToFile:
        writeFile(m_dst + QStringLiteral("/other"), "other");
        QVERIFY(QFile::link(QStringLiteral("other"), target));
        break;
    case Setup::SameName:
        // src/./a.txt is different text for the same file, so SameFile cannot come from comparing
        // the path strings.
        target = m_src + QStringLiteral("/./a.txt");
        break;
    case Setup::HardLink:
        target = m_dst + QStringLiteral("/hard");
        // A hard link is a second name for the same inode; writing onto it would overwrite the
        // source.
        QCOMPARE(::link(enc(source).constData(), enc(target).constData()), 0);
        break;
    case Setup::SourceMissing:
        source = m_src + QStringLiteral("/missing");
        break;
    case Setup::SourceFifo:
        source = m_src + QStringLiteral("/fifo");
        QCOMPARE(::mkfifo(enc(source).constData(), 0644), 0);
        break;
    case Setup::SourceDirectory:
        // The src directory itself serves as the source.
        source = m_src;
        break;
    case Setup::TargetDirMissing:
        // The parent dst/no does not exist, giving TargetError with ENOENT.
        target = m_dst + QStringLiteral("/no/a.txt");
        break;
    default:
        break;
    }

    const QList<QByteArray> srcBefore = testsupport::treeSnapshot(m_src);
    const QList<QByteArray> dstBefore = testsupport::treeSnapshot(m_dst);
    const CopyResult r = platform::copyFile(source, target);
    QCOMPARE(int(r.outcome), outcome);
    QCOMPARE(r.error, error);
    // The source tree must be unchanged in every row, and the target tree too whenever nothing was
    // copied.
    QCOMPARE(testsupport::treeSnapshot(m_src), srcBefore);
    if (r.outcome != CopyOutcome::Copied) {
        QCOMPARE(testsupport::treeSnapshot(m_dst), dstBefore);
        return;
    }
    const struct stat from = statOf(content);
    const struct stat to = statOf(target, false);
    QVERIFY(S_ISREG(to.st_mode));
    QCOMPARE(readAll(target), readAll(content));
    // Only the permission, setuid, setgid and sticky bits are compared; the file type was checked
    // by S_ISREG above.
    QCOMPARE(to.st_mode & 07777, from.st_mode & 07777);
    QCOMPARE(qint64(to.st_mtim.tv_sec), qint64(1000000000));
    QCOMPARE(to.st_mtim.tv_nsec, 123456789L);
    // A different inode shows a real copy rather than a hard link.
    QVERIFY(to.st_ino != from.st_ino);
}

void TestFileCopy::chunksReportProgress()
{
    // Two full chunks plus a remainder make the expected reports 0, one chunk, two chunks, then
    // the full size.
    const qint64 size = 2 * platform::CopyChunkSize + 12345;
    const QString source = writeFile(m_src + QStringLiteral("/big"), pattern(size));
    QList<qint64> seen;
    platform::CopyControl control;
    control.progress = [&](qint64 done, qint64 total) {
        // A -1 marks any report whose total was not the file size, so a wrong total shows up in
        // the list comparison.
        if (total != size)
            seen << -1;
        seen << done;
        return true;
    };
    const CopyResult r = platform::copyFile(source, m_dst + QStringLiteral("/big"), control);
    QVERIFY(r.ok());
    QCOMPARE(seen, (QList<qint64>{0, platform::CopyChunkSize, 2 * platform::CopyChunkSize, size}));
    QCOMPARE(readAll(m_dst + QStringLiteral("/big")), readAll(source));
}

void TestFileCopy::methods_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("otherFileSystem");
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("copy_file_range") << int(Method::CopyFileRange) << false << true;
    QTest::newRow("sendfile") << int(Method::SendFile) << false << true;
    QTest::newRow("read and write") << int(Method::ReadWrite) << false << true;
    QTest::newRow("onto another file system") << int(Method::CopyFileRange) << true << true;
    QTest::newRow("hidden temporary name") << int(Method::CopyFileRange) << false << false;
}

void TestFileCopy::methods()
{
    QFETCH(int, method);
    QFETCH(bool, otherFileSystem);
    QFETCH(bool, unnamed);
    platform::TestSeam::setUnnamedTemporary(unnamed);
    // /dev/shm is usually a separate tmpfs. If it is missing or on the same device as dst, the
    // cross-file-system row is skipped.
    QTemporaryDir shm(QStringLiteral("/dev/shm/tst_filecopy-XXXXXX"));
    QString dst = m_dst;
    if (otherFileSystem) {
        if (!shm.isValid() || statOf(shm.path()).st_dev == statOf(m_dst).st_dev)
            QSKIP("no second file system to copy onto");
        dst = shm.path();
    }
    platform::TestSeam::setFirstCopyMethod(Method(method));
    // One chunk plus a little, so the copy with progress needs two steps.
    const qint64 size = platform::CopyChunkSize + 4097;
    const QString source = writeFile(m_src + QStringLiteral("/f"), pattern(size), 0751);
    platform::CopyControl chunked;
    chunked.progress = [](qint64, qint64) { return true; };
    // The first copy has a progress callback and the second has none; both must give the same
    // bytes and the mode 0751.
    QVERIFY(platform::copyFile(source, dst + QStringLiteral("/chunked"), chunked).ok());
    QVERIFY(platform::copyFile(source, dst + QStringLiteral("/whole")).ok());
    const QByteArray expected = readAll(source);
    QCOMPARE(readAll(dst + QStringLiteral("/chunked")), expected);
    QCOMPARE(readAll(dst + QStringLiteral("/whole")), expected);
    QCOMPARE(statOf(dst + QStringLiteral("/whole")).st_mode & 07777, mode_t(0751));
    // Only the two targets remain, so no hidden temporary name was left in the target directory.
    QCOMPARE(QDir(dst).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("chunked"), QStringLiteral("whole")}));
}

void TestFileCopy::keepsHoles_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("progress");
    QTest::addColumn<bool>("dataAtEnd");
    QTest::newRow("copy_file_range") << int(Method::CopyFileRange) << false << true;
    QTest::newRow("copy_file_range in chunks") << int(Method::CopyFileRange) << true << true;
    QTest::newRow("sendfile") << int(Method::SendFile) << true << false;
    QTest::newRow("read and write") << int(Method::ReadWrite) << true << true;
    QTest::newRow("hole at the end") << int(Method::CopyFileRange) << true << false;
}

// 256 MiB of which 40 KiB are data: the copy has the same bytes and about the same blocks.
void TestFileCopy::keepsHoles()
{
    QFETCH(int, method);
    QFETCH(bool, progress);
    QFETCH(bool, dataAtEnd);
    const QString source = m_src + QStringLiteral("/sparse.img");
    const QString target = m_dst + QStringLiteral("/sparse.img");
    // dataAtEnd chooses whether the file ends in data or in a hole. A trailing hole must still
    // give the full size.
    RUN_CHECKS(testsupport::makeSparseFile(source, qint64(256) << 20, dataAtEnd));
    platform::TestSeam::setFirstCopyMethod(Method(method));
    QList<qint64> seen;
    platform::CopyControl control;
    if (progress)
        control.progress = [&](qint64 done, qint64) {
            seen << done;
            return true;
        };
    QVERIFY(platform::copyFile(source, target, control).ok());
    const struct stat from = statOf(source);
    const struct stat to = statOf(target);
    QCOMPARE(to.st_size, from.st_size);
    // 64 blocks of slack are allowed, since st_blocks counts 512-byte units and a copy may
    // allocate slightly more around the data.
    QVERIFY2(to.st_blocks <= from.st_blocks + 64,
             qPrintable(QStringLiteral("%1 blocks for %2").arg(to.st_blocks).arg(from.st_blocks)));
    QCOMPARE(testsupport::firstDifference(target, source), qint64(-1));
    if (progress)
        QCOMPARE(seen.last(), qint64(256) << 20);
}

void TestFileCopy::cancelRemovesPartialTarget_data()
{
    temporaryWays();
}

// Midway the written part exists, but never under the target name.
void TestFileCopy::cancelRemovesPartialTarget()
{
    QFETCH(bool, unnamed);
    platform::TestSeam::setUnnamedTemporary(unnamed);
    const QString source =
        writeFile(m_src + QStringLiteral("/big"), pattern(3 * platform::CopyChunkSize));
    const QString target = m_dst + QStringLiteral("/big");
    qint64 sizeWhenCancelled = -1;
    bool nameSeen = true;
    platform::CopyControl control;
    // The first report at or past one chunk cancels the copy. At that moment the partial file must
    // hold exactly one chunk and the target name must not exist yet.
    control.progress = [&](qint64 done, qint64) {
        if (done < platform::CopyChunkSize)
            return true;
        sizeWhenCancelled = pendingLength(m_dst);
        nameSeen = exists(target);
        return false;
    };
    const CopyResult r = platform::copyFile(source, target, control);
    QCOMPARE(r.outcome, CopyOutcome::Cancelled);
    QCOMPARE(sizeWhenCancelled, platform::CopyChunkSize);
    QVERIFY(!nameSeen);
    // After cancelling nothing is left behind: no target name, no hidden temporary name, and no
    // open unnamed file.
    QVERIFY(!exists(target));
    QVERIFY(testsupport::treeSnapshot(m_dst).isEmpty());
    QCOMPARE(pendingLength(m_dst), qint64(-1));
    QCOMPARE(statOf(source).st_size, 3 * platform::CopyChunkSize);
}

void TestFileCopy::writeFaultRemovesPartialTarget_data()
{
    temporaryWays();
}

void TestFileCopy::writeFaultRemovesPartialTarget()
{
    QFETCH(bool, unnamed);
    platform::TestSeam::setUnnamedTemporary(unnamed);
    const QString source =
        writeFile(m_src + QStringLiteral("/big"), pattern(2 * platform::CopyChunkSize + 1));
    const QString target = m_dst + QStringLiteral("/big");
    qint64 sizeAtFault = -1;
    // The hook fails the write by returning an errno once a chunk is done. ENOSPC must come back
    // as TargetError with ENOSPC, and the partial file must be gone.
    platform::TestSeam::setCopyFaultHook([&](const QByteArray &, const QByteArray &, qint64 done) {
        if (done < platform::CopyChunkSize)
            return 0;
        sizeAtFault = pendingLength(m_dst);
        return ENOSPC;
    });
    platform::CopyControl control;
    control.progress = [](qint64, qint64) { return true; };
    const CopyResult r = platform::copyFile(source, target, control);
    QCOMPARE(r.outcome, CopyOutcome::TargetError);
    QCOMPARE(r.error, ENOSPC);
    QCOMPARE(sizeAtFault, platform::CopyChunkSize);
    QVERIFY(!exists(target));
    QVERIFY(testsupport::treeSnapshot(m_dst).isEmpty());
    QCOMPARE(pendingLength(m_dst), qint64(-1));
}

void TestFileCopy::nameTakenMidwayIsKept_data()
{
    temporaryWays();
}

// Another program takes the name while the copy runs: its file stays as it is.
void TestFileCopy::nameTakenMidwayIsKept()
{
    QFETCH(bool, unnamed);
    platform::TestSeam::setUnnamedTemporary(unnamed);
    const QString source =
        writeFile(m_src + QStringLiteral("/big"), pattern(2 * platform::CopyChunkSize));
    const QString target = m_dst + QStringLiteral("/big");
    platform::CopyControl control;
    control.progress = [&](qint64 done, qint64) {
        // After the first chunk another writer creates the target name. The copy does not hold
        // that name until it finishes, so it must find it taken, report TargetExists and leave the
        // other file as written.
        if (done == platform::CopyChunkSize)
            writeFile(target, "theirs", 0600);
        return true;
    };
    const CopyResult r = platform::copyFile(source, target, control);
    QCOMPARE(r.outcome, CopyOutcome::TargetExists);
    QCOMPARE(readAll(target), QByteArray("theirs"));
    // A single entry shows the copy's partial file was dropped as well.
    QCOMPARE(QDir(m_dst).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("big")});
}

void TestFileCopy::sourceReplacedBeforeOpen_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("error");
    // The listed file is swapped out after listing and before opening. The fifo row expects
    // NotRegular and no hang, even though opening a fifo for reading blocks until a writer
    // appears.
    QTest::newRow("removed") << QStringLiteral("none") << int(CopyOutcome::SourceError) << ENOENT;
    QTest::newRow("a fifo without a writer")
        << QStringLiteral("fifo") << int(CopyOutcome::NotRegular) << 0;
    QTest::newRow("a directory") << QStringLiteral("dir") << int(CopyOutcome::NotRegular) << 0;
    QTest::newRow("a symlink to a file")
        << QStringLiteral("symlink") << int(CopyOutcome::NotRegular) << ELOOP;
}

// The file listed is replaced from outside just before the copy opens it: the copy
// reports it and neither hangs nor writes anything.
void TestFileCopy::sourceReplacedBeforeOpen()
{
    QFETCH(QString, replacement);
    QFETCH(int, outcome);
    QFETCH(int, error);
    const QString source = writeFile(m_src + QStringLiteral("/a.txt"), "listed");
    writeFile(m_src + QStringLiteral("/other"), "other");
    platform::TestSeam::setCopyFaultHook(
        [&](const QByteArray &from, const QByteArray &, qint64 done) {
            // A negative count marks the call made before the source is opened, and later calls do
            // nothing.
            if (done >= 0)
                return 0;
            ::unlink(from.constData());
            // The old name was just unlinked, so the replacement takes it; for "none" the name
            // stays missing.
            if (replacement == QLatin1String("fifo"))
                ::mkfifo(from.constData(), 0644);
            else if (replacement == QLatin1String("dir"))
                ::mkdir(from.constData(), 0755);
            else if (replacement == QLatin1String("symlink"))
                ::symlink("other", from.constData());
            return 0;
        });
    platform::CopyControl control;
    control.noFollow = true; // as the tree copy asks
    const CopyResult r = platform::copyFile(source, m_dst + QStringLiteral("/a.txt"), control);
    QCOMPARE(int(r.outcome), outcome);
    QCOMPARE(r.error, error);
    QVERIFY(testsupport::treeSnapshot(m_dst).isEmpty());
    QCOMPARE(pendingLength(m_dst), qint64(-1));
}

void TestFileCopy::openFaultIsASourceError()
{
    const QString source = writeFile(m_src + QStringLiteral("/a"), "abc");
    platform::TestSeam::setCopyFaultHook(
        [](const QByteArray &, const QByteArray &, qint64 done) { return done < 0 ? EACCES : 0; });
    const CopyResult r = platform::copyFile(source, m_dst + QStringLiteral("/a"));
    QCOMPARE(r.outcome, CopyOutcome::SourceError);
    QCOMPARE(r.error, EACCES);
    QVERIFY(testsupport::treeSnapshot(m_dst).isEmpty());
}

namespace {

// What a temporary name of this program says of its writer: the first eight hex digits of
// the boot's id, the process and its start (the 22nd field of its stat).
QByteArray bootTag()
{
    // Only the first eight characters of the boot id are used, the width the temporary names
    // carry.
    QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().left(8) : QByteArray();
}

QByteArray startOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = f.readAll();
    // The command name in parentheses may contain spaces, so fields are counted from the last ')'.
    // Splitting what follows on spaces puts field 3 at index 0 and the start time, the 22nd field,
    // at index 19.
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(19);
}

// A process that has ended (and been waited for), so its number names nobody.
qint64 endedProcess()
{
    // The child exits at once and is reaped, so its number names no running process unless the
    // number is reused later.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

QStringList hiddenEntries(const QString &dir)
{
    // System is included so that a fifo or socket left in the folder would also be listed.
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// A copy killed midway on a file system without unnamed files leaves its hidden partial
// file, named for its process; the next listing of the folder (or copy into it) finds the
// writer gone and removes it, and lists nothing of it.
void TestFileCopy::killedCopyLeavesNothingOnceListed_data()
{
    QTest::addColumn<bool>("byCopy"); // else by listing
    QTest::newRow("listing the folder") << false;
    QTest::newRow("copying into the folder") << true;
}

void TestFileCopy::killedCopyLeavesNothingOnceListed()
{
    QFETCH(bool, byCopy);
    const QString source =
        writeFile(m_src + QStringLiteral("/big"), pattern(3 * platform::CopyChunkSize));
    writeFile(m_src + QStringLiteral("/small"), "small");
    writeFile(m_dst + QStringLiteral("/kept.txt"), "kept");
    // The copy runs in a child that is killed with SIGKILL once a chunk is done. No cleanup runs
    // in that process, so its partial file stays.
    const pid_t child = ::fork();
    if (child == 0) {
        // The child is forced onto a hidden temporary name, since an unnamed file leaves nothing
        // to find once the process is gone.
        platform::TestSeam::setUnnamedTemporary(false);
        platform::TestSeam::setCopyFaultHook(
            [](const QByteArray &, const QByteArray &, qint64 done) {
                if (done >= platform::CopyChunkSize)
                    ::raise(SIGKILL);
                return 0;
            });
        platform::CopyControl chunked;
        chunked.progress = [](qint64, qint64) { return true; };
        // Reaching the _exit(1) below means the kill never happened, which the WIFSIGNALED check
        // then catches.
        platform::copyFile(source, m_dst + QStringLiteral("/big"), chunked);
        ::_exit(1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const QStringList left = hiddenEntries(m_dst);
    QCOMPARE(left.size(), 2);
    QVERIFY(left.contains(QStringLiteral("kept.txt")));
    const QString partial = left.filter(QStringLiteral(".~torvi-")).value(0);
    // The partial name must be .~torvi- followed by the boot tag, the child's pid, a start field
    // checked only as digits, and eight hex digits.
    const QRegularExpression whose(QStringLiteral("^\\.~torvi-%1-%2-[0-9]+-[0-9a-f]{8}$")
                                       .arg(QString::fromLatin1(bootTag()))
                                       .arg(child));
    QVERIFY2(whose.match(partial).hasMatch(), qPrintable(partial));
    // The partial file holds exactly the one chunk written before the kill.
    QCOMPARE(statOf(m_dst + QLatin1Char('/') + partial).st_size, platform::CopyChunkSize);

    if (byCopy) {
        // Hidden names are forced again for this copy. Afterwards only kept.txt and small remain,
        // so neither copy's hidden name is left.
        platform::TestSeam::setUnnamedTemporary(false);
        QVERIFY(
            platform::copyFile(m_src + QStringLiteral("/small"), m_dst + QStringLiteral("/small"))
                .ok());
        QStringList now = hiddenEntries(m_dst);
        now.sort();
        QCOMPARE(now, (QStringList{QStringLiteral("kept.txt"), QStringLiteral("small")}));
    } else {
        // listDirectory reports only kept.txt and the disk no longer holds the partial file, so
        // the listing itself removed it.
        platform::DirListing listing;
        QVERIFY(platform::listDirectory(m_dst, &listing));
        QCOMPARE(listing.entries.size(), std::size_t(1));
        QCOMPARE(listing.name(listing.entries.front()), QStringLiteral("kept.txt"));
        QCOMPARE(hiddenEntries(m_dst), QStringList{QStringLiteral("kept.txt")});
    }
}

// Only a temporary name of this program, of this boot, of this user, whose writer has
// ended, is removed when the folder is listed; every other entry stays.
void TestFileCopy::staleTemporaries_data()
{
    QTest::addColumn<QByteArray>("name"); // BOOT, DEAD (an ended process), SELF, START
    QTest::addColumn<bool>("directory");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a copy's, writer ended")
        << QByteArray(".~torvi-BOOT-DEAD-1234-0badcafe") << false << true;
    QTest::newRow("a replacement's, writer ended")
        << QByteArray(".~copy-BOOT-DEAD-1234-0badcafe") << false << true;
    // This process's own number with start field 1 does not match its real start, so the writer is
    // taken as ended and the file removed.
    QTest::newRow("its number taken by a later process")
        << QByteArray(".~torvi-BOOT-SELF-1-0badcafe") << false << true;
    // This process's own number and real start time describe a running writer, so the file is
    // kept.
    QTest::newRow("writer running")
        << QByteArray(".~torvi-BOOT-SELF-START-0badcafe") << false << false;
    QTest::newRow("another boot or machine")
        << QByteArray(".~torvi-00000000-DEAD-1234-0badcafe") << false << false;
    // A name without the owner fields is kept.
    QTest::newRow("the form before owners were named")
        << QByteArray(".~torvi-0badcafe") << false << false;
    // Anything after the eight hex digits means the name is not a temporary name, so the file is
    // kept.
    QTest::newRow("a longer name")
        << QByteArray(".~torvi-BOOT-DEAD-1234-0badcafe.txt") << false << false;
    QTest::newRow("a user's file") << QByteArray("notes.txt") << false << false;
    // Only files are removed; a directory with such a name stays.
    QTest::newRow("a directory so named")
        << QByteArray(".~torvi-BOOT-DEAD-1234-0badcafe") << true << false;
}

void TestFileCopy::staleTemporaries()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, directory);
    QFETCH(bool, removed);
    // The placeholders are filled at run time: BOOT with this boot's tag, DEAD with a reaped
    // child's pid, SELF with this process's pid and START with its start time.
    name.replace("BOOT", bootTag())
        .replace("DEAD", QByteArray::number(endedProcess()))
        .replace("SELF", QByteArray::number(::getpid()))
        .replace("START", startOf(::getpid()));
    const QString path = m_dst + QLatin1Char('/') + platform::decodeName(name);
    if (directory)
        QVERIFY(QDir().mkdir(path));
    else
        writeFile(path, "partial");
    writeFile(m_dst + QStringLiteral("/other.txt"), "other");

    platform::DirListing listing;
    QVERIFY(platform::listDirectory(m_dst, &listing));
    QStringList listed;
    for (const auto &e : listing.entries)
        listed << listing.name(e);
    listed.sort();
    const QStringList expected =
        removed ? QStringList{QStringLiteral("other.txt")}
                : QStringList{platform::decodeName(name), QStringLiteral("other.txt")};
    QCOMPARE(listed, expected);
    QStringList onDisk = hiddenEntries(m_dst);
    onDisk.sort();
    // The disk is compared as well as the listing, so a name that was only left out of the listing
    // but still on disk fails.
    QCOMPARE(onDisk, expected);
}

// The kernel itself refuses to let the target grow past a limit, mid-copy, in a child
// process that carries the limit.
void TestFileCopy::fileSizeLimitRemovesPartialTarget()
{
    const QString source = writeFile(m_src + QStringLiteral("/big"), pattern(3 << 20));
    const QString target = m_dst + QStringLiteral("/big");
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ is ignored above so that writing past RLIMIT_FSIZE fails with EFBIG instead of
        // killing the child. The 1 MiB limit falls inside the 3 MiB source.
        const struct rlimit limit = {1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The exit status carries the errno on TargetError and 200 plus the outcome otherwise, so
        // the parent can tell the cases apart.
        const CopyResult r = platform::copyFile(source, target);
        ::_exit(r.outcome == CopyOutcome::TargetError ? r.error : 200 + int(r.outcome));
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), EFBIG);
    // The target name must be absent after the limit stopped the copy.
    QVERIFY(!exists(target));
}

QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
