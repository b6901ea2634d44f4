#include "gui/widgets/jobrunner.h"

#include "core/files/copyprogress.h"
#include "core/platform/termination.h"
#include "gui/widgets/copyprogress.h"
#include "gui/widgets/messagebox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <thread>

namespace widgets {

namespace {

// How long a run may take to stop once the program is told to end: a copy cleans up in
// far less, a worker held by a file system that does not answer never does.
constexpr qint64 AbandonAfterMs = 500;

void runOnWorker(QWidget *owner, const QString &title, files::CopyProgress &progress,
                 int showDelayMs, const std::function<void()> &work);

} // namespace

JobRunner &JobRunner::instance()
{
    static JobRunner runner;
    return runner;
}

void runWithProgress(QWidget *owner, const QString &title, files::CopyProgress &progress,
                     int showDelayMs, const std::function<void()> &work)
{
    JobRunner &runner = JobRunner::instance();
    ++runner.m_depth;
    Q_EMIT runner.runStarted();
    runOnWorker(owner, title, progress, showDelayMs, work);
    --runner.m_depth;
    Q_EMIT runner.runFinished();
}

namespace {

void runOnWorker(QWidget *owner, const QString &title, files::CopyProgress &progress,
                 int showDelayMs, const std::function<void()> &work)
{
    // Ending the program cancels the work; the program goes once it has cleaned up.
    const platform::CancelOnTermination cancelOnTermination(progress.cancelRequested);
    CopyProgressWindow window(owner, title, progress);
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done.store(true);
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });

    if (showDelayMs > 0) {
        // A short copy ends before anything shows; until the window is up, clicks and
        // keys wait in the queue instead of starting other commands. The time a question
        // or message of the run is open does not count: the window shown the moment one
        // closes would take the activation the owner is being given back (and when the
        // run ends at once, leave no window of the program active at all).
        QTimer delay;
        delay.setSingleShot(true);
        QObject::connect(&delay, &QTimer::timeout, &loop, &QEventLoop::quit);
        qint64 quietSince = steadyClockMs();
        while (!done.load() && !platform::terminationSignal()) {
            quietSince = std::max(quietSince, lastMessageClosedMs());
            const qint64 remaining = quietSince + showDelayMs - steadyClockMs();
            if (remaining <= 0)
                break;
            delay.start(static_cast<int>(remaining));
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
    }
    if (!done.load() && !platform::terminationSignal()) {
        window.refresh();
        window.show();
        loop.exec();
    }
    // Once the program is quitting every event loop returns at once; the worker may
    // still need this thread for a question or a message before it can end. A worker
    // that has not ended AbandonAfterMs after the request to end is held by a system call
    // (a dead mount): the process ends without it.
    QTimer tick;
    tick.start(20);
    std::optional<qint64> abandonAt;
    while (!done.load()) {
        if (platform::terminationSignal() && !abandonAt)
            abandonAt = steadyClockMs() + AbandonAfterMs;
        if (abandonAt && steadyClockMs() >= *abandonAt)
            platform::abandonWorkersAndEnd();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    worker.join();
    window.finish();
}

} // namespace

void runOnWindowThread(const std::function<void()> &fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(
        app, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

WindowQueue::~WindowQueue()
{
    drain();
}

void WindowQueue::post(std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    if (m_queued.load() >= MaxQueued)
        drain();
    m_queued.fetch_add(1);
    QMetaObject::invokeMethod(
        app,
        [this, fn = std::move(fn)] {
            fn();
            m_queued.fetch_sub(1);
        },
        Qt::QueuedConnection);
}

void WindowQueue::drain()
{
    // Posted events run in the order they were posted: once this one has run, so has
    // every piece before it.
    if (m_queued.load() > 0)
        runOnWindowThread([] {});
}

} // namespace widgets
