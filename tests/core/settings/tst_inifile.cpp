/*
 * Tests the settings INI functions: where iniFilePath puts the file, how readIniString finds one
 * value in a section, and how writeIniString changes one value in place while every other byte
 * stays put. init gives each test a fresh temporary directory and registers it through
 * IniFileTest::setExecutable as the executable's directory. cleanup drops that, restores
 * XDG_CONFIG_HOME and HOME, and makes the directory writable again so it can be removed. Most
 * tests pair a *_data table with a body that writes a file with putFile, calls one function and
 * compares the result with fileBytes, while entryNames catches stray files. Later tests cover a
 * directory or FIFO in the file's place, a symlink, a full disk, and the fallback to a per-user
 * config directory.
 */
#include "core/platform/namecodec.h"
#include "core/settings/inifile.h"
#include "support/fixture.h"
#include "support/fulldisk.h"
#include "support/immutable.h"

#include <QtTest>

#include <memory>

#include <cerrno>
#include <sys/stat.h>

using settings::iniFilePath;
using settings::readIniString;
using settings::writeIniString;
using testsupport::entryNames;
using testsupport::fileBytes;
using testsupport::putFile;
namespace IniFileTest = settings::IniFileTest;

namespace {

// Default handed to readIniString so that a missing value can be told apart from an empty one in
// every comparison.
const QString Absent = QStringLiteral("<absent>");

// Bytes no editor wrote: every value 0 to 255, in an order that forms no section line.
QByteArray garbage(int size)
{
    // Leaving the bytes uninitialized costs nothing, since the loop below overwrites each one.
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed starting state gives the same bytes on every run, so a failing case can be repeated
    // exactly.
    quint32 state = 2463534242u;
    for (char &c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Each byte is the top 8 bits of the state after its shifts and XORs.
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

} // namespace

// Each slot runs between init and cleanup, so no test sees another's files, environment or
// executable path.
class TestIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pathIsLowerCaseBaseNameBesideExecutable();
    void pathInDriveRootHasOneSeparator();
    void readsAndWritesUseOneFile();
    void read_data();
    void read();
    void readWithoutFileCreatesNothing();
    void readBatchReadsTheFileOnce();
    void write_data();
    void write();
    void valueReadsBackWhole_data();
    void valueReadsBackWhole();
    void hostileFile_data();
    void hostileFile();
    void writeLeavesNoTemporaryFileAndKeepsMode();
    void unreadableFileIsLeftAlone();
    void fifoIsNeitherReadNorReplaced();
    void symlinkIsReplacedNotWrittenThrough();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void unwritableDirectoryUsesConfigHome();
    void unwritableDirectoryKeepsItsSettingsFile();
    void configHomeDefaultsToDotConfig();
    void whereReadsAndWritesGo_data();
    void whereReadsAndWritesGo();

private:
    // Owned here, made anew in init and destroyed in cleanup, which removes everything a test left
    // in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path the settings file should have beside the registered executable: its lower-cased base
    // name plus ".ini".
    QString m_ini;
    // Saved before any test changes the variable with qputenv or qunsetenv, and put back in
    // cleanup.
    QByteArray m_savedConfigHome;
    QByteArray m_savedHome;
};

void TestIniFile::init()
{
    // A fresh directory per test, so files from one case never reach the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A base name with capitals: the file must still be the lower-cased one.
    IniFileTest::setExecutable(m_dir->path(), QStringLiteral("Torvi"));
    // "Torvi" is registered but "torvi.ini" is expected: the name is lower-cased.
    m_ini = m_dir->path() + QStringLiteral("/torvi.ini");
    m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    m_savedHome = qgetenv("HOME");
}

void TestIniFile::cleanup()
{
    // Undoes setExecutable, so the next init starts from its own directory.
    IniFileTest::reset();
    qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
    qputenv("HOME", m_savedHome);
    // Let the fixture remove what a test made read-only.
    QFile::setPermissions(m_dir->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Only after the permissions above are restored can the directory and its contents be deleted.
    m_dir.reset();
}

void TestIniFile::pathIsLowerCaseBaseNameBesideExecutable()
{
    // First the directory init registered, then a second registration checks that the path follows
    // the new one.
    QCOMPARE(iniFilePath(), m_ini);
    // Formed anew on every call.
    IniFileTest::setExecutable(m_dir->path() + QStringLiteral("/"), QStringLiteral("My.Tool"));
    // The trailing "/" of the directory gives no doubled separator, and the dotted name is
    // lower-cased whole with ".ini" added after it: "My.Tool" becomes "my.tool.ini".
    QCOMPARE(iniFilePath(), m_dir->path() + QStringLiteral("/my.tool.ini"));
}

void TestIniFile::pathInDriveRootHasOneSeparator()
{
    IniFileTest::setExecutable(QStringLiteral("/"), QStringLiteral("Tool"));
    // Directory "/" plus "tool.ini" must give "/tool.ini", not "//tool.ini".
    QCOMPARE(iniFilePath(), QStringLiteral("/tool.ini"));
}

void TestIniFile::readsAndWritesUseOneFile()
{
    // After a write the directory holds only the settings file, and the next read finds the value
    // there.
    writeIniString(QStringLiteral("check"), QStringLiteral("check1"), QStringLiteral("1"));
    QCOMPARE(entryNames(m_dir->path()), QStringList{QStringLiteral("torvi.ini")});
    QCOMPARE(readIniString(QStringLiteral("check"), QStringLiteral("check1"), Absent),
             QStringLiteral("1"));
}

void TestIniFile::read_data()
{
    // Each row gives the file's bytes, the section and key to look up, and the expected result
    // (Absent when nothing matches).
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString check = QStringLiteral("check");
    const QString check1 = QStringLiteral("check1");
    // Twenty copies of a path with multi-byte characters make a value far longer than any short
    // buffer.
    const QString longValue = QStringLiteral("/home/利用者/").repeated(20) + QStringLiteral("end");

    // Section and key names match regardless of case.
    QTest::newRow("case of names")
        << QByteArray("[CHECK]\nChecK1=1\n") << check << check1 << QStringLiteral("1");
    QTest::newRow("blanks around names and value")
        << QByteArray(" \t[ check ]  \n  check1 \t=  1 \t\n") << check << check1
        << QStringLiteral("1");
    // One pair of quotes around the value is removed, and the blanks inside them are kept.
    QTest::newRow("double quotes")
        << QByteArray("[check]\ncheck1=\" a b \"\n") << check << check1 << QStringLiteral(" a b ");
    QTest::newRow("single quotes")
        << QByteArray("[check]\ncheck1='x'\n") << check << check1 << QStringLiteral("x");
    // Only a matching pair at both ends is removed; a lone or mismatched quote stays part of the
    // value.
    QTest::newRow("quotes that do not match stay")
        << QByteArray("[check]\ncheck1=\"x'\n") << check << check1 << QStringLiteral("\"x'");
    QTest::newRow("absent section")
        << QByteArray("[option]\ncheck1=1\n") << check << check1 << Absent;
    QTest::newRow("absent key") << QByteArray("[check]\ncheck3=1\n") << check << check1 << Absent;
    // A lookup stops at the next section line, so a key of the same name there is not found.
    QTest::newRow("key of the next section")
        << QByteArray("[check]\ncheck3=1\n[main]\ncheck1=1\n") << check << check1 << Absent;
    // A key above the first section line belongs to no section.
    QTest::newRow("key before any section")
        << QByteArray("check1=1\n[check]\n") << check << check1 << Absent;
    // An empty or all-blank value is found as an empty string, not as Absent.
    QTest::newRow("empty value") << QByteArray("[check]\ncheck1=\n") << check << check1
                                 << QString();
    QTest::newRow("blank value") << QByteArray("[check]\ncheck1=   \n") << check << check1
                                 << QString();
    QTest::newRow("long value") << QByteArray("[option]\nwinpath=" + longValue.toUtf8() + "\n")
                                << QStringLiteral("option") << QStringLiteral("winpath")
                                << longValue;
    QTest::newRow("non-ASCII value")
        << QByteArray("[option]\nwinpath=/home/ユーザー/ﾃﾞｽｸﾄｯﾌﾟ\n") << QStringLiteral("option")
        << QStringLiteral("winpath") << QStringLiteral("/home/ユーザー/ﾃﾞｽｸﾄｯﾌﾟ");
    // Bytes that are not UTF-8 come back as platform::decodeName gives them.
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("[option]\nwinpath=/tmp/\xff\xfe\n") << QStringLiteral("option")
        << QStringLiteral("winpath") << platform::decodeName(QByteArray("/tmp/\xff\xfe"));
    // The CR of a CRLF break does not end up in the value.
    QTest::newRow("CRLF lines") << QByteArray("[main]\r\ntop=1500\r\n") << QStringLiteral("main")
                                << QStringLiteral("top") << QStringLiteral("1500");
    QTest::newRow("last line without line break")
        << QByteArray("[main]\ntop=15") << QStringLiteral("main") << QStringLiteral("top")
        << QStringLiteral("15");
    // Only the first "=" splits key from value.
    QTest::newRow("equals sign in value")
        << QByteArray("[check]\ncheck1=a=b\n") << check << check1 << QStringLiteral("a=b");
    QTest::newRow("commented-out key")
        << QByteArray("[check]\n;check1=1\n# check1=2\n") << check << check1 << Absent;
    // The UTF-8 byte-order mark before the first section line is skipped, so that line still opens
    // [check].
    QTest::newRow("byte-order mark before the first section")
        << QByteArray("\xEF\xBB\xBF[check]\r\ncheck7=1\r\n") << check << QStringLiteral("check7")
        << QStringLiteral("1");
    // With the same key twice in a section, the first one wins.
    QTest::newRow("first of two equal keys")
        << QByteArray("[check]\ncheck1=1\ncheck1=2\n") << check << check1 << QStringLiteral("1");
    // A section line is "[" + name + "]": without its "]" it opens no section.
    QTest::newRow("key after a section line without its bracket")
        << QByteArray("[check\ncheck5=1\n[check]\ncheck7=1\n") << check << QStringLiteral("check5")
        << Absent;
    QTest::newRow("key of the section after a line without its bracket")
        << QByteArray("[check\ncheck5=1\n[check]\ncheck7=1\n") << check << QStringLiteral("check7")
        << QStringLiteral("1");
    // The unclosed "[main" line opens no section, but it still ends [check], so check5 after it is
    // not found.
    QTest::newRow("a line without its bracket ends the section before it")
        << QByteArray("[check]\ncheck1=1\n[main\ncheck5=1\n") << check << QStringLiteral("check5")
        << Absent;
}

void TestIniFile::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // The file is written fresh for each row, over the temporary directory's torvi.ini.
    putFile(m_ini, file);
    QCOMPARE(readIniString(section, key, Absent), expected);
    // Reading never changes the file: its bytes are the same after the lookup.
    QCOMPARE(fileBytes(m_ini), file);
}

void TestIniFile::readWithoutFileCreatesNothing()
{
    // Without a file the default comes back as given, whether Absent or an empty string.
    QCOMPARE(readIniString(QStringLiteral("check"), QStringLiteral("check7"), Absent), Absent);
    QCOMPARE(readIniString(QStringLiteral("check"), QStringLiteral("check7"), QString()),
             QString());
    // Neither read created a file or directory.
    QCOMPARE(entryNames(m_dir->path()), QStringList());
}

// Inside a batch the file is read once; outside, every read sees the file as it is.
void TestIniFile::readBatchReadsTheFileOnce()
{
    const QString main = QStringLiteral("main");
    const QString top = QStringLiteral("top");
    putFile(m_ini, "[main]\ntop=1\nleft=1\n");
    {
        // A batch lasts as long as this object; reads made while one exists share one reading of
        // the file.
        const settings::IniReadBatch batch;
        QCOMPARE(readIniString(main, top, Absent), QStringLiteral("1"));
        // The file changes under the batch; "left" still reads 1, so the first read's contents are
        // used, not the new file.
        putFile(m_ini, "[main]\ntop=2\nleft=2\n");
        QCOMPARE(readIniString(main, QStringLiteral("left"), Absent), QStringLiteral("1"));
        {
            // A nested batch does not read the file again either.
            const settings::IniReadBatch inner;
            QCOMPARE(readIniString(main, top, Absent), QStringLiteral("1"));
        }
        // The outer batch is still alive after the inner one ends, so reads keep using the first
        // contents.
        QCOMPARE(readIniString(main, top, Absent), QStringLiteral("1"));
    }
    // Once the outer batch is gone, the next read sees the file written inside it.
    QCOMPARE(readIniString(main, top, Absent), QStringLiteral("2"));
    putFile(m_ini, "[main]\ntop=3\nleft=3\n");
    // Outside any batch each read follows the file at once.
    QCOMPARE(readIniString(main, top, Absent), QStringLiteral("3"));
}

void TestIniFile::write_data()
{
    QTest::addColumn<QByteArray>("before"); // empty: no file
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const QString main = QStringLiteral("main");
    const QString top = QStringLiteral("top");
    const QString check = QStringLiteral("check");

    // A new file holds just the section line and the key, each ending in "\n".
    QTest::newRow("new file") << QByteArray() << main << top << QStringLiteral("2355")
                              << QByteArray("[main]\ntop=2355\n");
    // A new section is set apart from the one before by a blank line.
    QTest::newRow("new section at end of file")
        << QByteArray("[check]\ncheck1=1\n") << main << top << QStringLiteral("15")
        << QByteArray("[check]\ncheck1=1\n\n[main]\ntop=15\n");
    // A missing last line break is added first, then the blank line and the section.
    QTest::newRow("new section after a line without break")
        << QByteArray("[check]\ncheck1=1") << main << top << QStringLiteral("15")
        << QByteArray("[check]\ncheck1=1\n\n[main]\ntop=15\n");
    // A blank line already at the end is used rather than adding a second one.
    QTest::newRow("new section after a blank line")
        << QByteArray("[check]\ncheck1=1\n\n") << main << top << QStringLiteral("15")
        << QByteArray("[check]\ncheck1=1\n\n[main]\ntop=15\n");
    // A new key goes after the last key of its section, ahead of the blank line before the next
    // section.
    QTest::newRow("new key at end of its section")
        << QByteArray("[check]\ncheck1=1\n\n[option]\noption=1\n") << check
        << QStringLiteral("check3") << QStringLiteral("0")
        << QByteArray("[check]\ncheck1=1\ncheck3=0\n\n[option]\noption=1\n");
    // A comment just above the next section stays with that section; the key goes in before it.
    QTest::newRow("new key before a comment about the next section")
        << QByteArray("[check]\ncheck1=1\n; the window\n[main]\n") << check
        << QStringLiteral("check5") << QStringLiteral("1")
        << QByteArray("[check]\ncheck1=1\ncheck5=1\n; the window\n[main]\n");
    // In a section with no keys, the key goes straight after its section line.
    QTest::newRow("new key in an empty section")
        << QByteArray("[main]\n\n[check]\ncheck1=1\n") << main << top << QStringLiteral("15")
        << QByteArray("[main]\ntop=15\n\n[check]\ncheck1=1\n");
    QTest::newRow("new key after the last line without break")
        << QByteArray("[main]\ntop=15") << main << QStringLiteral("left") << QStringLiteral("30")
        << QByteArray("[main]\ntop=15\nleft=30\n");
    // A last line cut after the CR of its break: "\r\r\n" would end its value in a CR.
    QTest::newRow("new key after a last line ending in a lone CR")
        << QByteArray("[main]\r\ntop=\"a b\"\r") << main << QStringLiteral("left")
        << QStringLiteral("30") << QByteArray("[main]\r\ntop=\"a b\"\r\nleft=30\r\n");
    // A lone CR at the end becomes a full CRLF, and the blank line and new lines use CRLF too.
    QTest::newRow("new section after a last line ending in a lone CR")
        << QByteArray("[check]\r\ncheck1=1\r") << main << top << QStringLiteral("15")
        << QByteArray("[check]\r\ncheck1=1\r\n\r\n[main]\r\ntop=15\r\n");
    // Only the value is replaced: the spelling of section and key and the blanks before "=" stay,
    // the blanks after the old value go, and comments, other lines and non-UTF-8 bytes are kept.
    QTest::newRow("replaced value keeps its place, spelling and the rest")
        << QByteArray("; mine\n[Check]\n  Check1 = 0  \ncheck3=1\nnot a key\n\xff\xfe raw\n")
        << check << QStringLiteral("check1") << QStringLiteral("1")
        << QByteArray("; mine\n[Check]\n  Check1 = 1\ncheck3=1\nnot a key\n\xff\xfe raw\n");
    // Added lines end in CRLF when the file does.
    QTest::newRow("CRLF file stays CRLF")
        << QByteArray("[main]\r\ntop=1\r\n") << main << QStringLiteral("left")
        << QStringLiteral("2") << QByteArray("[main]\r\ntop=1\r\nleft=2\r\n");
    QTest::newRow("replaced value in a CRLF file")
        << QByteArray("[main]\r\ntop=1\r\nleft=2\r\n") << main << top << QStringLiteral("345")
        << QByteArray("[main]\r\ntop=345\r\nleft=2\r\n");
    // An empty value is written as "top=", keeping the key rather than removing it.
    QTest::newRow("empty value keeps the key")
        << QByteArray("[main]\ntop=15\nleft=30\n") << main << top << QString()
        << QByteArray("[main]\ntop=\nleft=30\n");
    QTest::newRow("non-ASCII value")
        << QByteArray() << QStringLiteral("option") << QStringLiteral("winpath")
        << QStringLiteral("/home/ユーザー/ﾃﾞｽｸﾄｯﾌﾟ")
        << QByteArray("[option]\nwinpath=/home/ユーザー/ﾃﾞｽｸﾄｯﾌﾟ\n");
    // Quotes keep the blank at the end, which a read would otherwise strip.
    QTest::newRow("value with blanks at its ends goes in quotes")
        << QByteArray() << QStringLiteral("option") << QStringLiteral("winpath")
        << QStringLiteral("/tmp/a ") << QByteArray("[option]\nwinpath=\"/tmp/a \"\n");
    // The outer pair is what a read removes, so "'x'" comes back whole.
    QTest::newRow("value in quotes gets another pair")
        << QByteArray() << QStringLiteral("option") << QStringLiteral("winpath")
        << QStringLiteral("'x'") << QByteArray("[option]\nwinpath=\"'x'\"\n");
    QTest::newRow("byte-order mark stays, its section is found")
        << QByteArray("\xEF\xBB\xBF[check]\ncheck7=0\n") << check << QStringLiteral("check7")
        << QStringLiteral("1") << QByteArray("\xEF\xBB\xBF[check]\ncheck7=1\n");
    QTest::newRow("byte-order mark stays, key added to its section")
        << QByteArray("\xEF\xBB\xBF[check]\ncheck7=0\n") << check << QStringLiteral("check1")
        << QStringLiteral("1") << QByteArray("\xEF\xBB\xBF[check]\ncheck7=0\ncheck1=1\n");
    // A file holding only the mark keeps it at the start, with the section after it and no blank
    // line between.
    QTest::newRow("byte-order mark alone")
        << QByteArray("\xEF\xBB\xBF") << main << top << QStringLiteral("15")
        << QByteArray("\xEF\xBB\xBF[main]\ntop=15\n");
    // The unclosed "[check" opens no section, so the key is added to the real [check] below it.
    QTest::newRow("new key goes to the section, not to a line without its bracket")
        << QByteArray("[check\ncheck5=0\n[check]\ncheck7=1\n") << check << QStringLiteral("check5")
        << QStringLiteral("1") << QByteArray("[check\ncheck5=0\n[check]\ncheck7=1\ncheck5=1\n");
    QTest::newRow("new key before a line without its bracket")
        << QByteArray("[check]\ncheck1=1\n[main\ncheck3=1\n") << check << QStringLiteral("check3")
        << QStringLiteral("0") << QByteArray("[check]\ncheck1=1\ncheck3=0\n[main\ncheck3=1\n");
    // CR and LF are dropped from the value, so it cannot start a new line and add a section or
    // key.
    QTest::newRow("line breaks cannot start a line of their own")
        << QByteArray("[option]\nwinpath=/a\n") << QStringLiteral("option")
        << QStringLiteral("winpath") << QStringLiteral("/b\n[check]\r\ncheck1=1")
        << QByteArray("[option]\nwinpath=/b[check]check1=1\n");
}

void TestIniFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    // An empty "before" means no file exists when the write runs.
    if (!before.isEmpty())
        putFile(m_ini, before);
    writeIniString(section, key, value);
    // The whole file is compared, so any change to other bytes fails the row.
    QCOMPARE(fileBytes(m_ini), after);
}

void TestIniFile::valueReadsBackWhole_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << QString();
    QTest::newRow("blank at start") << QStringLiteral(" /tmp/a");
    QTest::newRow("blank at end") << QStringLiteral("/tmp/a ");
    QTest::newRow("double quotes around") << QStringLiteral("\"x\"");
    QTest::newRow("one quote") << QStringLiteral("'");
    QTest::newRow("equals sign") << QStringLiteral("a=b");
    // Eight half-width katakana of three UTF-8 bytes each, twelve times, make 288 bytes, and the
    // twelve ASCII letters bring it to 300.
    QTest::newRow("300 bytes of UTF-8")
        << QStringLiteral("ﾃﾞｽｸﾄｯﾌﾟ").repeated(12) + QStringLiteral("abcdefghijkl");
    QTest::newRow("bytes that are not UTF-8") << platform::decodeName(QByteArray("/x\xff\x80"));
}

void TestIniFile::valueReadsBackWhole()
{
    QFETCH(QString, value);
    // The key after "winpath" shows that the rewrite did not spill into the next line.
    putFile(m_ini, "[option]\nwinpath=old\noption=2\n");
    writeIniString(QStringLiteral("option"), QStringLiteral("winpath"), value);
    // Whatever quoting the write chose, the read gives back the exact value.
    QCOMPARE(readIniString(QStringLiteral("option"), QStringLiteral("winpath"), Absent), value);
    QCOMPARE(readIniString(QStringLiteral("option"), QStringLiteral("option"), Absent),
             QStringLiteral("2"));
}

void TestIniFile::writeLeavesNoTemporaryFileAndKeepsMode()
{
    putFile(m_ini, "[main]\ntop=1\n");
    // Owner read and write plus group read: a mode a save must not widen or narrow.
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(m_ini, mode));
    writeIniString(QStringLiteral("main"), QStringLiteral("top"), QStringLiteral("2"));
    QCOMPARE(fileBytes(m_ini), QByteArray("[main]\ntop=2\n"));
    // No temporary file is left beside the settings file.
    QCOMPARE(entryNames(m_dir->path()), QStringList{QStringLiteral("torvi.ini")});
    // QFile::permissions also reports the current user's flags, so the result is masked to owner,
    // group and other before comparing.
    const auto modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(m_ini) & modeBits, mode);
}

void TestIniFile::hostileFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("check1");   // as read
    QTest::addColumn<QByteArray>("after"); // after top=9 is written to [main]; empty: appended

    // 1 << 20 is 1,048,576 bytes of 'x'.
    const QByteArray longLine(1 << 20, 'x');
    QTest::newRow("empty") << QByteArray("") << Absent << QByteArray("[main]\ntop=9\n");
    // 64 << 10 is 65,536 bytes with no section line, so the read finds nothing and top=9 is
    // appended.
    QTest::newRow("binary garbage") << garbage(64 << 10) << Absent << QByteArray();
    // QByteArrayLiteral keeps the NUL bytes, where QByteArray from a C string would stop at the
    // first one; "[main]\0" is no section line, so a new [main] is appended.
    QTest::newRow("NUL bytes") << QByteArrayLiteral("[check]\ncheck1=1\n\0\0[main]\0\ntop\0=5\n")
                               << QStringLiteral("1") << QByteArray();
    // Each comment line is 38 bytes, so (50 << 20) / 38 gives 1,379,705 lines, just under 50 MiB,
    // before the section is reached.
    QTest::newRow("50 MiB of comments before the section")
        << QByteArray("; a comment line of the settings file\n").repeated((50 << 20) / 38) +
               "[check]\ncheck1=1\n"
        << QStringLiteral("1") << QByteArray();
    // The 1 MiB value is read whole, and top in the following [main] is replaced in place.
    QTest::newRow("a 1 MiB line") << QByteArray("[check]\ncheck1=" + longLine + "\n[main]\ntop=1\n")
                                  << QString::fromLatin1(longLine)
                                  << QByteArray("[check]\ncheck1=" + longLine +
                                                "\n[main]\ntop=9\n");
    QTest::newRow("no sections") << QByteArray("check1=1\ntop=1\n") << Absent << QByteArray();
    // The first check1 of the first [check] is read, and only top in the first [main] changes.
    QTest::newRow("duplicate sections and keys")
        << QByteArray(
               "[check]\ncheck1=1\ncheck1=0\n[main]\ntop=1\n[check]\ncheck1=0\n[main]\ntop=2\n")
        << QStringLiteral("1")
        << QByteArray(
               "[check]\ncheck1=1\ncheck1=0\n[main]\ntop=9\n[check]\ncheck1=0\n[main]\ntop=2\n");
}

// Whatever the file holds, a value is read by the usual rules and a save changes one
// value: every other byte stays where it was.
void TestIniFile::hostileFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, check1);
    QFETCH(QByteArray, after);
    // Unlike write, a row with empty bytes still gets a file, an empty one.
    putFile(m_ini, before);
    // Reading first shows the file's contents are handled before any save touches it.
    QCOMPARE(readIniString(QStringLiteral("check"), QStringLiteral("check1"), Absent), check1);
    // Error 0 means the save succeeded despite what the file held.
    QCOMPARE(
        writeIniString(QStringLiteral("main"), QStringLiteral("top"), QStringLiteral("9")).error,
        0);
    const QByteArray written = fileBytes(m_ini);
    // An empty "after" means the new section is appended, so only the tail after the old bytes is
    // checked.
    if (!after.isEmpty()) {
        QCOMPARE(written, after);
    } else {
        // A new section at the end, after at most a line break and a blank line.
        QVERIFY(written.startsWith(before));
        // Everything the save added after the old bytes.
        const QByteArray tail = written.mid(before.size());
        // The size of the literal counts its closing NUL, hence the minus one: 19 bytes, so at
        // most 6 bytes of breaks may come before the 13 bytes of "[main]\ntop=9\n"; the failure
        // message is percent-encoded so stray bytes stay readable.
        QVERIFY2(tail.endsWith("[main]\ntop=9\n") &&
                     tail.size() <= qsizetype(sizeof "\r\n\r\n[main]\r\ntop=9\r\n") - 1,
                 tail.toPercentEncoding().constData());
    }
    // Both the new value and the old check1 read back from the saved file.
    QCOMPARE(readIniString(QStringLiteral("main"), QStringLiteral("top"), Absent),
             QStringLiteral("9"));
    QCOMPARE(readIniString(QStringLiteral("check"), QStringLiteral("check1"), Absent), check1);
    // No temporary file is left, even after saving a 50 MiB file.
    QCOMPARE(entryNames(m_dir->path()), QStringList{QStringLiteral("torvi.ini")});
}

void TestIniFile::unreadableFileIsLeftAlone()
{
    // A settings "file" that cannot be read as one: it is neither read nor replaced.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("torvi.ini")));
    // With a directory in the file's place, the read gives the default.
    QCOMPARE(readIniString(QStringLiteral("main"), QStringLiteral("top"), Absent), Absent);
    QCOMPARE(
        writeIniString(QStringLiteral("main"), QStringLiteral("top"), QStringLiteral("15")).error,
        EISDIR);
    QVERIFY(QFileInfo(m_ini).isDir());
    // Nothing was created inside that directory.
    QCOMPARE(entryNames(m_ini), QStringList());
    QCOMPARE(entryNames(m_dir->path()), QStringList{QStringLiteral("torvi.ini")});
}

void TestIniFile::fifoIsNeitherReadNorReplaced()
{
    // A named pipe at the settings path, with the mode given in octal.
    QVERIFY(::mkfifo(QFile::encodeName(m_ini).constData(), 0644) == 0);
    // The read gives the default instead of the pipe's contents.
    QCOMPARE(readIniString(QStringLiteral("main"), QStringLiteral("top"), Absent), Absent);
    QCOMPARE(
        writeIniString(QStringLiteral("main"), QStringLiteral("top"), QStringLiteral("15")).error,
        EINVAL);
    QVERIFY(!QFileInfo(m_ini).isFile());
    QVERIFY(QFileInfo(m_ini).exists());
    // No file was added beside the pipe.
    QCOMPARE(entryNames(m_dir->path()), QStringList{QStringLiteral("torvi.ini")});
}

void TestIniFile::symlinkIsReplacedNotWrittenThrough()
{
    // A link may point anywhere (another user's file, a file of the system): it is read
    // through, but the save puts a file of its own in its place.
    const QString target = m_dir->path() + QStringLiteral("/kept/elsewhere.ini");
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    putFile(target, "[main]\ntop=1\n; mine\n");
    // QFile::link makes m_ini a link pointing at target.
    QVERIFY(QFile::link(target, m_ini));
    // The read follows the link to the target's contents.
    QCOMPARE(readIniString(QStringLiteral("main"), QStringLiteral("top"), Absent),
             QStringLiteral("1"));
    QCOMPARE(
        writeIniString(QStringLiteral("main"), QStringLiteral("top"), QStringLiteral("2")).error,
        0);
    // After the save the path is a plain file, no longer a link.
    QVERIFY(!QFileInfo(m_ini).isSymLink());
    // The new file carries the target's other lines with only top changed, while the target keeps
    // its old bytes.
    QCOMPARE(fileBytes(m_ini), QByteArray("[main]\ntop=2\n; mine\n"));
    QCOMPARE(fileBytes(target), QByteArray("[main]\ntop=1\n; mine\n"));
}

void TestIniFile::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<QByteArray>("before"); // empty: no file
    QTest::newRow("value replaced")
        << QByteArray("[check]\ncheck1=0\n; mine\n\n[main]\ntop=1500\nleft=3000\n");
    QTest::newRow("key added") << QByteArray("[check]\ncheck1=0\n");
    // An empty value means no settings file exists before the write.
    QTest::newRow("no file yet") << QByteArray();
}

void TestIniFile::fullDiskKeepsOldFile()
{
    QFETCH(QByteArray, before);
    const QString disk = m_dir->path() + QStringLiteral("/disk");
    QVERIFY(QDir().mkdir(disk));
    testsupport::FullDisk full(disk);
    // Without a mount that can be filled the test is skipped, and full.whyNot() gives the reason.
    if (!full.mounted())
        QSKIP(qPrintable(full.whyNot()));
    // The settings file must land on the disk that is about to be filled.
    IniFileTest::setExecutable(disk, QStringLiteral("Torvi"));
    const QString ini = disk + QStringLiteral("/torvi.ini");
    // Expected entries of the disk afterwards: "filler", plus the settings file if one was written
    // before the fill.
    QStringList entries{QStringLiteral("filler")};
    if (!before.isEmpty()) {
        putFile(ini, before);
        entries.append(QStringLiteral("torvi.ini"));
    }
    full.fill();

    const settings::WriteResult result =
        writeIniString(QStringLiteral("main"), QStringLiteral("top"), QStringLiteral("2355"));
    // The write reports ENOSPC together with the path it tried to write.
    QCOMPARE(result.error, ENOSPC);
    QCOMPARE(result.path, ini);
    // fileBytes reports a missing file as "<no file>": a failed save neither creates the file nor
    // changes the old one.
    QCOMPARE(fileBytes(ini), before.isEmpty() ? QByteArray("<no file>") : before);
    QCOMPARE(entryNames(disk), entries); // no temporary file left
}

void TestIniFile::unwritableDirectoryUsesConfigHome()
{
    QTemporaryDir config;
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // Owner read and search only: nothing can be created in the executable's directory.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    IniFileTest::setExecutable(m_dir->path(), QStringLiteral("Torvi"), false);

    // The fallback is a "torvi" directory under XDG_CONFIG_HOME holding "torvi.ini".
    const QString fallback = config.path() + QStringLiteral("/torvi/torvi.ini");
    QCOMPARE(iniFilePath(), fallback);
    writeIniString(QStringLiteral("check"), QStringLiteral("check6"), QStringLiteral("1"));
    writeIniString(QStringLiteral("main"), QStringLiteral("top"), QStringLiteral("15"));
    // Both writes go to the fallback file, the second section after a blank line as usual.
    QCOMPARE(fileBytes(fallback), QByteArray("[check]\ncheck6=1\n\n[main]\ntop=15\n"));
    QCOMPARE(readIniString(QStringLiteral("check"), QStringLiteral("check6"), Absent),
             QStringLiteral("1"));
    // Nothing was written beside the executable.
    QCOMPARE(entryNames(m_dir->path()), QStringList());
}

void TestIniFile::unwritableDirectoryKeepsItsSettingsFile()
{
    QTemporaryDir config;
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // A settings file already exists beside the executable before it is registered.
    putFile(m_ini, "[check]\ncheck7=1\n");
    IniFileTest::setExecutable(m_dir->path(), QStringLiteral("Torvi"), false);

    // That existing file is used and read, not a new path under XDG_CONFIG_HOME.
    QCOMPARE(iniFilePath(), m_ini);
    QCOMPARE(readIniString(QStringLiteral("check"), QStringLiteral("check7"), Absent),
             QStringLiteral("1"));
    // Nothing was created under XDG_CONFIG_HOME.
    QCOMPARE(entryNames(config.path()), QStringList());
}

void TestIniFile::configHomeDefaultsToDotConfig()
{
    // With XDG_CONFIG_HOME unset, the fallback is ".config" under HOME.
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(m_dir->path()));
    // The executable's directory does not exist, so the fallback path is the only one left.
    IniFileTest::setExecutable(QStringLiteral("/nonexistent/bin"), QStringLiteral("torvi"), false);
    QCOMPARE(iniFilePath(), m_dir->path() + QStringLiteral("/.config/torvi/torvi.ini"));
}

void TestIniFile::whereReadsAndWritesGo_data()
{
    QTest::addColumn<bool>("directoryWritable"); // the executable's directory
    QTest::addColumn<bool>("fileExists");        // torvi.ini beside the executable
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("ownExists"); // $XDG_CONFIG_HOME/torvi/torvi.ini
    QTest::addColumn<QString>("reads");  // "beside", "own" or "none"
    QTest::addColumn<QString>("writes"); // "beside" or "own"

    const QString beside = QStringLiteral("beside");
    const QString own = QStringLiteral("own");
    const QString none = QStringLiteral("none");
    // With a writable directory and file, the file beside the executable is used for both,
    // whatever the own file holds.
    QTest::newRow("all writable") << true << true << true << false << beside << beside;
    QTest::newRow("all writable, own file ignored")
        << true << true << true << true << beside << beside;
    // A read-only file is still read, but the save goes to an own file that starts as a copy of
    // it.
    QTest::newRow("file not writable: own copy made")
        << true << true << false << false << beside << own;
    // Once an own file exists, reads come from it instead of the read-only file.
    QTest::newRow("file not writable, own file") << true << true << false << true << own << own;
    // With no file yet and a writable directory, the first save creates the file beside the
    // executable.
    QTest::newRow("no file yet") << true << false << false << false << none << beside;
    QTest::newRow("no file yet, own file ignored")
        << true << false << false << true << none << beside;
    // An unwritable directory sends saves to the own file even when the file itself is writable.
    QTest::newRow("directory not writable: own copy made")
        << false << true << true << false << beside << own;
    QTest::newRow("directory not writable, own file")
        << false << true << true << true << own << own;
    QTest::newRow("neither writable: own copy made")
        << false << true << false << false << beside << own;
    QTest::newRow("neither writable, own file") << false << true << false << true << own << own;
    // With nothing beside an unwritable executable directory, saves go straight to the own file.
    QTest::newRow("system-wide install") << false << false << false << false << none << own;
    QTest::newRow("system-wide install, own file") << false << false << false << true << own << own;
}

// Real conditions: the immutable attribute stops even root, which the tests run as.
void TestIniFile::whereReadsAndWritesGo()
{
    QFETCH(bool, directoryWritable);
    QFETCH(bool, fileExists);
    QFETCH(bool, fileWritable);
    QFETCH(bool, ownExists);
    QFETCH(QString, reads);
    QFETCH(QString, writes);

    const QString bin = m_dir->path() + QStringLiteral("/bin");
    const QString config = m_dir->path() + QStringLiteral("/config");
    // The "torvi" directory under the config home is made first, so the own file can be put there.
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(config + QStringLiteral("/torvi")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    IniFileTest::setExecutable(bin, QStringLiteral("Torvi"));
    const QString beside = bin + QStringLiteral("/torvi.ini");
    const QString own = config + QStringLiteral("/torvi/torvi.ini");
    const QByteArray besideText("[check]\ncheck1=beside\n");
    const QByteArray ownText("[check]\ncheck1=own\n");
    if (fileExists)
        putFile(beside, besideText);
    if (ownExists)
        putFile(own, ownText);
    // Clears the immutable attribute on every way out, skips and failures included, so cleanup can
    // delete the directory.
    const auto writableAgain = qScopeGuard([&] {
        testsupport::setImmutable(bin, false);
        if (fileExists)
            testsupport::setImmutable(beside, false);
    });
    // The immutable attribute makes the file unwritable, even for root.
    if (fileExists && !fileWritable) {
        const QString refused = testsupport::setImmutable(beside, true);
        // A non-empty result means the attribute could not be set; the row is skipped with that
        // reason.
        if (!refused.isEmpty())
            QSKIP(qPrintable(refused));
    }
    if (!directoryWritable) {
        // An immutable directory refuses new entries, so no file or temporary file can be created
        // in it.
        const QString refused = testsupport::setImmutable(bin, true);
        if (!refused.isEmpty())
            QSKIP(qPrintable(refused));
    }

    const QString read = readIniString(QStringLiteral("check"), QStringLiteral("check1"), Absent);
    // Each file's check1 holds its own name, "beside" or "own", so the expected column is the
    // expected value too; "none" stands for Absent.
    QCOMPARE(read, reads == QLatin1String("none") ? Absent : reads);
    const settings::WriteResult result =
        writeIniString(QStringLiteral("main"), QStringLiteral("top"), QStringLiteral("15"));
    QCOMPARE(result.error, 0);
    // The reported path names the file the save went to.
    QCOMPARE(result.path, writes == QLatin1String("own") ? own : beside);

    // The file written keeps what it held, or what the file beside the executable held.
    const QByteArray added("[main]\ntop=15\n");
    // Existing text always ends in "\n", so the extra '\n' makes the blank line before the new
    // section.
    const auto grown = [&added](const QByteArray &text) {
        return text.isEmpty() ? added : text + '\n' + added;
    };
    // A new own file starts from the beside file: for "file not writable: own copy made" it
    // becomes besideText, a blank line, then [main] with top=15.
    const QByteArray start = ownExists ? ownText : fileExists ? besideText : QByteArray();
    const QByteArray noFile("<no file>");
    // The file not written keeps its bytes, or stays absent.
    QCOMPARE(fileBytes(beside), writes == QLatin1String("beside")
                                    ? grown(fileExists ? besideText : QByteArray())
                                    : (fileExists ? besideText : noFile));
    QCOMPARE(fileBytes(own),
             writes == QLatin1String("own") ? grown(start) : (ownExists ? ownText : noFile));
    // Reads follow the write.
    QCOMPARE(readIniString(QStringLiteral("main"), QStringLiteral("top"), Absent),
             QStringLiteral("15"));
}

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
