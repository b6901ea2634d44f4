#include "core/platform/fs.h"
#include "core/platform/namecodec.h"
#include "support/fixture.h"

#include <QtTest>

#include <cerrno>
#include <unistd.h>

using platform::EntryType;
using testsupport::makeDir;
using testsupport::makeFile;
using testsupport::makeFileRaw;

Q_DECLARE_METATYPE(platform::EntryType)

namespace {

void makeLink(const QString &target, const QString &link)
{
    if (::symlink(platform::encodeName(target).constData(), platform::encodeName(link).constData()))
        qFatal("cannot link %s", qPrintable(link));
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
    void existenceTests_data();
    void existenceTests();

private:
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
    QCOMPARE(listing.entries.size(), std::size_t(13)); // no "." and ".."
    int found = 0;
    for (const auto &e : listing.entries) {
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
        if (QByteArray(listing.nameData(e), e.length) != raw)
            continue;
        found = true;
        const QString name = listing.name(e);
        QCOMPARE(platform::encodeName(name), raw);
        // The name works as a path again: the file can be found and measured through it.
        const QString path = m_root + QLatin1Char('/') + name;
        QVERIFY(platform::normalFileExists(path));
        QCOMPARE(platform::fileLength(path), std::optional<qint64>(0));
        QCOMPARE(platform::displayName(name), QStringLiteral("raw\\xFF\\xFE.bin"));
    }
    QVERIFY(found);
}

void TestFs::listDirectoryOfMissingDirectory()
{
    platform::DirListing listing;
    listing.names = "stale";
    listing.entries.push_back({});
    int error = 0;
    QVERIFY(!platform::listDirectory(m_root + QStringLiteral("/missing"), &listing, &error));
    QCOMPARE(error, ENOENT);
    QVERIFY(listing.entries.empty());
    QVERIFY(listing.names.isEmpty());
}

void TestFs::existenceTests_data()
{
    QTest::addColumn<QString>("relative"); // to the fixture's root
    QTest::addColumn<bool>("normalFile");
    QTest::addColumn<bool>("fileOrDirectory");

    QTest::newRow("plain file") << QStringLiteral("plain.txt") << true << true;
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
    QTest::newRow("separator: directory with a file") << QStringLiteral("full/") << true << true;
    QTest::newRow("separator: directory with only hidden entries")
        << QStringLiteral("onlyhidden/") << false << false;
    QTest::newRow("separator: directory with only a subdirectory")
        << QStringLiteral("onlydir/") << false << true;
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

    const QString path = m_root + QLatin1Char('/') + relative;
    QCOMPARE(platform::normalFileExists(path), normalFile);
    QCOMPARE(platform::fileOrDirectoryExists(path), fileOrDirectory);
}

QTEST_GUILESS_MAIN(TestFs)
#include "tst_fs.moc"
