#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class QWidget;

namespace files {
class CopyProgress;
}

// Every long run of the window (the copy and the delete of selected files, the tree copy)
// goes through here: its work runs on one worker thread while the window's thread keeps
// painting; what the work must ask or show runs on the window's thread in the work's order
// (runOnWindowThread), panel updates are handed over without waiting (WindowQueue), and
// one progress window with Cancel shows after RunShowDelayMs.
namespace widgets {

// How long a run waits before its progress window shows: a short run ends unseen.
inline constexpr int RunShowDelayMs = 400;

// Tells whoever must hold back while a run goes on (a pane that would read its folder
// again) when one starts and when it has ended. Signals come on the window's thread.
class JobRunner : public QObject
{
    Q_OBJECT

public:
    static JobRunner &instance();
    // Whether a run is going on now.
    bool running() const { return m_depth > 0; }

Q_SIGNALS:
    // A run starts: its work is about to go to the worker.
    void runStarted();
    // The run has ended and its progress window is gone; the caller's refreshes follow.
    void runFinished();

private:
    friend void runWithProgress(QWidget *, const QString &, files::CopyProgress &, int,
                                const std::function<void()> &);
    JobRunner() = default;
    int m_depth = 0;
};

// Runs work on a worker thread and returns when it has returned. Meanwhile the calling
// (window) thread runs its event loop, so windows keep painting; user input is held
// back until, after showDelayMs, the progress window (title) appears, modal to every
// window. Ending the program (SIGTERM and the like) cancels the work.
void runWithProgress(QWidget *owner, const QString &title, files::CopyProgress &progress,
                     int showDelayMs, const std::function<void()> &work);

// From a worker of runWithProgress: runs fn on the window thread (for a question or a
// message) and waits for it. On the window thread itself fn simply runs.
void runOnWindowThread(const std::function<void()> &fn);

// From a worker of runWithProgress: hands work to the window thread without waiting for
// it. Each piece runs after everything the worker handed over before it, whether posted
// here or run through runOnWindowThread, so the window sees the loop's order. At most
// MaxQueued pieces wait at a time; beyond that the worker waits until the window has
// caught up, so the window never has a long backlog to work through in one go. On the
// window thread itself a piece simply runs. Destroying the queue waits for all of it.
class WindowQueue
{
public:
    static constexpr int MaxQueued = 32;

    WindowQueue() = default;
    ~WindowQueue();
    WindowQueue(const WindowQueue &) = delete;
    WindowQueue &operator=(const WindowQueue &) = delete;

    void post(std::function<void()> fn);
    // Returns once every piece posted so far has run.
    void drain();

private:
    std::atomic<int> m_queued{0};
};

} // namespace widgets
