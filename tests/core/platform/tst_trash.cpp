/*
 * Tests platform::moveToTrash and homeTrashDirectory against the trash layout: files/ holds the
 * moved entry, info/ holds a .trashinfo with the percent-encoded original Path and a DeletionDate,
 * and directorysizes caches folder sizes. init gives each test a fresh temporary root and points
 * XDG_DATA_HOME at root/data, so the home trash is root/data/Trash; cleanup restores the variable
 * and deletes the root. The helpers use raw POSIX calls on byte paths so names that are not UTF-8
 * stay exact. The volume test mounts a separate filesystem through FullDisk to check which trash
 * on that volume is chosen and how it is set up.
 */
#include "core/platform/trash.h"

#include "core/files/trashinfo.h"
#include "support/fulldisk.h"

#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unopenable path returns "<missing>", so the comparison fails with that text and is not
// confused with an empty file. The loop stops at end of file or on a read error.
QByteArray readBytes(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

// O_TRUNC lets a loop reuse one path and replace its earlier contents.
void writeBytes(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}

// lstat is used so that a dangling symlink still counts as present.
bool exists(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// The "Path=" of an info file, decoded.
QByteArray infoPathOf(const QByteArray &info)
{
    for (const QByteArray &line : info.split('\n')) {
        // mid(5) skips "Path="; with no such line the result is empty.
        if (line.startsWith("Path="))
            return files::decodeTrashPath(line.mid(5));
    }
    return {};
}

// A fixed deletion time, so each info file's DeletionDate line can be compared byte for byte.
const QDateTime Deletion(QDate(2026, 12, 13), QTime(21, 4, 5));

} // namespace

class TestTrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void trashesToHomeTrashAndRestores();
    void givesClashingNamesNewNames();
    void dropsStaleDirectorySize();
    void missingEntryIsNoTrash();
    void usesTheVolumesTrash_data();
    void usesTheVolumesTrash();

private:
    // Held by pointer so init and cleanup can make and delete a fresh folder for every test.
    QTemporaryDir *m_dir = nullptr;
    QByteArray m_root;
    QByteArray m_oldDataHome;
};

// The data folder is not created here, so tests that need a home trash rely on moveToTrash to
// create it.
void TestTrash::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_root = QFile::encodeName(m_dir->path());
    m_oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", m_root + "/data");
    QCOMPARE(::mkdir((m_root + "/work").constData(), 0755), 0);
}

void TestTrash::cleanup()
{
    qputenv("XDG_DATA_HOME", m_oldDataHome);
    delete m_dir;
    m_dir = nullptr;
}

// The name holds blanks, a percent sign and a byte that is not UTF-8, and each is percent-encoded
// in the info file, e.g. "my%20file%20100%25%FF.txt". The expected Path uses the canonical form of
// the temporary root, because that root may sit below a symlink. The created trash folder must
// have mode 0700.
void TestTrash::trashesToHomeTrashAndRestores()
{
    const QByteArray name("my file 100%\xff.txt");
    const QByteArray path = m_root + "/work/" + name;
    writeBytes(path, "contents");
    QCOMPARE(platform::homeTrashDirectory(), m_root + "/data/Trash");

    platform::TrashedEntry trashed;
    QCOMPARE(platform::moveToTrash(path, Deletion, &trashed), 0);
    const QByteArray trash = m_root + "/data/Trash";
    QCOMPARE(trashed.place.directory, trash);
    QVERIFY(trashed.place.home);
    QCOMPARE(trashed.name, name);
    QVERIFY(!exists(path));
    QCOMPARE(readBytes(trash + "/files/" + name), QByteArray("contents"));
    const QByteArray info = readBytes(trash + "/info/" + name + ".trashinfo");
    const QByteArray root = QFile::encodeName(QFileInfo(m_dir->path()).canonicalFilePath());
    QCOMPARE(info, "[Trash Info]\nPath=" + files::encodeTrashPath(root + "/work/" + name) +
                       "\nDeletionDate=2026-12-13T21:04:05\n");
    QVERIFY(info.contains("my%20file%20100%25%FF.txt"));
    struct stat st;
    QCOMPARE(::stat(trash.constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);

    // Restored by the info file's path: the original bytes at the original place.
    QCOMPARE(::rename((trash + "/files/" + name).constData(), infoPathOf(info).constData()), 0);
    QCOMPARE(readBytes(path), QByteArray("contents"));
    ::unlink(path.constData()); // a name QTemporaryDir cannot spell
}

// A name counts as taken if either info or files holds it. The first a.txt keeps its name. The
// second skips a.2.txt, whose info file exists, and a.3.txt, whose file exists, and gets a.4.txt.
// Left-over entries stay untouched, and no info file is added for a.3.txt.
void TestTrash::givesClashingNamesNewNames()
{
    const QByteArray trash = m_root + "/data/Trash";
    QCOMPARE(::mkdir((m_root + "/data").constData(), 0700), 0);
    QCOMPARE(::mkdir(trash.constData(), 0700), 0);
    QCOMPARE(::mkdir((trash + "/info").constData(), 0700), 0);
    QCOMPARE(::mkdir((trash + "/files").constData(), 0700), 0);
    // "a.2.txt" is taken by a left-over info file alone, "a.3.txt" by a file alone.
    writeBytes(trash + "/info/a.2.txt.trashinfo", "stale");
    writeBytes(trash + "/files/a.3.txt", "other");

    const QByteArray path = m_root + "/work/a.txt";
    QList<QByteArray> names;
    for (const QByteArray &bytes : {QByteArray("one"), QByteArray("two")}) {
        writeBytes(path, bytes);
        platform::TrashedEntry trashed;
        QCOMPARE(platform::moveToTrash(path, Deletion, &trashed), 0);
        names << trashed.name;
    }
    QCOMPARE(names, QList<QByteArray>({"a.txt", "a.4.txt"}));
    QCOMPARE(readBytes(trash + "/files/a.txt"), QByteArray("one"));
    QCOMPARE(readBytes(trash + "/files/a.4.txt"), QByteArray("two"));
    QCOMPARE(readBytes(trash + "/info/a.2.txt.trashinfo"), QByteArray("stale"));
    QCOMPARE(readBytes(trash + "/files/a.3.txt"), QByteArray("other"));
    QVERIFY(!exists(trash + "/info/a.3.txt.trashinfo"));
    QVERIFY(readBytes(trash + "/info/a.4.txt.trashinfo").contains("/work/a.txt\n"));
}

// directorysizes lines hold a size, a time and the encoded name. Trashing a new "my dir" drops the
// stale line for "my%20dir" and keeps the line for "other". The folder moves with its contents.
void TestTrash::dropsStaleDirectorySize()
{
    const QByteArray trash = m_root + "/data/Trash";
    QCOMPARE(::mkdir((m_root + "/data").constData(), 0700), 0);
    QCOMPARE(::mkdir(trash.constData(), 0700), 0);
    writeBytes(trash + "/directorysizes", "4096 1700000000 my%20dir\n8192 1700000001 other\n");
    const QByteArray path = m_root + "/work/my dir";
    QCOMPARE(::mkdir(path.constData(), 0755), 0);
    writeBytes(path + "/inner", "x");

    platform::TrashedEntry trashed;
    QCOMPARE(platform::moveToTrash(path, Deletion, &trashed), 0);
    QCOMPARE(trashed.name, QByteArray("my dir"));
    QCOMPARE(readBytes(trash + "/files/my dir/inner"), QByteArray("x"));
    QCOMPARE(readBytes(trash + "/directorysizes"), QByteArray("8192 1700000001 other\n"));
}

// A missing path gives ENOENT and a relative path gives EINVAL. Neither creates any part of the
// home trash.
void TestTrash::missingEntryIsNoTrash()
{
    platform::TrashedEntry trashed;
    QCOMPARE(platform::moveToTrash(m_root + "/work/none", Deletion, &trashed), ENOENT);
    QCOMPARE(platform::moveToTrash("relative", Deletion, &trashed), EINVAL);
    QVERIFY(!exists(m_root + "/data/Trash/info"));
}

// How the volume's top-level .Trash is prepared before the file is trashed.
enum class SharedTrash
{
    None,
    Sticky,
    NotSticky,
    Symlink,
    OwnIsAFile,
};
Q_DECLARE_METATYPE(SharedTrash)

void TestTrash::usesTheVolumesTrash_data()
{
    QTest::addColumn<SharedTrash>("setup");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("trash"); // below the volume's top
    const QByteArray uid = QByteArray::number(::getuid());
    QTest::newRow("no .Trash") << SharedTrash::None << 0 << ".Trash-" + uid;
    QTest::newRow("sticky .Trash") << SharedTrash::Sticky << 0 << ".Trash/" + uid;
    QTest::newRow(".Trash not sticky") << SharedTrash::NotSticky << 0 << ".Trash-" + uid;
    QTest::newRow(".Trash a symlink") << SharedTrash::Symlink << 0 << ".Trash-" + uid;
    QTest::newRow(".Trash-UID a file") << SharedTrash::OwnIsAFile << int(ENOTDIR) << QByteArray();
}

// The test is skipped when FullDisk cannot mount; whyNot gives the reason.
void TestTrash::usesTheVolumesTrash()
{
    QFETCH(SharedTrash, setup);
    QFETCH(int, error);
    QFETCH(QByteArray, trash);
    const QByteArray volume = m_root + "/volume";
    QCOMPARE(::mkdir(volume.constData(), 0755), 0);
    testsupport::FullDisk mount(QFile::decodeName(volume));
    if (!mount.mounted())
        QSKIP(qPrintable(mount.whyNot()));
    const QByteArray uid = QByteArray::number(::getuid());
    switch (setup) {
    case SharedTrash::None:
        break;
    case SharedTrash::Sticky:
        QCOMPARE(::mkdir((volume + "/.Trash").constData(), 01777), 0);
        // mkdir's mode is reduced by the umask, so chmod sets 01777 exactly.
        QCOMPARE(::chmod((volume + "/.Trash").constData(), 01777), 0);
        break;
    case SharedTrash::NotSticky:
        QCOMPARE(::mkdir((volume + "/.Trash").constData(), 0777), 0);
        break;
    case SharedTrash::Symlink:
        QCOMPARE(::mkdir((volume + "/elsewhere").constData(), 01777), 0);
        QCOMPARE(::chmod((volume + "/elsewhere").constData(), 01777), 0);
        QCOMPARE(::symlink("elsewhere", (volume + "/.Trash").constData()), 0);
        break;
    case SharedTrash::OwnIsAFile:
        writeBytes(volume + "/.Trash-" + uid, "not a folder");
        break;
    }
    QCOMPARE(::mkdir((volume + "/sub").constData(), 0755), 0);
    const QByteArray path = volume + "/sub/a b";
    writeBytes(path, "on the volume");

    platform::TrashedEntry trashed;
    QCOMPARE(platform::moveToTrash(path, Deletion, &trashed), error);
    if (error != 0) {
        // Never deleted for good: the file is where it was.
        QCOMPARE(readBytes(path), QByteArray("on the volume"));
        QVERIFY(!exists(m_root + "/data/Trash/files/a b"));
        return;
    }
    // The Path in the info file is relative to the volume's top ("sub/a%20b"). The trash folder
    // itself is checked with lstat and must have mode 0700. No home trash is created.
    QVERIFY(!trashed.place.home);
    QCOMPARE(trashed.place.directory, volume + '/' + trash);
    QCOMPARE(trashed.place.topdir, volume);
    QVERIFY(!exists(path));
    QCOMPARE(readBytes(volume + '/' + trash + "/files/a b"), QByteArray("on the volume"));
    QCOMPARE(readBytes(volume + '/' + trash + "/info/a b.trashinfo"),
             QByteArray("[Trash Info]\nPath=sub/a%20b\nDeletionDate=2026-12-13T21:04:05\n"));
    struct stat st;
    QCOMPARE(::lstat((volume + '/' + trash).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, 0700u);
    QVERIFY(!exists(m_root + "/data/Trash"));
}

QTEST_GUILESS_MAIN(TestTrash)
#include "tst_trash.moc"
