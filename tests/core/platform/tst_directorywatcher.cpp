#include "core/platform/directorywatcher.h"
#include "core/platform/testseam.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

using platform::DirectoryWatcher;
using testsupport::makeDir;
using testsupport::makeFile;

namespace {

// Takes every file descriptor the process may open, under a limit lowered to just above
// those open now, until destroyed: a new inotify instance fails with EMFILE meanwhile.
class AllDescriptorsTaken
{
public:
    AllDescriptorsTaken()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_limit);
        int highest = 0;
        for (const QString &name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files))
            highest = std::max(highest, name.toInt());
        rlimit lowered = m_limit;
        lowered.rlim_cur = static_cast<rlim_t>(highest) + 8;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd = ::dup(0); fd >= 0; fd = ::dup(0))
            m_taken.push_back(fd);
        m_full = errno == EMFILE;
    }
    ~AllDescriptorsTaken()
    {
        for (const int fd : m_taken)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_limit);
    }
    AllDescriptorsTaken(const AllDescriptorsTaken &) = delete;
    AllDescriptorsTaken &operator=(const AllDescriptorsTaken &) = delete;
    bool full() const { return m_full; }

private:
    rlimit m_limit{};
    std::vector<int> m_taken;
    bool m_full = false;
};

} // namespace

// The events of one watched folder, as inotify gives them.
class TestDirectoryWatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void entries_data();
    void entries();
    void folderMoved_data();
    void folderMoved();
    void anotherFolderIsNotSeen();
    void limitReached_data();
    void limitReached();

private:
    void armed(DirectoryWatcher &watcher);
    // Every name the spy heard, each once, in the order they first came (a file made and
    // written comes as two events of one name).
    static QList<QByteArray> heard(const QSignalSpy &spy);

    std::unique_ptr<QTemporaryDir> m_tmp;
};

void TestDirectoryWatcher::init()
{
    platform::TestSeam::refuseWatches(0);
    m_tmp = std::make_unique<QTemporaryDir>();
    makeDir(m_tmp->path(), QStringLiteral("watched"));
    makeDir(m_tmp->path() + QStringLiteral("/watched"), QStringLiteral("below"));
    makeFile(m_tmp->path() + QStringLiteral("/watched"), QStringLiteral("old.txt"), 10);
    makeDir(m_tmp->path(), QStringLiteral("other"));
}

void TestDirectoryWatcher::armed(DirectoryWatcher &watcher)
{
    QSignalSpy spy(&watcher, &DirectoryWatcher::armed);
    watcher.watch(m_tmp->path() + QStringLiteral("/watched"));
    QVERIFY(spy.wait(5000));
    QVERIFY(watcher.isArmed());
}

QList<QByteArray> TestDirectoryWatcher::heard(const QSignalSpy &spy)
{
    QList<QByteArray> names;
    for (const QList<QVariant> &call : spy) {
        for (const QByteArray &name : call.at(0).value<QList<QByteArray>>()) {
            if (!names.contains(name))
                names.append(name);
        }
    }
    return names;
}

void TestDirectoryWatcher::entries_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::newRow("file made") << QStringLiteral("make new.txt") << QList<QByteArray>{"new.txt"};
    QTest::newRow("file removed") << QStringLiteral("remove old.txt")
                                  << QList<QByteArray>{"old.txt"};
    QTest::newRow("file renamed") << QStringLiteral("rename old.txt")
                                  << QList<QByteArray>{"old.txt", "renamed.txt"};
    QTest::newRow("file written") << QStringLiteral("write old.txt")
                                  << QList<QByteArray>{"old.txt"};
    QTest::newRow("mode changed") << QStringLiteral("chmod old.txt")
                                  << QList<QByteArray>{"old.txt"};
    QTest::newRow("folder made") << QStringLiteral("mkdir sub") << QList<QByteArray>{"sub"};
}

// Each change names its entries; nothing says the folder went.
void TestDirectoryWatcher::entries()
{
    QFETCH(QString, change);
    QFETCH(QList<QByteArray>, names);
    DirectoryWatcher watcher;
    armed(watcher);
    QSignalSpy changed(&watcher, &DirectoryWatcher::entriesChanged);
    QSignalSpy moved(&watcher, &DirectoryWatcher::folderMoved);
    const QString dir = m_tmp->path() + QStringLiteral("/watched/");
    const QString verb = change.section(QLatin1Char(' '), 0, 0);
    const QString name = change.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("make"))
        makeFile(dir, name);
    else if (verb == QLatin1String("remove"))
        QVERIFY(QFile::remove(dir + name));
    else if (verb == QLatin1String("rename"))
        QVERIFY(QFile::rename(dir + name, dir + QStringLiteral("renamed.txt")));
    else if (verb == QLatin1String("write"))
        testsupport::putFile(dir + name, "more");
    else if (verb == QLatin1String("chmod"))
        QVERIFY(QFile::setPermissions(dir + name, QFile::ReadOwner));
    else
        QVERIFY(QDir(dir).mkdir(name));
    QTRY_VERIFY(!changed.isEmpty());
    QCOMPARE(heard(changed), names);
    QCOMPARE(changed.first().at(1).toBool(), false);
    QCOMPARE(moved.size(), 0);
}

void TestDirectoryWatcher::folderMoved_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("folder removed") << QStringLiteral("watched") << QString();
    QTest::newRow("folder renamed") << QStringLiteral("watched") << QStringLiteral("moved");
    QTest::newRow("folder above renamed") << QString() << QStringLiteral("-moved");
}

// The folder or one above it goes: the watcher says so.
void TestDirectoryWatcher::folderMoved()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    // A folder of its own above the watched one, so that it can be renamed.
    const QString above = m_tmp->path();
    DirectoryWatcher watcher;
    armed(watcher);
    QSignalSpy moved(&watcher, &DirectoryWatcher::folderMoved);
    if (from.isEmpty()) {
        QVERIFY(QDir().rename(above, above + to));
        QTRY_VERIFY(!moved.isEmpty());
        QVERIFY(QDir().rename(above + to, above)); // for the temporary folder's removal
        return;
    }
    const QString path = above + QLatin1Char('/') + from;
    if (to.isEmpty())
        QVERIFY(QDir(path).removeRecursively());
    else
        QVERIFY(QDir().rename(path, above + QLatin1Char('/') + to));
    QTRY_VERIFY(!moved.isEmpty());
}

// A change beside the folder, or after the watch moved elsewhere, is not heard.
void TestDirectoryWatcher::anotherFolderIsNotSeen()
{
    DirectoryWatcher watcher;
    armed(watcher);
    QSignalSpy changed(&watcher, &DirectoryWatcher::entriesChanged);
    QSignalSpy armedAgain(&watcher, &DirectoryWatcher::armed);
    watcher.watch(m_tmp->path() + QStringLiteral("/other"));
    QVERIFY(armedAgain.wait(5000));
    makeFile(m_tmp->path() + QStringLiteral("/watched"), QStringLiteral("unseen.txt"));
    makeFile(m_tmp->path(), QStringLiteral("beside.txt"));
    makeFile(m_tmp->path() + QStringLiteral("/other"), QStringLiteral("seen.txt"));
    QTRY_VERIFY(!changed.isEmpty());
    QCOMPARE(heard(changed), QList<QByteArray>{"seen.txt"});
}

void TestDirectoryWatcher::limitReached_data()
{
    QTest::addColumn<int>("error");
    QTest::newRow("no inotify instance left") << EMFILE;
    QTest::newRow("no inotify watch left") << ENOSPC;
}

// The system's inotify limits leave the folder unwatched: that is told, once, and not taken
// for a folder that went (which would have it read and watched again without end). The next
// watch tries again.
void TestDirectoryWatcher::limitReached()
{
    QFETCH(int, error);
    const QString dir = m_tmp->path() + QStringLiteral("/watched");
    DirectoryWatcher watcher;
    QSignalSpy unavailable(&watcher, &DirectoryWatcher::unavailable);
    QSignalSpy moved(&watcher, &DirectoryWatcher::folderMoved);
    QSignalSpy armedSpy(&watcher, &DirectoryWatcher::armed);
    if (error == EMFILE) {
        const AllDescriptorsTaken taken;
        QVERIFY(taken.full());
        watcher.watch(dir);
    } else {
        platform::TestSeam::refuseWatches(error);
        watcher.watch(dir);
    }
    QTRY_COMPARE(unavailable.size(), 1);
    platform::TestSeam::refuseWatches(0);
    QCOMPARE(unavailable.at(0).at(0).toInt(), error);
    QCOMPARE(moved.size(), 0);
    QCOMPARE(armedSpy.size(), 0);
    QVERIFY(!watcher.isArmed());

    watcher.watch(dir);
    QVERIFY(armedSpy.wait(5000));
    QVERIFY(watcher.isArmed());
    QCOMPARE(unavailable.size(), 1);
}

QTEST_GUILESS_MAIN(TestDirectoryWatcher)
#include "tst_directorywatcher.moc"
