/*
 * Tests widgets::runWithProgress and the JobRunner around it. Each test passes runWithProgress a
 * lambda that runs beside the progress window. The call returns only after that lambda has
 * finished and every piece of window work it queued has run. The lambda hands work to the window
 * thread either without waiting, through WindowQueue::post, or waiting for it, through
 * runOnWindowThread. progressWindowShowsAndCancels installs a platform::TestSeam copy fault hook
 * that holds the copy after its first chunk; cleanup clears that hook after every test function,
 * so it cannot reach a later one.
 */
#include "core/files/copyprogress.h"
#include "core/platform/filecopy.h"
#include "core/platform/testseam.h"
#include "gui/widgets/copyprogress.h"
#include "gui/widgets/jobrunner.h"
#include "support/fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using platform::CopyOutcome;
using platform::CopyResult;

namespace {

// Finds the progress window among the top-level widgets by its object name; the tests use it to
// check that the window is gone once a run has ended.
bool progressWindowShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmCopyProgress") && w->isVisible())
            return true;
    return false;
}

} // namespace

class TestJobRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void windowQueueKeepsTheLoopsOrder();
    void progressWindowShowsAndCancels();
    void tellsWhenARunStartsAndEnds();

private:
    QScopedPointer<QTemporaryDir> m_tmp;
};

void TestJobRunner::init()
{
    // init runs before each test function, so each one gets a fresh temporary directory; reset
    // deletes the previous directory.
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
}

void TestJobRunner::cleanup()
{
    // This runs even after a test fails partway, so a hook left holding copies cannot slow or
    // change the next test.
    platform::TestSeam::setCopyFaultHook({});
}

// A run hands panel updates to the window without waiting and waits for its questions:
// the window thread runs them all in the loop's order, never more than MaxQueued behind,
// and the queue is worked off before the run returns.
void TestJobRunner::windowQueueKeepsTheLoopsOrder()
{
    QList<int> ran;
    QList<bool> onWindowThread;
    // posted is atomic because the loop increments it on the run's side while the notes read it on
    // the window thread.
    std::atomic<int> posted{0};
    int mostBehind = 0;
    files::CopyProgress progress;
    widgets::runWithProgress(nullptr, QStringLiteral("test"), progress, 0, [&] {
        widgets::WindowQueue window;
        for (int i = 0; i < 2000; ++i) {
            const auto note = [&, i] {
                // How far behind the window was when this note ran: if 5 notes were posted and 2
                // had run, this third note sees 5 - 2 = 3.
                mostBehind = std::max(mostBehind, posted.load() - int(ran.size()));
                ran.append(i);
                onWindowThread.append(QThread::currentThread() == qApp->thread());
            };
            // Every hundredth item (i = 99, 199, ...) is a question, 20 in all, and the run waits
            // for it; the other 1980 are posted without waiting, yet all must run in index order.
            if (i % 100 == 99) {
                posted.fetch_add(1);
                widgets::runOnWindowThread(note); // a question: the loop waits for it
            } else {
                posted.fetch_add(1);
                window.post(note);
            }
        }
    });
    // All 2000 notes must have run before runWithProgress returned, so the queue was worked off
    // before the run ended.
    QCOMPARE(ran.size(), 2000);
    for (int i = 0; i < 2000; ++i)
        QCOMPARE(ran.at(i), i);
    QVERIFY(!onWindowThread.contains(false));
    // The + 1 counts the running note itself, which is already in posted but not yet in ran.
    QVERIFY2(mostBehind <= widgets::WindowQueue::MaxQueued + 1,
             qPrintable(QString::number(mostBehind)));
}

// A large copy runs beside a window that keeps painting: the test's own timer sees the
// window with the figures of the first chunk, presses Cancel, and lets the copy go on.
void TestJobRunner::progressWindowShowsAndCancels()
{
    // Three chunks, so the copy still has chunks to go after the first one, where the hook holds
    // it.
    const qint64 size = 3 * platform::CopyChunkSize;
    const QString source = testsupport::makeFile(m_tmp->path(), QStringLiteral("video.bin"), size);
    const QString target = m_tmp->path() + QStringLiteral("/copy.bin");
    std::atomic<bool> release{false};
    // Once exactly one chunk is done, the hook sleeps in 5 ms steps until release is set or 4000
    // steps have passed, which is about 20 s; it always returns 0.
    platform::TestSeam::setCopyFaultHook([&](const QByteArray &, const QByteArray &, qint64 done) {
        for (int i = 0; done == platform::CopyChunkSize && !release.load() && i < 4000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    });

    // The byte count is formatted with the default QLocale, as the window's label is expected to
    // show it, followed by a space.
    const QString firstChunk = QLocale().toString(platform::CopyChunkSize);
    QString title, name, bytes;
    QTimer poll;
    // The poll runs in the test thread's event loop while runWithProgress has not yet returned.
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("frmCopyProgress") && w->isVisible())
                window = w;
        }
        if (!window)
            return;
        auto *bytesLabel = window->findChild<QLabel *>(QStringLiteral("lblBytes"));
        // The poll waits until the label shows the first chunk; the hook holds the copy there, so
        // the figures read below cannot change.
        if (!bytesLabel || !bytesLabel->text().startsWith(firstChunk + QLatin1Char(' ')))
            return;
        poll.stop();
        title = window->windowTitle();
        name = window->findChild<QLabel *>(QStringLiteral("lblCurrent"))->text();
        bytes = bytesLabel->text();
        auto *cancel = window->findChild<QPushButton *>(QStringLiteral("cmdCancel"));
        QCOMPARE(cancel->text(), QStringLiteral("キャンセル"));
        // The progress callback returns false once cancelRequested is set, and the test expects
        // this click to set it.
        QTest::mouseClick(cancel, Qt::LeftButton);
        // Release lets the held copy reach its next progress call, where it sees the cancel.
        release.store(true);
    });
    poll.start(10);

    files::CopyProgress progress;
    // bytesTotal is set before the run because the control's callback stores only bytesDone.
    progress.bytesTotal.store(size);
    progress.setCurrentName(QStringLiteral("video.bin"));
    platform::CopyControl control;
    control.progress = [&progress](qint64 done, qint64) {
        progress.bytesDone.store(done);
        return !progress.cancelRequested.load();
    };
    CopyResult r;
    widgets::runWithProgress(nullptr, QStringLiteral("ファイルコピー"), progress, 0,
                             [&] { r = platform::copyFile(source, target, control); });
    release.store(true);
    QCOMPARE(r.outcome, CopyOutcome::Cancelled);
    QCOMPARE(title, QStringLiteral("ファイルコピー"));
    QCOMPARE(name, QStringLiteral("video.bin"));
    // The expected label text is the first chunk over the whole size, formatted by
    // formatByteCount.
    QCOMPARE(bytes, widgets::formatByteCount(platform::CopyChunkSize, size));
    // A cancelled copy must leave no target file behind.
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!progressWindowShown());
}

// Whoever must hold back during a run is told once as it starts and once when it has
// ended and its window is gone, both on the window's thread.
void TestJobRunner::tellsWhenARunStartsAndEnds()
{
    // The runner is a singleton that outlives this test, and the lambdas capture locals by
    // reference, so both connections are removed after the run.
    widgets::JobRunner &runner = widgets::JobRunner::instance();
    QStringList seen;
    const QMetaObject::Connection started =
        connect(&runner, &widgets::JobRunner::runStarted, this,
                [&] { seen << QStringLiteral("started %1").arg(runner.running()); });
    const QMetaObject::Connection finished =
        connect(&runner, &widgets::JobRunner::runFinished, this, [&] {
            seen << QStringLiteral("finished %1 window %2")
                        .arg(runner.running())
                        .arg(progressWindowShown());
        });
    files::CopyProgress progress;
    QVERIFY(!runner.running());
    widgets::runWithProgress(nullptr, QStringLiteral("test"), progress, 0, [&] {
        // The work note is added on the window thread, the same thread as both signals, so the
        // order in seen reflects the order of the events.
        widgets::runOnWindowThread(
            [&] { seen << QStringLiteral("work %1").arg(runner.running()); });
    });
    disconnect(started);
    disconnect(finished);
    QCOMPARE(seen, (QStringList{QStringLiteral("started 1"), QStringLiteral("work 1"),
                                QStringLiteral("finished 0 window 0")}));
}

QTEST_MAIN(TestJobRunner)
#include "tst_jobrunner.moc"
