/*
 * Drives the platform file-system helpers against a fresh temporary directory for every test row.
 * It covers the no-replace rename in both its kernel and fallback forms, the removal and creation
 * of files and directories, and the checks for bare names and full paths. Each _data function lays
 * out rows that its paired test reads with QFETCH. The helpers under test return 0 on success or
 * an errno value. The tests then inspect the directory with lstat, through the small helpers in
 * the anonymous namespace, to prove what moved and what was left alone.
 */
#include "core/platform/fsops.h"

#include "core/platform/namecodec.h"
#include "support/fixture.h"

#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::makeDir;
using testsupport::makeFile;

namespace {

using RenameFn = std::function<int(const QString &, const QString &)>;

// Kind of directory entry seen at a path, used both to set up a row and to state what must be
// there afterwards; None means lstat found nothing.
enum class Entry
{
    None,
    File,
    Directory
};

// Uses lstat, so a symbolic link reads as File even when it points to a directory, and any lstat
// failure, not only a missing entry, reads as None.
Entry entryAt(const QString &path)
{
    struct stat st;
    // The path goes through encodeName so that names holding raw bytes reach lstat as the same
    // bytes the code under test wrote.
    if (lstat(platform::encodeName(path).constData(), &st) != 0)
        return Entry::None;
    return S_ISDIR(st.st_mode) ? Entry::Directory : Entry::File;
}

qint64 sizeAt(const QString &path)
{
    struct stat st;
    // Returns -1 when lstat fails; for a symlink this is the link's own size, not its target's.
    return lstat(platform::encodeName(path).constData(), &st) == 0 ? st.st_size : -1;
}

// Entry::None creates nothing, which lets a row leave the source or the target name free; size
// applies only to files.
void makeEntry(const QString &dir, const QString &name, Entry kind, qint64 size)
{
    if (kind == Entry::File)
        makeFile(dir, name, size);
    else if (kind == Entry::Directory)
        makeDir(dir, name);
}

} // namespace

// Registering Entry with the meta-type system is what lets it serve as a QTest column type and in
// QFETCH.
Q_DECLARE_METATYPE(Entry)

class TestFsOps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void rename_data();
    void rename();
    void renameKeepsRawName_data();
    void renameKeepsRawName();
    void renameWithSeparatorOnlyADirectory_data();
    void renameWithSeparatorOnlyADirectory();
    void changes_data();
    void changes();
    void bareName_data();
    void bareName();
    void fullPath_data();
    void fullPath();

private:
    // Replaced in init before each row, so the previous temporary directory object is released at
    // that point.
    std::unique_ptr<testsupport::TempDir> m_tmp;
    QString m_dir;
};

// QtTest calls init before every test function and, for data-driven ones, before every row. Each
// row therefore starts in an empty directory, and no entry left by an earlier row can make a name
// appear taken.
void TestFsOps::init()
{
    m_tmp = std::make_unique<testsupport::TempDir>();
    QVERIFY(m_tmp->isValid());
    m_dir = m_tmp->path();
}

// Each case runs through the kernel's no-replace rename and through the fallback.
void TestFsOps::rename_data()
{
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<Entry>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<Entry>("taken"); // what already holds the target name
    // Expected return value: 0 on success, otherwise the errno value the call must report.
    QTest::addColumn<int>("error");

    // Every case is added twice, once per implementation, and the prefix keeps the row names
    // unique.
    for (const bool fallback : {false, true}) {
        const char *way = fallback ? "fallback: " : "kernel: ";
        // Returns the row so that the remaining columns can be streamed onto it after the fallback
        // flag.
        auto row = [&](const char *what) -> QTestData & {
            return QTest::newRow(qPrintable(QLatin1String(way) + QLatin1String(what))) << fallback;
        };
        row("file to a free name") << Entry::File << QStringLiteral("b.txt") << Entry::None << 0;
        row("directory to a free name")
            << Entry::Directory << QStringLiteral("b") << Entry::None << 0;
        row("file onto a plain file")
            << Entry::File << QStringLiteral("b.txt") << Entry::File << EEXIST;
        row("file onto a hidden file")
            << Entry::File << QStringLiteral(".b") << Entry::File << EEXIST;
        row("file onto an empty directory")
            << Entry::File << QStringLiteral("b") << Entry::Directory << EEXIST;
        row("directory onto an empty directory")
            << Entry::Directory << QStringLiteral("b") << Entry::Directory << EEXIST;
        row("directory onto a hidden file")
            << Entry::Directory << QStringLiteral(".b") << Entry::File << EEXIST;
        // Target "a" is the source's own name. taken stays None because the source itself holds
        // the name, and the rename must still refuse with EEXIST.
        row("onto itself") << Entry::File << QStringLiteral("a") << Entry::None << EEXIST;
        row("missing source") << Entry::None << QStringLiteral("b") << Entry::None << ENOENT;
        // The parent directory "none" is never created, so the target's directory is missing.
        row("under a missing directory")
            << Entry::File << QStringLiteral("none/b") << Entry::None << ENOENT;
    }
}

void TestFsOps::rename()
{
    QFETCH(bool, fallback);
    QFETCH(Entry, source);
    QFETCH(QString, target);
    QFETCH(Entry, taken);
    QFETCH(int, error);

    // Source and existing target get different sizes, 3 and 7, so a size check shows which content
    // ended up where.
    makeEntry(m_dir, QStringLiteral("a"), source, 3);
    makeEntry(m_dir, target, taken, 7);
    const QString from = m_dir + QStringLiteral("/a");
    const QString to = m_dir + QLatin1Char('/') + target;
    // Recorded before the call so that a failed rename can be checked to have left the target as
    // found; in the "onto itself" row this is File, the source itself.
    const Entry before = entryAt(to);
    const RenameFn fn = fallback ? platform::renameNoReplaceFallback : platform::renameNoReplace;

    // Both functions share one signature through RenameFn, so the same assertions cover each of
    // them.
    QCOMPARE(fn(from, to), error);
    if (error == 0) {
        QCOMPARE(entryAt(from), Entry::None);
        QCOMPARE(entryAt(to), source);
        if (source == Entry::File)
            QCOMPARE(sizeAt(to), qint64(3));
    } else {
        // Nothing moved and nothing was clobbered.
        QCOMPARE(entryAt(from), source);
        // For "file onto an empty directory", before is Directory and must still be Directory,
        // which shows the file did not replace it.
        QCOMPARE(entryAt(to), before);
        // Size 7 at the target means the existing file was not overwritten by the 3-byte source.
        if (taken == Entry::File)
            QCOMPARE(sizeAt(to), qint64(7));
        if (source == Entry::File)
            QCOMPARE(sizeAt(from), qint64(3));
    }
}

void TestFsOps::renameKeepsRawName_data()
{
    QTest::addColumn<bool>("fallback");
    QTest::newRow("kernel") << false;
    QTest::newRow("fallback") << true;
}

void TestFsOps::renameKeepsRawName()
{
    QFETCH(bool, fallback);
    // The source is created from raw bytes rather than from a QString.
    const QString from = testsupport::makeFileRaw(m_dir, QByteArray("caf\xe9.txt"), 5);
    // The target is built as bytes and then decoded, so the rename reaches the expected name only
    // if the function encodes it back to the same bytes.
    const QString to = platform::decodeName(platform::encodeName(m_dir) + "/\xff\xfe.txt");
    const RenameFn fn = fallback ? platform::renameNoReplaceFallback : platform::renameNoReplace;
    QCOMPARE(fn(from, to), 0);
    struct stat st;
    // Checked with the raw bytes directly, not through any QString, so a lossy encoding fails
    // here; size 5 shows that this is the moved file.
    QCOMPARE(lstat((platform::encodeName(m_dir) + "/\xff\xfe.txt").constData(), &st), 0);
    QCOMPARE(qint64(st.st_size), qint64(5));
    // lstat returns -1 once the old name is gone.
    QCOMPARE(lstat((platform::encodeName(m_dir) + "/caf\xe9.txt").constData(), &st), -1);
}

void TestFsOps::renameWithSeparatorOnlyADirectory_data()
{
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<QString>("source"); // "dir", "file" or "link" (to a directory)
    QTest::addColumn<int>("error");
    for (const bool fallback : {false, true}) {
        const char *way = fallback ? "fallback: " : "kernel: ";
        QTest::addRow("%sdirectory", way) << fallback << QStringLiteral("dir") << 0;
        QTest::addRow("%sfile", way) << fallback << QStringLiteral("file") << ENOTDIR;
        QTest::addRow("%ssymlink to a directory", way)
            << fallback << QStringLiteral("link") << ENOTDIR;
    }
}

// A source path ending in the separator is renamed only when it is a directory itself,
// as the rename-directory dialog relies on.
void TestFsOps::renameWithSeparatorOnlyADirectory()
{
    QFETCH(bool, fallback);
    QFETCH(QString, source);
    QFETCH(int, error);

    const QString from = m_dir + QStringLiteral("/a");
    const QString to = m_dir + QStringLiteral("/b");
    // A real directory is made in every row: the symlink row points at it, and the last check
    // proves it was never moved or removed.
    makeDir(m_dir, QStringLiteral("target"));
    if (source == QLatin1String("dir"))
        makeDir(m_dir, QStringLiteral("a"));
    else if (source == QLatin1String("file"))
        makeFile(m_dir, QStringLiteral("a"), 3);
    else
        QVERIFY(QFile::link(m_dir + QStringLiteral("/target"), from));
    const RenameFn fn = fallback ? platform::renameNoReplaceFallback : platform::renameNoReplace;

    // Only the source gets the trailing separator; the target stays a plain path.
    QCOMPARE(fn(from + QLatin1Char('/'), to), error);
    // The source is gone exactly when the call returned 0, and the target appears exactly then.
    QCOMPARE(entryAt(from) == Entry::None, error == 0);
    QCOMPARE(entryAt(to) == Entry::None, error != 0);
    // Even in the symlink row, the directory the link points to must survive.
    QCOMPARE(entryAt(m_dir + QStringLiteral("/target")), Entry::Directory);
}

void TestFsOps::changes_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("setup"); // "file", "dir", "dir+file" or ""
    QTest::addColumn<int>("error");
    // Kind expected at the path after the call, whether the call succeeded or not.
    QTest::addColumn<Entry>("after");

    QTest::newRow("remove a file") << "removeFile"
                                   << "file" << 0 << Entry::None;
    QTest::newRow("remove a missing file") << "removeFile"
                                           << "" << ENOENT << Entry::None;
    QTest::newRow("remove a directory as a file") << "removeFile"
                                                  << "dir" << EISDIR << Entry::Directory;
    QTest::newRow("make a directory") << "makeDirectory"
                                      << "" << 0 << Entry::Directory;
    QTest::newRow("make over a file") << "makeDirectory"
                                      << "file" << EEXIST << Entry::File;
    QTest::newRow("remove an empty directory") << "removeDirectory"
                                               << "dir" << 0 << Entry::None;
    // A hidden file inside makes the directory non-empty, which shows that dot files count.
    QTest::newRow("remove a directory with a file") << "removeDirectory"
                                                    << "dir+file" << ENOTEMPTY << Entry::Directory;
    QTest::newRow("remove a file as a directory") << "removeDirectory"
                                                  << "file" << ENOTDIR << Entry::File;
}

void TestFsOps::changes()
{
    QFETCH(QString, change);
    QFETCH(QString, setup);
    QFETCH(int, error);
    QFETCH(Entry, after);

    const QString path = m_dir + QStringLiteral("/x");
    if (setup == QLatin1String("file"))
        makeFile(m_dir, QStringLiteral("x"));
    // startsWith covers both "dir" and "dir+file"; it must run before the next step, which creates
    // a file inside this directory.
    if (setup.startsWith(QLatin1String("dir")))
        makeDir(m_dir, QStringLiteral("x"));
    if (setup == QLatin1String("dir+file"))
        makeFile(path, QStringLiteral(".hidden"));

    // Any change other than the first two runs removeDirectory, so the data must use only the
    // three names listed.
    int result = -1;
    if (change == QLatin1String("removeFile"))
        result = platform::removeFile(path);
    else if (change == QLatin1String("makeDirectory"))
        result = platform::makeDirectory(path);
    else
        result = platform::removeDirectory(path);
    QCOMPARE(result, error);
    // State is checked as well as the result, so a call that returns the right code but still
    // alters the entry fails.
    QCOMPARE(entryAt(path), after);
}

void TestFsOps::bareName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "a.txt" << true;
    QTest::newRow("hidden") << ".a" << true;
    // Among all-dot names only "." and ".." are refused; three dots is an ordinary name.
    QTest::newRow("three dots") << "..." << true;
    QTest::newRow("blank") << " " << true;
    QTest::newRow("Japanese") << "新しいフォルダー" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("separator") << "a/b" << false;
    QTest::newRow("leading separator") << "/a" << false;
    // The QChar(0) sits inside the string rather than ending it, so the name has three characters.
    QTest::newRow("null character")
        << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << false;
    // Escaped bytes count as the bytes they stand for.
    QTest::newRow("escaped separator") << QString::fromUcs4(U"..\U0010FEAFout") << false;
    QTest::newRow("escaped null") << QString::fromUcs4(U"new\U0010FE80.txt") << false;
    QTest::newRow("escaped dot dot") << QString::fromUcs4(U"\U0010FEAE\U0010FEAE") << false;
    // An escaped byte that stands for neither a separator nor a null leaves the name valid.
    QTest::newRow("escaped byte that is no separator")
        << QString::fromUcs4(U"caf\U0010FEE9.txt") << true;
}

void TestFsOps::bareName()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(platform::isValidBareName(name), valid);
}

void TestFsOps::fullPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("full");
    QTest::newRow("root") << "/" << true;
    QTest::newRow("absolute") << "/tmp/a" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("relative") << "a/b" << false;
    QTest::newRow("dot relative") << "./a" << false;
    QTest::newRow("null character") << QString(QStringLiteral("/a") + QChar(0)) << false;
    QTest::newRow("escaped null") << QString::fromUcs4(U"/a\U0010FE80") << false;
    // By the same rule as for bare names, the escaped separator here counts as the separator, so
    // this path is full.
    QTest::newRow("escaped separator first") << QString::fromUcs4(U"\U0010FEAFtmp") << true;
}

void TestFsOps::fullPath()
{
    QFETCH(QString, path);
    QFETCH(bool, full);
    QCOMPARE(platform::isFullPath(path), full);
}

// Builds main around a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFsOps)
#include "tst_fsops.moc"
