#pragma once

#include "core/files/copyprogress.h"
#include "core/platform/filecopy.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// Long copies run on a worker thread while the window's thread keeps painting and shows
// how far they are, with a Cancel button. The worker writes the figures; the window
// reads them a few times a second, so a copy of many small files costs nothing extra.
namespace widgets {

// The progress window (`frmCopyProgress`): the name being copied (`lblCurrent`), the
// files done of all (`lblFiles`, only for several files), the bytes done of all
// (`lblBytes`) and the speed (`lblSpeed`), both only for a run that moves bytes, a bar
// (`barProgress`) and "キャンセル" (`cmdCancel`). Cancel, Esc and the close button all ask the
// worker to stop; the window stays until it has.
class CopyProgressWindow : public QDialog
{
    Q_OBJECT

public:
    CopyProgressWindow(QWidget *owner, const QString &title, files::CopyProgress &progress);

    // Reads the figures now (the window also does so on its own timer).
    void refresh();
    // The work has ended: the window may close now.
    void finish();

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void requestCancel();

    files::CopyProgress &m_progress;
    QLabel *m_current = nullptr;
    QLabel *m_files = nullptr;
    QLabel *m_bytes = nullptr;
    QLabel *m_speed = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_clock;
    bool m_finished = false;
};

// Runs work on a worker thread and returns when it has returned. Meanwhile the calling
// (window) thread runs its event loop, so windows keep painting; user input is held
// back until, after showDelayMs, the progress window appears, modal to every window.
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

// How long a run over many files waits before its progress window shows: a short run
// ends unseen.
inline constexpr int RunShowDelayMs = 400;

// Files above this length are copied with the progress window.
inline constexpr qint64 ProgressThreshold = qint64(8) << 20;

// platform::copyFile() for a command of the window: a source longer than ProgressThreshold is
// copied on a worker thread with a progress window owned by owner (title
// "ファイルコピー"); its Cancel ends the copy with CopyOutcome::Cancelled and no target.
platform::CopyResult copyFileShowingProgress(QWidget *owner, const QString &source,
                                             const QString &target);

// Texts of the window, exposed for its tests.
QString formatByteCount(qint64 done, qint64 total);
QString formatSpeed(qint64 bytesPerSecond);

} // namespace widgets
