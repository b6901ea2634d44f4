/*
 * Checks that platform::fileLengths returns one optional length per requested name, in the order
 * asked, and leaves a name empty when it cannot be measured. initTestCase builds a temporary
 * folder holding plain, non-Latin, hidden and non-UTF-8 names, a file in a subfolder, a symlink
 * and a dangling symlink. lengthsInOrder checks those answers against per-path fileLength calls
 * and against totalFileLength through an OpenDirectory. The other test checks that an unreadable
 * folder gives an empty answer for every name and a total of zero.
 */
#include "core/platform/fs.h"

#include "core/platform/namecodec.h"
#include "core/platform/opendirectory.h"
#include "support/fixture.h"

#include <QtTest>

#include <optional>
#include <unistd.h>

using testsupport::makeDir;
using testsupport::makeFile;
using testsupport::makeFileRaw;

namespace {

// Used both to create the file and to unlink it in cleanupTestCase.
const QByteArray RawName("\xfe\xff.bin"); // not valid UTF-8

} // namespace

class TestFileLengths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void lengthsInOrder();
    void unreadableDirectoryGivesNothing();

private:
    QTemporaryDir m_tmp;
};

void TestFileLengths::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    const QString dir = m_tmp.path();
    makeFile(dir, QStringLiteral("a.txt"), 10);
    makeFile(dir, QStringLiteral("資料.txt"), 3);
    makeFile(dir, QStringLiteral(".hidden"), 4);
    makeFileRaw(dir, RawName, 7);
    makeDir(dir, QStringLiteral("sub"));
    makeFile(dir + QStringLiteral("/sub"), QStringLiteral("inner"), 12);
    // The relative target resolves inside the folder, so "link" measures as a.txt's 10 bytes.
    QCOMPARE(::symlink("a.txt", qPrintable(dir + QStringLiteral("/link"))), 0);
    // "gone" is never created, so this link dangles and is expected to give no length.
    QCOMPARE(::symlink("gone", qPrintable(dir + QStringLiteral("/dangling"))), 0);
}

// QTemporaryDir cannot remove a name that is not UTF-8.
void TestFileLengths::cleanupTestCase()
{
    ::unlink((platform::encodeName(m_tmp.path()) + '/' + RawName).constData());
}

void TestFileLengths::lengthsInOrder()
{
    const QList<QString> names{QStringLiteral("資料.txt"), QStringLiteral("missing"),
                               QStringLiteral("a.txt"),    platform::decodeName(RawName),
                               QStringLiteral("link"),     QStringLiteral("dangling"),
                               QStringLiteral(".hidden"),  QStringLiteral("sub/inner")};
    // Positions match names: "missing" and "dangling" give nullopt, "link" follows to a.txt for
    // 10, and "sub/inner" shows a name may reach into a subfolder for 12.
    const std::vector<std::optional<qint64>> expected{3,  std::nullopt, 10, 7,
                                                      10, std::nullopt, 4,  12};
    QCOMPARE(platform::fileLengths(m_tmp.path(), names), expected);
    // The same answers as asking one path at a time.
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(platform::fileLength(m_tmp.path() + QLatin1Char('/') + names.at(i)),
                 expected[static_cast<std::size_t>(i)]);
    // A run's total through its open folder: what cannot be read counts nothing.
    platform::OpenDirectory dir;
    QCOMPARE(platform::OpenDirectory::open(platform::encodeName(m_tmp.path()), &dir), 0);
    // The two nullopt names add nothing: 3+10+7+10+4+12 = 46.
    QCOMPARE(platform::totalFileLength(dir, platform::ListedNames::fromNames(names)),
             qint64{3 + 10 + 7 + 10 + 4 + 12});
}

void TestFileLengths::unreadableDirectoryGivesNothing()
{
    const QList<QString> names{QStringLiteral("a.txt"), QStringLiteral("inner")};
    // Two empty optionals, one per name, even though nothing can be read.
    const std::vector<std::optional<qint64>> nothing(2);
    QCOMPARE(platform::fileLengths(m_tmp.path() + QStringLiteral("/none"), names), nothing);
    // A regular file used as the folder gives the same empty answers as a missing one.
    QCOMPARE(platform::fileLengths(m_tmp.path() + QStringLiteral("/a.txt"), names), nothing);
    // No names asked gives an empty vector, not an error.
    QCOMPARE(platform::fileLengths(m_tmp.path(), {}), std::vector<std::optional<qint64>>());
    platform::OpenDirectory none;
    QVERIFY(platform::OpenDirectory::open(
                platform::encodeName(m_tmp.path() + QStringLiteral("/none")), &none) != 0);
    // An OpenDirectory whose open failed still accepts a total query and yields zero.
    QCOMPARE(platform::totalFileLength(none, platform::ListedNames::fromNames(names)), qint64{0});
}

QTEST_GUILESS_MAIN(TestFileLengths)
#include "tst_filelengths.moc"
