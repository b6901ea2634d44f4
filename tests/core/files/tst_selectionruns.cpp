/*
 * Runs files::copySelection and files::deleteSelection on a temporary folder tree and checks, row
 * by row, the events they raise, how they end, the progress counters and what is left on disk.
 * init builds src with three small text files, a hidden file and a subfolder, plus an empty dst,
 * and registers the temporary folder as a fake drive of total 1000 and available 400. FakeEvents
 * records each callback as one line with paths relative to that folder and can answer delete
 * questions, request a cancel or stop a run. Copy faults come in through platform::TestSeam's copy
 * fault hook, which cleanup clears after every row.
 */
#include "core/files/copyprogress.h"
#include "core/files/selectionruns.h"
#include "core/platform/filecopy.h"
#include "core/platform/fs.h"
#include "core/platform/testseam.h"
#include "support/fakedrives.h"
#include "support/fixture.h"

#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

using files::RunEnd;
using files::SelectionFailure;

namespace {

// Gives each failure kind the words the expected log lines use; CannotDelete falls out of the
// switch to the final return.
QString kindName(SelectionFailure kind)
{
    switch (kind) {
    case SelectionFailure::FullDisk:
        return QStringLiteral("full disk");
    case SelectionFailure::NotRegular:
        return QStringLiteral("not regular");
    case SelectionFailure::CannotRead:
        return QStringLiteral("cannot read");
    case SelectionFailure::CannotWrite:
        return QStringLiteral("cannot write");
    case SelectionFailure::CannotDelete:
        break;
    }
    return QStringLiteral("cannot delete");
}

// Prints a pane's figures as total/available, or "none" when the pane has no figures.
QString figuresText(const std::optional<platform::DiskSpace> &space)
{
    return space ? QStringLiteral("%1/%2").arg(space->total).arg(space->available)
                 : QStringLiteral("none");
}

// Writes down every event in the order the run raised it, with paths relative to root;
// answers the delete's questions from a script and can cancel or stop after a file.
class FakeEvents : public files::SelectionEvents
{
public:
    // The root gets a trailing slash so relative can cut it off whole. progress is held by
    // reference and must outlive this object.
    FakeEvents(const QString &root, files::CopyProgress &progress)
        : m_root(root + QLatin1Char('/')), m_progress(progress)
    {
    }

    QStringList log;
    // Answers for confirmDelete, used one per question in order; once they run out, every further
    // question is answered yes.
    QList<bool> confirmations;
    int cancelAfter = -1; // cancel once this many files are done
    int stopAfter = -1;   // fileDone says no once this many files are done

    void targetExists(const QString &name) override { log << QStringLiteral("exists ") + name; }
    bool confirmDelete(const QString &path) override
    {
        log << QStringLiteral("delete? ") + relative(path);
        return confirmations.isEmpty() || confirmations.takeFirst();
    }
    // Logs the kind, the path relative to the root and the error number as a decimal, such as
    // "full disk src/b.txt 28" for the ENOSPC row.
    void failed(SelectionFailure kind, const QString &path, int error) override
    {
        log << kindName(kind) + QLatin1Char(' ') + relative(path) + QLatin1Char(' ') +
                   QString::number(error);
    }
    // The count starts at 1 on the first file, so -1 never fires. Reaching cancelAfter sets the
    // shared cancel flag, which the run notices before its next file; reaching stopAfter returns
    // false, which ends the run.
    bool fileDone(const files::PaneFigures &figures) override
    {
        log << QStringLiteral("done ") + figuresText(figures.left) + QLatin1Char(' ') +
                   figuresText(figures.right);
        ++m_done;
        if (m_done == cancelAfter)
            m_progress.cancelRequested.store(true);
        return m_done != stopAfter;
    }

    // A path outside the root comes back unchanged.
    QString relative(const QString &path) const
    {
        return path.startsWith(m_root) ? path.mid(m_root.size()) : path;
    }

private:
    QString m_root;
    files::CopyProgress &m_progress;
    int m_done = 0;
};

// Names each RunEnd for the end column; Cancelled is reached through the final return.
QString endName(RunEnd end)
{
    switch (end) {
    case RunEnd::Done:
        return QStringLiteral("done");
    case RunEnd::Failed:
        return QStringLiteral("failed");
    case RunEnd::Stopped:
        return QStringLiteral("stopped");
    case RunEnd::Cancelled:
        break;
    }
    return QStringLiteral("cancelled");
}

// The line fileDone writes when the left pane has the fake drive's figures and the right pane has
// none; each finished file in these tables logs exactly this.
const QString Done = QStringLiteral("done 1000/400 none");

} // namespace

// The copy and the delete of selected files run without a window: a fake takes their
// events, on a folder of small files whose left pane sits on a drive of known figures.
class TestSelectionRuns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void copy_data();
    void copy();
    void deletes_data();
    void deletes();

private:
    // Builds a job from src to dst. Only leftDrive is set, to the folder registered with the fake
    // drives, so only the left pane gets figures.
    files::SelectionJob job(const QStringList &selected) const
    {
        files::SelectionJob job;
        job.sourceDirectory = m_src;
        job.targetDirectory = m_dst;
        job.names = platform::ListedNames::fromNames(selected);
        job.leftDrive = m_tmp->path();
        return job;
    }

    // Recreated in each init, so every row starts from fresh files; the old folder goes when the
    // pointer is reset.
    QScopedPointer<QTemporaryDir> m_tmp;
    QScopedPointer<testsupport::FakeDrives> m_drives;
    QString m_src;
    QString m_dst;
};

void TestSelectionRuns::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_drives.reset(new testsupport::FakeDrives);
    // These figures produce the "1000/400" of the Done line.
    m_drives->add(m_tmp->path(), QStringLiteral("tmp"), 1000, 400);
    m_src = testsupport::makeDir(m_tmp->path(), QStringLiteral("src"));
    m_dst = testsupport::makeDir(m_tmp->path(), QStringLiteral("dst"));
    testsupport::makeFile(m_src, QStringLiteral("a.txt"), 10);
    testsupport::makeFile(m_src, QStringLiteral("b.txt"), 20);
    testsupport::makeFile(m_src, QStringLiteral("c.txt"), 30);
    testsupport::makeFile(m_src, QStringLiteral(".hidden"), 5);
    // sub gives a folder to select, which both runs refuse.
    testsupport::makeDir(m_src, QStringLiteral("sub"));
}

void TestSelectionRuns::cleanup()
{
    // Clearing the hook keeps a fault set by one row from reaching the next.
    platform::TestSeam::setCopyFaultHook({});
    m_drives.reset();
}

void TestSelectionRuns::copy_data()
{
    QTest::addColumn<QString>("inTarget"); // "name", "name/" (a folder), "name@" (a link)
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<int>("fault"); // errno on the write of b.txt, or below 0 on its open
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<int>("stopAfter");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("copied");

    const QStringList abc{QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                          QStringLiteral("c.txt")};
    const QStringList ac{QStringLiteral("a.txt"), QStringLiteral("c.txt")};
    const QStringList a{QStringLiteral("a.txt")};
    const QStringList ab{QStringLiteral("a.txt"), QStringLiteral("b.txt")};
    const QString existsB = QStringLiteral("exists b.txt");

    // The end names the last path the run handled, here c.txt.
    QTest::newRow("plain copy") << QString() << abc << 0 << -1 << -1
                                << QStringList{Done, Done, Done} << "done src/c.txt" << abc;
    QTest::newRow("a hidden file")
        << QString() << QStringList{QStringLiteral(".hidden")} << 0 << -1 << -1 << QStringList{Done}
        << "done src/.hidden" << QStringList{QStringLiteral(".hidden")};
    // Whether b.txt in the target is a file, a folder or a dangling link, the copy reports it,
    // leaves it and goes on, still ending done.
    for (const char *existing : {"b.txt", "b.txt/", "b.txt@"})
        QTest::addRow("existing target %s", existing)
            << QString::fromLatin1(existing) << abc << 0 << -1 << -1
            << QStringList{Done, existsB, Done} << "done src/c.txt" << ac;
    // A write error on b.txt ends the run there: a.txt stays, no partial b.txt remains and c.txt
    // is never tried.
    QTest::newRow("full disk") << QString() << abc << ENOSPC << -1 << -1
                               << QStringList{Done, QStringLiteral("full disk src/b.txt 28")}
                               << "failed src/b.txt" << a;
    // A size-limit error is reported as a full disk, like ENOSPC.
    QTest::newRow("file size limit")
        << QString() << abc << EFBIG << -1 << -1
        << QStringList{Done, QStringLiteral("full disk src/b.txt 27")} << "failed src/b.txt" << a;
    // Write failures name the target path and read failures the source.
    QTest::newRow("write denied") << QString() << abc << EACCES << -1 << -1
                                  << QStringList{Done, QStringLiteral("cannot write dst/b.txt 13")}
                                  << "failed src/b.txt" << a;
    QTest::newRow("read denied") << QString() << abc << -EACCES << -1 << -1
                                 << QStringList{Done, QStringLiteral("cannot read src/b.txt 13")}
                                 << "failed src/b.txt" << a;
    // A name that is missing from src fails the run as a read error.
    QTest::newRow("missing file") << QString()
                                  << QStringList{QStringLiteral("a.txt"),
                                                 QStringLiteral("gone.txt")}
                                  << 0 << -1 << -1
                                  << QStringList{Done, QStringLiteral("cannot read src/gone.txt 2")}
                                  << "failed src/gone.txt" << a;
    // A folder is refused as not regular, with error 0, and nothing is copied.
    QTest::newRow("a folder") << QString() << QStringList{QStringLiteral("sub")} << 0 << -1 << -1
                              << QStringList{QStringLiteral("not regular src/sub 0")}
                              << "failed src/sub" << QStringList();
    // The cancel flag set after a.txt stops the run before b.txt, which becomes the path of the
    // cancelled end.
    QTest::newRow("cancel midway")
        << QString() << abc << 0 << 1 << -1 << QStringList{Done} << "cancelled src/b.txt" << a;
    // fileDone's false after b.txt ends the run as stopped at b.txt, with a.txt and b.txt copied.
    QTest::newRow("stopped after a file")
        << QString() << abc << 0 << -1 << 2 << QStringList{Done, Done} << "stopped src/b.txt" << ab;
}

void TestSelectionRuns::copy()
{
    QFETCH(QString, inTarget);
    QFETCH(QStringList, selected);
    QFETCH(int, fault);
    QFETCH(int, cancelAfter);
    QFETCH(int, stopAfter);
    QFETCH(QStringList, log);
    QFETCH(QString, end);
    QFETCH(QStringList, copied);

    // Creates the row's pre-existing entry in dst; the link points at a name that does not exist.
    if (inTarget.endsWith(QLatin1Char('/')))
        testsupport::makeDir(m_dst, inTarget.chopped(1));
    else if (inTarget.endsWith(QLatin1Char('@')))
        QVERIFY(
            QFile::link(QStringLiteral("nowhere"), m_dst + QLatin1Char('/') + inTarget.chopped(1)));
    else if (!inTarget.isEmpty())
        testsupport::makeFile(m_dst, inTarget, 1);
    if (fault != 0)
        platform::TestSeam::setCopyFaultHook(
            [fault](const QByteArray &from, const QByteArray &, qint64 done) {
                if (!from.endsWith("/b.txt"))
                    return 0;
                // Only copies from a path ending in /b.txt are faulted. A negative fault fires
                // when done is below 0, the open, and returns the errno -fault, so -EACCES gives
                // EACCES there; a positive one fires when done is 0, the first write. Every other
                // call returns 0 and the copy goes on.
                return fault < 0 ? (done < 0 ? -fault : 0) : (done == 0 ? fault : 0);
            });

    files::CopyProgress progress;
    FakeEvents events(m_tmp->path(), progress);
    events.cancelAfter = cancelAfter;
    events.stopAfter = stopAfter;
    const files::RunResult result = files::copySelection(job(selected), progress, events);

    QCOMPARE(events.log, log);
    // The end is checked as the end name plus the path relative to the root.
    QCOMPARE(endName(result.end) + QLatin1Char(' ') + events.relative(result.path), end);
    // filesTotal counts every selected name, even when the run ends early.
    QCOMPARE(progress.filesTotal.load(), selected.size());
    // A file passed over for an existing name counts as handled.
    QCOMPARE(progress.filesDone.load(),
             std::count_if(log.begin(), log.end(), [](const QString &line) {
                 return line.startsWith(QLatin1String("done ")) ||
                        line.startsWith(QLatin1String("exists "));
             }));
    // What the target holds: the copies, whole, and what was there before, untouched.
    QStringList expected = copied;
    // The pre-existing entry is listed by its bare name, without the / or @ marker, because the
    // copy must leave it in place.
    if (!inTarget.isEmpty())
        expected << (inTarget.endsWith(QLatin1Char('/')) || inTarget.endsWith(QLatin1Char('@'))
                         ? inTarget.chopped(1)
                         : inTarget);
    // The expected names are sorted to match the order entryNames is checked in.
    expected.sort();
    QCOMPARE(testsupport::entryNames(m_dst), expected);
    // Copies must match their sources byte for byte, so a short write would fail here.
    for (const QString &name : copied)
        QCOMPARE(testsupport::fileBytes(m_dst + QLatin1Char('/') + name),
                 testsupport::fileBytes(m_src + QLatin1Char('/') + name));
    // A run that ends done also carries the left pane's figures.
    if (result.end == RunEnd::Done)
        QCOMPARE(figuresText(result.figures.left), QStringLiteral("1000/400"));
}

void TestSelectionRuns::deletes_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("confirmEach");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("left"); // what src holds afterwards

    const QStringList abc{QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                          QStringLiteral("c.txt")};
    const QStringList rest{QStringLiteral(".hidden"), QStringLiteral("sub")};
    const auto ask = [](const char *name) {
        return QStringLiteral("delete? src/") + QLatin1String(name);
    };

    // Without confirmEach no question is asked; the three text files go, and .hidden and sub
    // remain.
    QTest::newRow("without asking")
        << abc << false << QList<bool>() << -1 << QStringList{Done, Done, Done} << "done " << rest;
    // Answers go to the questions in order: false for b.txt keeps it, and no Done is logged for
    // it.
    QTest::newRow("asking, the second kept")
        << abc << true << QList<bool>{true, false, true} << -1
        << QStringList{ask("a.txt"), Done, ask("b.txt"), ask("c.txt"), Done} << "done "
        << QStringList{QStringLiteral(".hidden"), QStringLiteral("b.txt"), QStringLiteral("sub")};
    // A failed delete is reported and the run goes on to the next name, still ending done.
    QTest::newRow("a missing file is told and the next goes")
        << QStringList{QStringLiteral("gone.txt"), QStringLiteral("a.txt")} << false
        << QList<bool>() << -1 << QStringList{QStringLiteral("cannot delete src/gone.txt 2"), Done}
        << "done "
        << QStringList{QStringLiteral(".hidden"), QStringLiteral("b.txt"), QStringLiteral("c.txt"),
                       QStringLiteral("sub")};
    // A folder among the names is refused with its error, and the following file is still deleted.
    QTest::newRow("a folder is not deleted")
        << QStringList{QStringLiteral("sub"), QStringLiteral("a.txt")} << false << QList<bool>()
        << -1 << QStringList{QStringLiteral("cannot delete src/sub 21"), Done} << "done "
        << QStringList{QStringLiteral(".hidden"), QStringLiteral("b.txt"), QStringLiteral("c.txt"),
                       QStringLiteral("sub")};
    // ro.txt is made read-only in deletes, yet the delete removes it.
    QTest::newRow("a read-only file goes")
        << QStringList{QStringLiteral("ro.txt")} << false << QList<bool>() << -1
        << QStringList{Done} << "done "
        << (QStringList{QStringLiteral(".hidden")} + abc + QStringList{QStringLiteral("sub")});
    // The cancel set after a.txt stops the run before b.txt, so b.txt and c.txt stay.
    QTest::newRow("cancel midway")
        << abc << false << QList<bool>() << 1 << QStringList{Done} << "cancelled src/b.txt"
        << QStringList{QStringLiteral(".hidden"), QStringLiteral("b.txt"), QStringLiteral("c.txt"),
                       QStringLiteral("sub")};
}

void TestSelectionRuns::deletes()
{
    QFETCH(QStringList, selected);
    QFETCH(bool, confirmEach);
    QFETCH(QList<bool>, answers);
    QFETCH(int, cancelAfter);
    QFETCH(QStringList, log);
    QFETCH(QString, end);
    QFETCH(QStringList, left);

    // ro.txt is made with mode 0444 for every row and removed again unless selected, so src holds
    // it only in the row that asks the delete to remove it.
    const QString readOnly = testsupport::makeFile(m_src, QStringLiteral("ro.txt"), 3);
    QVERIFY(::chmod(QFile::encodeName(readOnly).constData(), 0444) == 0);
    if (!selected.contains(QStringLiteral("ro.txt")))
        QVERIFY(QFile::remove(readOnly));

    files::CopyProgress progress;
    FakeEvents events(m_tmp->path(), progress);
    events.confirmations = answers;
    events.cancelAfter = cancelAfter;
    files::SelectionJob job = this->job(selected);
    job.confirmEach = confirmEach;
    const files::RunResult result = files::deleteSelection(job, progress, events);

    QCOMPARE(events.log, log);
    QCOMPARE(endName(result.end) + QLatin1Char(' ') + events.relative(result.path), end);
    // A delete leaves bytesTotal at -1.
    QCOMPARE(progress.bytesTotal.load(), -1);
    QCOMPARE(testsupport::entryNames(m_src), left);
}

QTEST_GUILESS_MAIN(TestSelectionRuns)
#include "tst_selectionruns.moc"
