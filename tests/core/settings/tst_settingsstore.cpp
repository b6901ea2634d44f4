/*
 * Checks how the settings store reads and writes its INI file; init() points each test at a
 * torvi.ini in a fresh temporary directory and cleanup() undoes that. Records are written as short
 * strings: eight 0/1 boxes, a '|' and the folder. describe(), dialogOf() and recordOf() convert
 * between records and these strings, so the data rows stay readable. Load rows check which file
 * contents set which boxes and that loading leaves the file untouched, while save rows compare the
 * resulting file byte for byte. The last test forks three writer processes and polls the file
 * while they run, checking that each snapshot is one whole save.
 */
#include "core/settings/inifile.h"
#include "core/settings/settingsstore.h"

#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <iterator>
#include <memory>
#include <utility>

using settings::SettingsRecord;

namespace {

// The record as one line: the eight boxes as 0/1, then winpath.
QString describe(const SettingsRecord &r)
{
    QString s;
    // This order fixes what each position means in the strings the data rows use; dialogOf() and
    // CheckKeys follow the same order.
    for (bool b : {r.deleteWithoutConfirmation, r.deleteFoldersWithContents, r.moveToTrash,
                   r.singleClickOpensDirectory, r.rememberWindowPosition, r.skipSplash,
                   r.desktopIsSystemFolder, r.desktopIsCustomFolder})
        s += b ? QLatin1Char('1') : QLatin1Char('0');
    return s + QLatin1Char('|') + r.customDesktopFolder;
}

// What the dialog hands over: its eight boxes as 0/1, and the text of its path box.
SettingsRecord dialogOf(const QString &boxes, const QString &text)
{
    SettingsRecord d;
    bool *fields[] = {&d.deleteWithoutConfirmation, &d.deleteFoldersWithContents, &d.moveToTrash,
                      &d.singleClickOpensDirectory, &d.rememberWindowPosition,    &d.skipSplash,
                      &d.desktopIsSystemFolder,     &d.desktopIsCustomFolder};
    // boxes must hold at least eight characters. For example, "00000001" sets only
    // desktopIsCustomFolder.
    for (int i = 0; i < 8; ++i)
        *fields[i] = boxes.at(i) == QLatin1Char('1');
    d.customDesktopFolder = text;
    return d;
}

// The check boxes in the order of describe(), with their keys.
const std::pair<const char *, bool SettingsRecord::*> CheckKeys[] = {
    {"check1", &SettingsRecord::deleteWithoutConfirmation},
    {"check3", &SettingsRecord::deleteFoldersWithContents},
    {"check4", &SettingsRecord::moveToTrash},
    {"check5", &SettingsRecord::singleClickOpensDirectory},
    {"check6", &SettingsRecord::rememberWindowPosition},
    {"check7", &SettingsRecord::skipSplash},
};

// The inverse of describe(): the part before the first '|' gives the boxes and everything after it
// gives the folder, so a folder may itself contain '|'.
SettingsRecord recordOf(const QString &described)
{
    return dialogOf(described.section(QLatin1Char('|'), 0, 0),
                    described.section(QLatin1Char('|'), 1));
}

// Returns a marker instead of bytes when the file cannot be opened, so a comparison can tell a
// missing file from an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<no file>");
    return file.readAll();
}

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void load_data();
    void load();
    void loadNeverUnchecks();
    void save_data();
    void save();
    void savedSettingsLoadAgain();
    void eachCheckKeyRoundTrips_data();
    void eachCheckKeyRoundTrips();
    void concurrentSavesNeitherLoseNorMix();

private:
    // Created anew before each test function and data row, so no run sees another run's file.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The file the store reads and writes once init() has redirected it into m_dir.
    QString m_ini;
};

void TestSettingsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // From here on, the store's file is the torvi.ini that m_ini names; every test relies on this.
    settings::IniFileTest::setExecutable(m_dir->path(), QStringLiteral("torvi"));
    m_ini = m_dir->path() + QStringLiteral("/torvi.ini");
}

void TestSettingsStore::cleanup()
{
    // Restores the store's own location before the directory is removed.
    settings::IniFileTest::reset();
    m_dir.reset();
}

void TestSettingsStore::load_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<QString>("expected");

    // With no file, every box stays unchecked and the folder stays empty.
    QTest::newRow("no file") << QByteArray() << QStringLiteral("00000000|");
    QTest::newRow("every check 1")
        << QByteArray("[check]\ncheck1=1\ncheck3=1\ncheck4=1\ncheck5=1\ncheck6=1\ncheck7=1\n")
        << QStringLiteral("11111100|");
    // Only a value of exactly "1" checks a box, so here only check6 does.
    QTest::newRow("0, empty, 2 and a word leave boxes unchecked")
        << QByteArray("[check]\ncheck1=0\ncheck3=\ncheck4=2\ncheck5=yes\ncheck6=1\ncheck7=11\n")
        << QStringLiteral("00001000|");
    // check2 and check8 match no CheckKeys entry, and check1 counts only under [check].
    QTest::newRow("key names of other numbers are not read")
        << QByteArray("[check]\ncheck2=1\ncheck8=1\n[main]\ncheck1=1\n")
        << QStringLiteral("00000000|");
    // The option key drives the last two positions: 1 checks desktopIsSystemFolder and 2 checks
    // desktopIsCustomFolder, whatever the order of keys in the section.
    QTest::newRow("option 1 carries winpath")
        << QByteArray("[option]\noption=1\nwinpath=/home/u/机\n")
        << QStringLiteral("00000010|/home/u/机");
    QTest::newRow("option 2 carries winpath")
        << QByteArray("[option]\nwinpath=/srv/d\noption=2\n") << QStringLiteral("00000001|/srv/d");
    QTest::newRow("option 2 without winpath")
        << QByteArray("[option]\noption=2\n") << QStringLiteral("00000001|");
    // Any other option value checks neither box, and winpath is then not read.
    QTest::newRow("option 3 selects neither and drops winpath")
        << QByteArray("[option]\noption=3\nwinpath=/srv/d\n") << QStringLiteral("00000000|");
    QTest::newRow("no option selects neither and drops winpath")
        << QByteArray("[option]\nwinpath=/srv/d\n") << QStringLiteral("00000000|");
    // Files no editor wrote: what can be read is read, the rest is as if absent.
    QTest::newRow("NUL bytes") << QByteArray(
                                      "[check]\ncheck1=1\0\ncheck5=1\n\0[option]\noption=1\n", 41)
                               << QStringLiteral("00010000|");
    // QByteArrayLiteral keeps the NUL bytes; without a single line break, none of the keys is
    // read.
    QTest::newRow("no line breaks, only NUL bytes")
        << QByteArrayLiteral("[check]\0check1=1\0check5=1\0") << QStringLiteral("00000000|");
    // (25 << 20) copies of the two-byte comment line make 50 MiB, and the sections after them must
    // still be found.
    QTest::newRow("50 MiB of comments before the sections")
        << QByteArray(";\n").repeated(25 << 20) + "[check]\ncheck6=1\n[option]\noption=2\n"
        << QStringLiteral("00001001|");
}

void TestSettingsStore::load()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    // An empty row stands for no file at all, so nothing is created.
    if (!file.isEmpty()) {
        QFile f(m_ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    SettingsRecord record;
    settings::loadSettings(record);
    QCOMPARE(describe(record), expected);
    // Loading must leave the file as it was and must not create one where there was none.
    QCOMPARE(fileBytes(m_ini), file.isEmpty() ? QByteArray("<no file>") : file);
}

void TestSettingsStore::loadNeverUnchecks()
{
    QFile f(m_ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[check]\ncheck1=0\ncheck5=1\n[option]\noption=0\n");
    f.close();
    // Starts with check1, option 2 and a folder already set, to see what a file can clear.
    SettingsRecord record = recordOf(QStringLiteral("10000001|/kept"));
    settings::loadSettings(record);
    // check1 stays set although the file says 0, check5 is added, and option=0 leaves the last box
    // and /kept alone: loading only ever checks boxes.
    QCOMPARE(describe(record), QStringLiteral("10010001|/kept"));
}

void TestSettingsStore::save_data()
{
    // Columns: the file before, the record before, the dialog's boxes and path text, the record
    // after, and the exact file after.
    QTest::addColumn<QByteArray>("before"); // empty: no file
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("recordAfter");
    QTest::addColumn<QByteArray>("after");

    const QByteArray checksOff =
        "[check]\ncheck1=0\ncheck3=0\ncheck4=0\ncheck5=0\ncheck6=0\ncheck7=0\n";

    // New sections go at the end after a blank line, checks before option, with every check
    // written as 0 or 1.
    QTest::newRow("option 2 stores the path")
        << QByteArray() << QStringLiteral("00000000|") << QStringLiteral("00000001")
        << QStringLiteral("/home/u/ﾃﾞｽｸﾄｯﾌﾟ") << QStringLiteral("00000001|/home/u/ﾃﾞｽｸﾄｯﾌﾟ")
        << QByteArray(checksOff + "\n[option]\noption=2\nwinpath=/home/u/ﾃﾞｽｸﾄｯﾌﾟ\n");
    // The existing option section is written over in place, and the missing check section is
    // appended after it.
    QTest::newRow("option 2 with an empty text stores an empty path")
        << QByteArray("[option]\noption=2\nwinpath=/old\n") << QStringLiteral("00000001|/old")
        << QStringLiteral("00000001") << QString() << QStringLiteral("00000001|")
        << QByteArray("[option]\noption=2\nwinpath=\n\n" + checksOff);
    // With option 1 the typed text is ignored, and winpath stays /old in both the record and the
    // file.
    QTest::newRow("option 1 leaves winpath in record and file")
        << QByteArray("[option]\noption=2\nwinpath=/old\n") << QStringLiteral("00000001|/old")
        << QStringLiteral("00000010") << QStringLiteral("/typed") << QStringLiteral("00000010|/old")
        << QByteArray("[option]\noption=1\nwinpath=/old\n\n" + checksOff);
    // check7 keeps its line and is written over; the keys that were missing follow it in CheckKeys
    // order.
    QTest::newRow("checks written as 1 and 0 in their order")
        << QByteArray("[check]\ncheck7=1\n") << QStringLiteral("00000100|")
        << QStringLiteral("10101000") << QString() << QStringLiteral("10101000|")
        << QByteArray("[check]\ncheck7=0\ncheck1=1\ncheck3=0\ncheck4=1\ncheck5=0\ncheck6=1\n");
    // With neither option, no [option] section is added and the typed path does not reach the
    // record.
    QTest::newRow("neither option writes no option")
        << QByteArray() << QStringLiteral("00000000|") << QStringLiteral("01010100")
        << QStringLiteral("/typed") << QStringLiteral("01010100|")
        << QByteArray("[check]\ncheck1=0\ncheck3=1\ncheck4=0\ncheck5=1\ncheck6=0\ncheck7=1\n");
}

void TestSettingsStore::save()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, record);
    QFETCH(QString, dialog);
    QFETCH(QString, text);
    QFETCH(QString, recordAfter);
    QFETCH(QByteArray, after);
    if (!before.isEmpty()) {
        QFile f(m_ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    // saveSettings updates r itself, so r is compared after the call as well as the file.
    SettingsRecord r = recordOf(record);
    settings::saveSettings(r, dialogOf(dialog, text));
    QCOMPARE(describe(r), recordAfter);
    QCOMPARE(fileBytes(m_ini), after);
}

void TestSettingsStore::savedSettingsLoadAgain()
{
    SettingsRecord saved;
    settings::saveSettings(saved, dialogOf(QStringLiteral("11011101"), QStringLiteral("/a b ")));
    SettingsRecord loaded;
    settings::loadSettings(loaded);
    // The trailing blank in "/a b " must survive the file, since the loaded folder is compared
    // exactly.
    QCOMPARE(describe(loaded), QStringLiteral("11011101|/a b "));
    QCOMPARE(describe(saved), describe(loaded));
}

void TestSettingsStore::eachCheckKeyRoundTrips_data()
{
    QTest::addColumn<int>("box"); // place in CheckKeys and describe()
    // One row per check key, named by the key and carrying its index in CheckKeys.
    for (int i = 0; i < int(std::size(CheckKeys)); ++i)
        QTest::newRow(CheckKeys[i].first) << i;
}

// One box alone is written under its own key, comes back into its own member, and reads
// alone (as start-up reads skipSplash) only under its own key.
void TestSettingsStore::eachCheckKeyRoundTrips()
{
    QFETCH(int, box);
    // The last two boxes stay 0, so no option is involved.
    QString boxes(8, QLatin1Char('0'));
    boxes[box] = QLatin1Char('1');
    SettingsRecord saved;
    QCOMPARE(settings::saveSettings(saved, dialogOf(boxes, QString())).error, 0);
    QCOMPARE(describe(saved), boxes + QLatin1Char('|'));
    for (int i = 0; i < int(std::size(CheckKeys)); ++i) {
        // The raw value of each key must be exactly "1" for the chosen box and "0" for every other
        // one.
        QCOMPARE(settings::readIniString(QStringLiteral("check"), QLatin1String(CheckKeys[i].first),
                                         QString()),
                 i == box ? QStringLiteral("1") : QStringLiteral("0"));
        // Reading one member on its own must land on the same key that the full save wrote.
        QCOMPARE(settings::loadCheckSetting(CheckKeys[i].second), i == box);
    }
    SettingsRecord loaded;
    settings::loadSettings(loaded);
    QCOMPARE(describe(loaded), boxes + QLatin1Char('|'));
}

namespace {

// Save number i of the instance named tag: the six boxes of its own pattern, option 2 and a
// folder that names the instance and the save.
constexpr int Saves = 60;

// Takes six bits of i*37 + tag*11, lowest first, then "01" for option 2. Example: tag 1, i 1 gives
// 48, binary 110000, so the result is "000011" + "01".
QString boxesOf(int tag, int i)
{
    QString boxes;
    for (int bit = 0; bit < 6; ++bit)
        boxes += ((i * 37 + tag * 11) >> bit) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    return boxes + QStringLiteral("01");
}

// Example: tag 2, save 17 gives "/saver2/17"; the concurrency test parses the tag and the save
// number back out of this.
QString folderOf(int tag, int i)
{
    return QStringLiteral("/saver%1/%2").arg(tag).arg(i);
}

// A process of its own that saves Saves times; its exit code counts the failed saves.
pid_t startSaver(int tag)
{
    // The parent gets the child's pid, or -1 when fork fails, and returns it; only the child runs
    // the loop below.
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    int failed = 0;
    // The loop ends in _exit, so the child never returns into the test framework it copied from
    // the parent and skips atexit handlers; at most 60 failures fit in the exit code.
    for (int i = 1; i <= Saves; ++i) {
        SettingsRecord record;
        if (tag == 0) // the window's place alone, as the close of a window saves it
            failed += settings::writeIniString(QStringLiteral("main"), QStringLiteral("top"),
                                               QString::number(i))
                          .error != 0;
        else
            failed +=
                settings::saveSettings(record, dialogOf(boxesOf(tag, i), folderOf(tag, i))).error !=
                0;
    }
    ::_exit(failed);
}

} // namespace

// Three instances save at once: two the whole settings, one only the window's place. Every
// state of the file anyone could read is the whole of one save (never keys of two, never a
// key older than one seen before), and in the end each instance's last save is there.
void TestSettingsStore::concurrentSavesNeitherLoseNorMix()
{
    // The comment line and top=0 must survive every save: each snapshot is checked for the
    // comment, and top only grows from 0.
    QFile seed(m_ini);
    QVERIFY(seed.open(QIODevice::WriteOnly));
    seed.write("; mine\n[main]\ntop=0\n");
    seed.close();
    // A failed fork yields -1, which the check below catches.
    const pid_t savers[] = {startSaver(0), startSaver(1), startSaver(2)};
    for (const pid_t pid : savers)
        QVERIFY(pid > 0);

    // A missing key reads as "<absent>", which is never a folder the savers write.
    const auto value = [](const QByteArray &text, const char *section, const char *key) {
        return settings::iniValue(text, QLatin1String(section), QLatin1String(key))
            .value_or(QStringLiteral("<absent>"));
    };
    int lastTop = 0;
    // Indexed by tag; slot 0 stays unused because tag 0 writes no folder.
    int lastSave[3] = {0, 0, 0};
    int states = 0;
    // -1 marks a saver not yet reaped; waitpid fills in its wait status once it has ended.
    int status[3] = {-1, -1, -1};
    // A failed check leaves no saver behind.
    const auto reap = qScopeGuard([&] {
        for (int s = 0; s < 3; ++s) {
            if (status[s] < 0 && ::kill(savers[s], SIGKILL) == 0)
                ::waitpid(savers[s], nullptr, 0);
        }
    });
    int running = 3;
    while (running > 0) {
        // Each pass reads the whole file once, as any other reader would see it.
        const QByteArray text = fileBytes(m_ini);
        QVERIFY2(text.startsWith("; mine\n"), text.constData());
        ++states;
        const int top = value(text, "main", "top").toInt();
        // A smaller top than before would mean an older window save came back.
        QVERIFY2(top >= lastTop, text.constData());
        lastTop = top;
        const QString folder = value(text, "option", "winpath");
        if (folder != QLatin1String("<absent>")) {
            // From "/saver2/17": the second part minus "saver" gives 2, and the third part gives
            // 17.
            const int tag = folder.section(QLatin1Char('/'), 1, 1).mid(5).toInt();
            const int i = folder.section(QLatin1Char('/'), 2, 2).toInt();
            QVERIFY2(tag == 1 || tag == 2, text.constData());
            // Saves of one instance may fall between snapshots, but they must never be seen in
            // reverse.
            QVERIFY2(i >= lastSave[tag], text.constData());
            lastSave[tag] = i;
            QCOMPARE(value(text, "option", "option"), QStringLiteral("2"));
            const QString boxes = boxesOf(tag, i);
            // Every check key must match the pattern of the same save, which fails if keys of two
            // saves were mixed.
            for (int box = 0; box < int(std::size(CheckKeys)); ++box)
                QVERIFY2(value(text, "check", CheckKeys[box].first) == QString(boxes.at(box)),
                         text.constData());
        }
        running = 0;
        for (int s = 0; s < 3; ++s) {
            // With WNOHANG, waitpid returns the pid only once the saver has ended; any other
            // result keeps the status at -1, so the saver still counts as running.
            if (status[s] < 0 && ::waitpid(savers[s], &status[s], WNOHANG) != savers[s])
                status[s] = -1;
            running += status[s] < 0;
        }
    }
    for (const int s : status)
        QCOMPARE(s, 0); // ended normally, every save written
    const QByteArray text = fileBytes(m_ini);
    // Once all savers have ended, the file holds the window saver's last value, 60.
    QCOMPARE(value(text, "main", "top"), QString::number(Saves));
    const QString folder = value(text, "option", "winpath");
    // The two whole-settings savers race for the last write, so the final save of either one may
    // be the one left.
    QVERIFY2(folder == folderOf(1, Saves) || folder == folderOf(2, Saves), text.constData());
    // At least two snapshots were taken, so the checks ran while savers were still writing.
    QVERIFY(states > 1);
    // The lock goes with its save.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("torvi.ini")});
}

// QTEST_MAIN supplies main with an application object, and the moc include provides the
// meta-object for the slots.
QTEST_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
