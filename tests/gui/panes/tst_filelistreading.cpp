/*
 * Checks when a FileListBox reads its directory and what it shows after a refresh. Reads are
 * grouped by panes::FileListModel::ListingBatch. While a batch object lives, the file lists and
 * directory lists of one directory share a single read of it, and a read made by a change waits
 * until the list is first looked at. Rows passed to ListingBatch::offer are shown in place of a
 * list's own sort. Each test works in a temporary folder of its own and compares a list either
 * with fixed names or with freshListing, a list that never saw the folder before.
 */
#include "core/platform/namecodec.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/panes/filelistmodel.h"
#include "support/fixture.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <cerrno>
#include <future>
#include <optional>
#include <thread>
#include <unistd.h>

using panes::FileListBox;
using testsupport::makeDir;
using testsupport::makeFile;

namespace {

QStringList listed(const FileListBox &list)
{
    // Rows are read in list order up to entryCount.
    QStringList names;
    for (int i = 0; i < list.entryCount(); ++i)
        names.append(list.entry(i));
    return names;
}

// The same directory shown by a list that never listed it before.
QStringList freshListing(const QString &dir, const QString &pattern)
{
    // The pattern is set before the path, so the read on setPath is already filtered by it. The
    // result of setPath is not checked here.
    FileListBox list;
    list.setPattern(pattern);
    list.setPath(dir);
    return listed(list);
}

bool removeEntry(const QString &path)
{
    // The name is encoded with the platform codec so that names outside ASCII reach the system as
    // their stored bytes. unlink is tried first and rmdir second, so one call removes either a
    // file or an empty directory.
    const QByteArray bytes = platform::encodeName(path);
    return ::unlink(bytes.constData()) == 0 || ::rmdir(bytes.constData()) == 0;
}

} // namespace

// When a file list reads its directory, and that a refresh, which places only what changed
// into the last order, gives exactly the rows of a first listing whatever changed.
class TestFileListReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWhenChanged_data();
    void readsWhenChanged();
    void refreshShowsTheDirectoryAsItIs_data();
    void refreshShowsTheDirectoryAsItIs();
    void oneReadServesTheBatch_data();
    void oneReadServesTheBatch();
    void offeredRowsServeTheBatch_data();
    void offeredRowsServeTheBatch();
    void failedReadIsNotShared();
};

// A file made right after a change shows only where the read waits for a look: inside a
// listing batch and not after it closed.
void TestFileListReading::readsWhenChanged_data()
{
    // change is the step taken after the first listing, and lateFileShown says whether a file made
    // after that step appears.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("inBatch");
    QTest::addColumn<bool>("closeBatchFirst");
    QTest::addColumn<bool>("lateFileShown");

    // Each of path and refresh runs three ways: without a batch, inside one, and with the batch
    // closed before the late file is made.
    for (const char *change : {"path", "refresh"}) {
        const QString c = QLatin1String(change);
        // Without a batch the read happens at the change, so late.txt is missed. Inside a batch it
        // waits for listed() and sees late.txt. A batch closed first also gives a listing without
        // late.txt.
        QTest::addRow("%s, no batch", change) << c << false << false << false;
        QTest::addRow("%s, in a batch", change) << c << true << false << true;
        QTest::addRow("%s, batch closed", change) << c << true << true << false;
    }
    // A new pattern filters the last listing; it never reads.
    QTest::newRow("pattern, in a batch") << QStringLiteral("pattern") << true << false << false;
}

void TestFileListReading::readsWhenChanged()
{
    QFETCH(QString, change);
    QFETCH(bool, inBatch);
    QFETCH(bool, closeBatchFirst);
    QFETCH(bool, lateFileShown);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    makeFile(tmp.path(), QStringLiteral("early.txt"));
    const QString elsewhere = makeDir(tmp.path(), QStringLiteral("elsewhere"));
    FileListBox list;
    // For path the list starts on the empty subfolder; for the other changes it starts on tmp,
    // whose only file is early.txt.
    QVERIFY(list.setPath(change == QLatin1String("path") ? elsewhere : tmp.path()));
    QCOMPARE(list.entryCount(), change == QLatin1String("path") ? 0 : 1);

    // Optional, so each data row can open and close the batch at its own points.
    std::optional<panes::FileListModel::ListingBatch> batch;
    if (inBatch)
        batch.emplace();
    if (change == QLatin1String("path"))
        QVERIFY(list.setPath(tmp.path()));
    else if (change == QLatin1String("pattern"))
        list.setPattern(QStringLiteral("*.TXT"));
    else
        list.refresh();
    if (closeBatchFirst)
        batch.reset();
    // Made after the change and before any look at the list.
    makeFile(tmp.path(), QStringLiteral("late.txt"));

    const QStringList expected =
        lateFileShown ? QStringList{QStringLiteral("early.txt"), QStringLiteral("late.txt")}
                      : QStringList{QStringLiteral("early.txt")};
    QCOMPARE(listed(list), expected);
    batch.reset();
    QCOMPARE(listed(list), expected); // a batch closing after the look reads nothing again
}

// Inside a batch every list of one directory shows the one read of it: entries made after
// that read show in none of them until a read outside the batch.
void TestFileListReading::oneReadServesTheBatch_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("shown");
    // second shows the read that first made: late.dat is missing even though it exists by then.
    QTest::newRow("same pattern, same rows")
        << QStringLiteral("*.*") << QStringList{QStringLiteral("a.dat"), QStringLiteral("B.txt")};
    QTest::newRow("another pattern, its own rows")
        << QStringLiteral("*.dat") << QStringList{QStringLiteral("a.dat")};
}

void TestFileListReading::oneReadServesTheBatch()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, shown);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString dir = tmp.path();
    makeFile(dir, QStringLiteral("B.txt"));
    makeFile(dir, QStringLiteral("a.dat"));
    makeDir(dir, QStringLiteral("sub"));
    const QString other = makeDir(dir, QStringLiteral("other"));
    makeFile(other, QStringLiteral("o.txt"));

    // Three file lists and a directory list work inside the one batch below.
    FileListBox first;
    FileListBox second;
    FileListBox elsewhere;
    panes::DirListBox dirs;
    {
        const panes::FileListModel::ListingBatch batch;
        // first reads dir here. Entries made after this line stay hidden from later lists of dir
        // within the batch.
        QVERIFY(first.setPath(dir));
        QCOMPARE(listed(first), (QStringList{QStringLiteral("a.dat"), QStringLiteral("B.txt")}));
        makeFile(dir, QStringLiteral("late.dat"));
        makeDir(dir, QStringLiteral("later"));
        makeFile(other, QStringLiteral("late.txt"));

        // second gets its pattern before setPath and shows the batch's read filtered by it.
        second.setPattern(pattern);
        QVERIFY(second.setPath(dir));
        QCOMPARE(listed(second), shown);
        // The directory list shares the same read: "later" is missing, and its entries are full
        // paths with other before sub.
        QVERIFY(dirs.setPath(dir));
        QStringList subdirs;
        for (int i = 0; i < dirs.entryCount(); ++i)
            subdirs << dirs.entry(i);
        QCOMPARE(subdirs, (QStringList{other, dir + QStringLiteral("/sub")}));
        // Another directory is a read of its own.
        QVERIFY(elsewhere.setPath(other));
        // other had not been read in this batch, so its list includes late.txt.
        QCOMPARE(listed(elsewhere),
                 (QStringList{QStringLiteral("late.txt"), QStringLiteral("o.txt")}));
    }
    // Outside the batch a refresh reads again and finds late.dat.
    second.refresh();
    QCOMPARE(listed(second).contains(QStringLiteral("late.dat")), true);
    // first was not refreshed and keeps the rows of the batch's read.
    QCOMPARE(listed(first), (QStringList{QStringLiteral("a.dat"), QStringLiteral("B.txt")}));
}

// Rows offered with a listing (the start folder's, sorted on its own thread while the window
// is built) are what a list of that pattern shows, taken as given, once they are made; a
// list of another pattern sorts its own.
void TestFileListReading::offeredRowsServeTheBatch_data()
{
    QTest::addColumn<bool>("madeLater");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("shown");
    // c.txt before a.dat, without b.txt: no name sort gives this order.
    const QStringList offered{QStringLiteral("c.txt"), QStringLiteral("a.dat")};
    QTest::newRow("made already") << false << QStringLiteral("*.*") << offered;
    QTest::newRow("made while the list waits") << true << QStringLiteral("*.*") << offered;
    QTest::newRow("another pattern")
        << false << QStringLiteral("*.dat") << QStringList{QStringLiteral("a.dat")};
}

void TestFileListReading::offeredRowsServeTheBatch()
{
    QFETCH(bool, madeLater);
    QFETCH(QString, pattern);
    QFETCH(QStringList, shown);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString dir = tmp.path();
    makeFile(dir, QStringLiteral("a.dat"));
    makeFile(dir, QStringLiteral("b.txt"));
    makeFile(dir, QStringLiteral("c.txt"));
    // A real listing of dir, read once and passed to the batch through offer.
    auto listing = std::make_shared<platform::DirListing>();
    QVERIFY(platform::listDirectory(dir, listing.get()));
    // Two of the three names, in an order no sort would give: only offered rows show so.
    std::vector<std::uint32_t> rows;
    // rows holds indexes into listing->entries for c.txt and then a.dat, in that order.
    for (const char *name : {"c.txt", "a.dat"}) {
        for (std::uint32_t i = 0; i < listing->entries.size(); ++i) {
            if (listing->name(listing->entries[i]) == QLatin1String(name))
                rows.push_back(i);
        }
    }
    // The rows reach the batch as a shared future, so a list can wait for them while they are not
    // yet made.
    std::promise<std::shared_ptr<const panes::FileListModel::Rows>> made;
    std::thread maker;
    FileListBox list;
    list.setPattern(pattern);
    {
        const panes::FileListModel::ListingBatch batch;
        // Offered for "*.*" only; the "*.dat" row shows a.dat from a sort of its own.
        panes::FileListModel::ListingBatch::offer(dir, listing, QStringLiteral("*.*"),
                                                  made.get_future().share());
        const auto give = [&made, rows] {
            made.set_value(std::make_shared<const panes::FileListModel::Rows>(rows));
        };
        // In the later case another thread sets the rows after 50 ms, while setPath and listed
        // wait on the future.
        if (madeLater)
            maker = std::thread([give] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                give();
            });
        else
            give();
        QVERIFY(list.setPath(dir));
        QCOMPARE(listed(list), shown);
    }
    // Joined before the function ends: a joinable std::thread being destroyed calls
    // std::terminate, and give refers to made.
    if (maker.joinable())
        maker.join();
    // After the batch closes the list still shows the offered rows.
    QCOMPARE(listed(list), shown);
}

void TestFileListReading::refreshShowsTheDirectoryAsItIs_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("addedFiles");
    QTest::addColumn<QStringList>("addedDirs");

    const QStringList none;
    QTest::newRow("one file added")
        << QStringLiteral("*.*") << none << QStringList{QStringLiteral("m-new.txt")} << none;
    QTest::newRow("one file removed")
        << QStringLiteral("*.*") << QStringList{QStringLiteral("File049.txt")} << none << none;
    // file050.DAT goes and file050.dat comes: names equal but for case are still different entries
    // to the refresh.
    QTest::newRow("one gone, one come")
        << QStringLiteral("*.*") << QStringList{QStringLiteral("file050.DAT")}
        << QStringList{QStringLiteral("file050.dat")} << none;
    // Added beside the existing file051.txt (51 % 3 is 0), giving three names equal but for case.
    QTest::newRow("names differing only in case")
        << QStringLiteral("*.*") << none
        << QStringList{QStringLiteral("FILE051.TXT"), QStringLiteral("File051.txt")} << none;
    QTest::newRow("names that are not ASCII")
        << QStringLiteral("*.*") << QStringList{QStringLiteral("資料.txt")}
        << QStringList{QStringLiteral("ａ.txt"), QStringLiteral("Ä.txt")} << none;
    QTest::newRow("first and last gone")
        << QStringLiteral("*.*")
        << QStringList{QStringLiteral("aaa.txt"), QStringLiteral("zzz.txt")} << none << none;
    QStringList many;
    // 400 names, more than the refresh places one at a time.
    for (int i = 0; i < 400; ++i)
        many.append(QStringLiteral("bulk%1.txt").arg(i));
    QTest::newRow("more added than placed one by one")
        << QStringLiteral("*.*") << none << many << none;
    // "*.txt" keeps new.TXT but not new.dat, and the removed File049.txt must leave the list as
    // well.
    QTest::newRow("pattern keeps what it keeps")
        << QStringLiteral("*.txt") << QStringList{QStringLiteral("File049.txt")}
        << QStringList{QStringLiteral("new.TXT"), QStringLiteral("new.dat")} << none;
    // The directory dir.txt is removed with rmdir and a file of that name is made, so it joins the
    // "*.*" listing.
    QTest::newRow("a directory becomes a file")
        << QStringLiteral("*.*") << QStringList{QStringLiteral("dir.txt")}
        << QStringList{QStringLiteral("dir.txt")} << none;
    // File052.txt is removed and a directory of that name is made, so it must leave the list.
    QTest::newRow("a file becomes a directory")
        << QStringLiteral("*.*") << QStringList{QStringLiteral("File052.txt")} << none
        << QStringList{QStringLiteral("File052.txt")};
}

void TestFileListReading::refreshShowsTheDirectoryAsItIs()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, addedFiles);
    QFETCH(QStringList, addedDirs);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString dir = tmp.path();
    // 120 files whose form follows i % 3, numbered to three digits: i = 6 gives file006.txt, 7
    // gives File007.txt and 8 gives file008.DAT.
    for (int i = 0; i < 120; ++i) {
        const char *forms[] = {"file%1.txt", "File%1.txt", "file%1.DAT"};
        makeFile(dir, QString::fromLatin1(forms[i % 3]).arg(i, 3, 10, QLatin1Char('0')));
    }
    // Names that sort first and last, one not ASCII, and one hidden.
    for (const char *name : {"aaa.txt", "zzz.txt", "資料.txt", ".hidden.txt"})
        makeFile(dir, QString::fromUtf8(name));
    // A directory that fits "*.txt", which no listing may show.
    makeDir(dir, QStringLiteral("dir.txt"));

    FileListBox list;
    // Watches the row insertions and removals that the refresh makes.
    QAbstractItemModelTester tester(list.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.setPattern(pattern);
    QVERIFY(list.setPath(dir));
    const QStringList before = listed(list);
    // The first listing must already match one made from scratch.
    QCOMPARE(before, freshListing(dir, pattern));

    for (const QString &name : removed)
        QVERIFY2(removeEntry(dir + QLatin1Char('/') + name), qPrintable(name));
    for (const QString &name : addedFiles)
        makeFile(dir, name);
    for (const QString &name : addedDirs)
        makeDir(dir, name);
    // Only this refresh may bring the changes on disk into the list.
    list.refresh();

    const QStringList after = listed(list);
    // Whatever changed, the refreshed rows must equal a fresh listing of the folder as it now is.
    QCOMPARE(after, freshListing(dir, pattern));
    // A name that was removed and then made again as a file is skipped here.
    for (const QString &name : removed) {
        if (!addedFiles.contains(name))
            QVERIFY2(!after.contains(name), qPrintable(name));
    }
    for (const QString &name : addedFiles) {
        // Under "*.*" every added file shows, and under "*.txt" only names ending in .txt in any
        // case do.
        const bool shown = pattern == QLatin1String("*.*") ||
                           name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
        QVERIFY2(after.contains(name) == shown, qPrintable(name));
    }
}

// A file list that could not read its folder within a batch hands nothing on: the directory
// list of the same batch reads it again and is told why it failed.
void TestFileListReading::failedReadIsNotShared()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // makeDir returns the new folder's full path.
    const QString dir = makeDir(tmp.path(), QStringLiteral("gone"));
    makeFile(dir, QStringLiteral("a.txt"));
    FileListBox list;
    const panes::FileListModel::ListingBatch batch;
    // setPath succeeds while the folder exists, but inside the batch the read waits for the first
    // look.
    QVERIFY(list.setPath(dir));
    QVERIFY(QDir(dir).removeRecursively());
    // By this look the folder is gone, so the list has no rows.
    QCOMPARE(list.entryCount(), 0);
    int error = 0;
    // readDirectory reads the folder again rather than taking the failed attempt, and sets error
    // to ENOENT because the folder no longer exists.
    QVERIFY(!panes::FileListModel::readDirectory(dir, &error));
    QCOMPARE(error, ENOENT);
}

QTEST_MAIN(TestFileListReading)
#include "tst_filelistreading.moc"
