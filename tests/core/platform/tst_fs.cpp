/*
 * Tests directory listing and existence checks from core/platform/fs.h against a fixed tree built
 * once in initTestCase. The listing tests check each entry's type (a symlink takes its target's
 * type, and a dangling one is Other), the hidden flag for names with a leading dot, non-UTF-8
 * names that survive decoding and re-encoding, and that a failed listing reports errno and empties
 * the listing. listingHandedOver checks that listDirectoryHanding passes contiguous, in-order
 * ranges to its callback, in several batches and off the main thread for a big folder. The
 * TestSeam switch is turned off for one row and set back to true afterwards. The existence tests
 * put normalFileExists and fileOrDirectoryExists side by side, including paths with a trailing
 * separator.
 */
#include "core/platform/fs.h"
#include "core/platform/namecodec.h"
#include "core/platform/testseam.h"
#include "support/fixture.h"

#include <QtTest>

#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using platform::EntryType;
using testsupport::makeDir;
using testsupport::makeFile;
using testsupport::makeFileRaw;

// Lets EntryType serve as a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(platform::EntryType)

namespace {

// Both paths go through encodeName so links to non-UTF-8 names work too; qFatal aborts because the
// fixture cannot go on without the link.
void makeLink(const QString &target, const QString &link)
{
    if (::symlink(platform::encodeName(target).constData(), platform::encodeName(link).constData()))
        qFatal("cannot link %s", qPrintable(link));
}

// Empty files named by number in base 36, padded with x to width characters, made in dir
// until the directory itself takes at least minSize bytes; how many were made.
int fillDirectory(const QString &dir, int width, qint64 minSize)
{
    // The same descriptor is used to fstat the folder's size and as the base for openat.
    const int fd = ::open(platform::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    int made = 0;
    struct stat st = {};
    // Size is checked only between batches, so the count is a multiple of 5000; the 400000 cap
    // bounds the loop, and a failed fstat ends it.
    while (::fstat(fd, &st) == 0 && st.st_size < minSize && made < 400000) {
        for (int i = 0; i < 5000; ++i, ++made) {
            // Example: made 35 is "z", padded to "000z", then to "000zxxxx" at width 8; below the
            // cap base 36 never exceeds four digits, so names stay distinct and equally long.
            const QByteArray name =
                QByteArray::number(made, 36).rightJustified(4, '0').leftJustified(width, 'x');
            // O_EXCL makes a clash fail instead of counting one file twice.
            const int file = ::openat(fd, name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (file < 0)
                qFatal("cannot make %s", name.constData());
            ::close(file);
        }
    }
    ::close(fd);
    return made;
}

} // namespace

class TestFs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void listDirectoryTypes_data();
    void listDirectoryTypes();
    void listDirectoryKeepsRawBytes();
    void listDirectoryOfMissingDirectory();
    void listingHandedOver_data();
    void listingHandedOver();
    void existenceTests_data();
    void existenceTests();

private:
    // Owns the fixture tree for the whole run; m_root caches its path.
    testsupport::TempDir m_tmp;
    QString m_root;
};

// root/
//   plain.txt  .hidden  dir/  .hiddendir/  linkfile -> plain.txt  linkdir -> dir
//   dangling -> missing  .hiddenlink -> plain.txt  raw\xff\xfe.bin
//   full/ (holds a.txt)  onlyhidden/ (holds .x)  onlydir/ (holds sub/)  empty/
void TestFs::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    m_root = m_tmp.path();
    makeFile(m_root, QStringLiteral("plain.txt"), 3);
    makeFile(m_root, QStringLiteral(".hidden"));
    makeDir(m_root, QStringLiteral("dir"));
    makeDir(m_root, QStringLiteral(".hiddendir"));
    makeLink(m_root + QStringLiteral("/plain.txt"), m_root + QStringLiteral("/linkfile"));
    makeLink(m_root + QStringLiteral("/dir"), m_root + QStringLiteral("/linkdir"));
    makeLink(m_root + QStringLiteral("/missing"), m_root + QStringLiteral("/dangling"));
    makeLink(m_root + QStringLiteral("/plain.txt"), m_root + QStringLiteral("/.hiddenlink"));
    makeFileRaw(m_root, QByteArray("raw\xff\xfe.bin"));
    makeFile(makeDir(m_root, QStringLiteral("full")), QStringLiteral("a.txt"));
    makeFile(makeDir(m_root, QStringLiteral("onlyhidden")), QStringLiteral(".x"));
    makeDir(makeDir(m_root, QStringLiteral("onlydir")), QStringLiteral("sub"));
    makeDir(m_root, QStringLiteral("empty"));
}

void TestFs::listDirectoryTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<EntryType>("type");
    QTest::addColumn<bool>("hidden");

    QTest::newRow("plain file") << QStringLiteral("plain.txt") << EntryType::File << false;
    QTest::newRow("hidden file") << QStringLiteral(".hidden") << EntryType::File << true;
    QTest::newRow("directory") << QStringLiteral("dir") << EntryType::Directory << false;
    QTest::newRow("hidden directory")
        << QStringLiteral(".hiddendir") << EntryType::Directory << true;
    QTest::newRow("symlink to a file") << QStringLiteral("linkfile") << EntryType::File << false;
    QTest::newRow("symlink to a directory")
        << QStringLiteral("linkdir") << EntryType::Directory << false;
    QTest::newRow("dangling symlink") << QStringLiteral("dangling") << EntryType::Other << false;
    QTest::newRow("non-UTF-8 name")
        << platform::decodeName(QByteArray("raw\xff\xfe.bin")) << EntryType::File << false;
}

void TestFs::listDirectoryTypes()
{
    QFETCH(QString, name);
    QFETCH(EntryType, type);
    QFETCH(bool, hidden);

    platform::DirListing listing;
    int error = -1;
    QVERIFY(platform::listDirectory(m_root, &listing, &error));
    // The 13 entries made in initTestCase, with "." and ".." left out.
    QCOMPARE(listing.entries.size(), std::size_t(13)); // no "." and ".."
    int found = 0;
    for (const auto &e : listing.entries) {
        // Matching on the decoded name; found must end at 1, so a duplicated entry fails too.
        if (listing.name(e) != name)
            continue;
        ++found;
        QCOMPARE(e.type, type);
        QCOMPARE(listing.isHidden(e), hidden);
    }
    QCOMPARE(found, 1);
}

void TestFs::listDirectoryKeepsRawBytes()
{
    platform::DirListing listing;
    QVERIFY(platform::listDirectory(m_root, &listing));
    const QByteArray raw("raw\xff\xfe.bin");
    bool found = false;
    for (const auto &e : listing.entries) {
        // Compared on the stored bytes, since the decoded name cannot be written as a plain
        // literal.
        if (QByteArray(listing.nameData(e), e.length) != raw)
            continue;
        found = true;
        const QString name = listing.name(e);
        QCOMPARE(platform::encodeName(name), raw);
        // The name works as a path again: the file can be found and measured through it.
        const QString path = m_root + QLatin1Char('/') + name;
        QVERIFY(platform::normalFileExists(path));
        QCOMPARE(platform::fileLength(path), std::optional<qint64>(0));
        // For display, undecodable bytes become uppercase hex escapes.
        QCOMPARE(platform::displayName(name), QStringLiteral("raw\\xFF\\xFE.bin"));
    }
    QVERIFY(found);
}

void TestFs::listDirectoryOfMissingDirectory()
{
    platform::DirListing listing;
    // Stale contents put in beforehand show that a failed listing clears both fields.
    listing.names = "stale";
    listing.entries.push_back({});
    int error = 0;
    QVERIFY(!platform::listDirectory(m_root + QStringLiteral("/missing"), &listing, &error));
    QCOMPARE(error, ENOENT);
    QVERIFY(listing.entries.empty());
    QVERIFY(listing.names.isEmpty());
}

// The entries come to took in order, each once, and what took saw of them is what the
// listing holds in the end. A big folder's come in batches on another thread, also while
// the buffers grow under the reading where no room was made for them beforehand.
void TestFs::listingHandedOver_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("big");
    QTest::addColumn<bool>("sized");
    QTest::newRow("small folder") << 0 << false << true;
    QTest::newRow("big folder") << 8 << true << true;
    QTest::newRow("big folder, buffers growing") << 8 << true << false;
}

void TestFs::listingHandedOver()
{
    QFETCH(int, width);
    QFETCH(bool, big);
    QFETCH(bool, sized);
    testsupport::TempDir tmp;
    QString dir = m_root;
    int made = 0;
    if (big) {
        dir = tmp.path();
        // Names 8 characters wide make the folder grow quickly enough to need several batches.
        made = fillDirectory(dir, width, qint64(5) << 18); // 1.25 MiB
    }
    platform::DirListing listing;
    std::vector<std::string> seen;
    std::size_t calls = 0;
    bool elsewhere = false;
    // Captures by reference and may run on a reading thread; first must equal the count seen so
    // far, so ranges are contiguous and never repeat.
    const auto took = [&](const platform::DirListing &l, std::size_t first, std::size_t last) {
        QCOMPARE_EQ(first, seen.size()); // in order, each once
        QVERIFY(last > first);
        // A name looked at a while after it was found: the reading goes on meanwhile, and
        // must not move it.
        const char *const firstName = l.nameData(l.entries[first]);
        // The pause only in the big case gives the reader time to grow its buffers while the old
        // pointer is held.
        QThread::msleep(big ? 3 : 0);
        QCOMPARE(std::string(firstName, l.entries[first].length),
                 std::string(l.nameData(l.entries[first]), l.entries[first].length));
        for (std::size_t i = first; i < last; ++i)
            seen.emplace_back(l.nameData(l.entries[i]), l.entries[i].length);
        ++calls;
        // Set if any call ran off the main thread.
        elsewhere = elsewhere || QThread::currentThread() != qApp->thread();
    };
    platform::TestSeam::sizeListingsFromDirectory(sized);
    // The result is stored first so the seam is put back before QVERIFY can return early.
    const bool read = platform::listDirectoryHanding(dir, &listing, took);
    platform::TestSeam::sizeListingsFromDirectory(true);
    QVERIFY(read);
    // What the callback saw must be exactly the final listing, name for name.
    QCOMPARE(seen.size(), listing.entries.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
        QCOMPARE(seen[i],
                 std::string(listing.nameData(listing.entries[i]), listing.entries[i].length));
    if (big) {
        QCOMPARE(listing.entries.size(), static_cast<std::size_t>(made));
        QVERIFY2(calls > 1, "one call for a big folder");
        QVERIFY(elsewhere);
    } else {
        // A small folder comes in one call on the calling thread.
        QCOMPARE(calls, std::size_t(1));
        QVERIFY(!elsewhere);
    }
}

void TestFs::existenceTests_data()
{
    QTest::addColumn<QString>("relative"); // to the fixture's root
    QTest::addColumn<bool>("normalFile");
    QTest::addColumn<bool>("fileOrDirectory");

    QTest::newRow("plain file") << QStringLiteral("plain.txt") << true << true;
    // Hidden entries count as absent for both checks, even a hidden symlink to a normal file.
    QTest::newRow("hidden file") << QStringLiteral(".hidden") << false << false;
    QTest::newRow("directory") << QStringLiteral("dir") << false << true;
    QTest::newRow("hidden directory") << QStringLiteral(".hiddendir") << false << false;
    QTest::newRow("symlink to a file") << QStringLiteral("linkfile") << true << true;
    QTest::newRow("hidden symlink to a file") << QStringLiteral(".hiddenlink") << false << false;
    QTest::newRow("symlink to a directory") << QStringLiteral("linkdir") << false << true;
    QTest::newRow("dangling symlink") << QStringLiteral("dangling") << false << false;
    QTest::newRow("missing") << QStringLiteral("nothing.txt") << false << false;
    QTest::newRow("file in a missing directory") << QStringLiteral("nodir/a.txt") << false << false;
    QTest::newRow("file in a directory") << QStringLiteral("full/a.txt") << true << true;
    QTest::newRow("non-UTF-8 name")
        << platform::decodeName(QByteArray("raw\xff\xfe.bin")) << true << true;
    // With a trailing separator, the checks look inside the folder: "full/" is true for both
    // because it holds a visible file.
    QTest::newRow("separator: directory with a file") << QStringLiteral("full/") << true << true;
    QTest::newRow("separator: directory with only hidden entries")
        << QStringLiteral("onlyhidden/") << false << false;
    // A folder holding only a subfolder satisfies fileOrDirectoryExists but not normalFileExists.
    QTest::newRow("separator: directory with only a subdirectory")
        << QStringLiteral("onlydir/") << false << true;
    // Empty folders, folders with only hidden entries, and a file given with a separator are all
    // false.
    QTest::newRow("separator: empty directory") << QStringLiteral("empty/") << false << false;
    QTest::newRow("separator: missing directory") << QStringLiteral("nodir/") << false << false;
    QTest::newRow("separator: file, not a directory")
        << QStringLiteral("plain.txt/") << false << false;
}

void TestFs::existenceTests()
{
    QFETCH(QString, relative);
    QFETCH(bool, normalFile);
    QFETCH(bool, fileOrDirectory);

    // The relative column is joined to the fixture root with a single separator.
    const QString path = m_root + QLatin1Char('/') + relative;
    QCOMPARE(platform::normalFileExists(path), normalFile);
    QCOMPARE(platform::fileOrDirectoryExists(path), fileOrDirectory);
}

QTEST_GUILESS_MAIN(TestFs)
#include "tst_fs.moc"
