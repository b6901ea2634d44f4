#include "gui/widgets/copyprogress.h"

#include "core/platform/fs.h"
#include "core/platform/namecodec.h"
#include "core/platform/termination.h"
#include "gui/widgets/messagebox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <thread>

namespace widgets {

namespace {

// How often the window reads the figures: often enough to look alive, rarely enough
// to cost nothing.
constexpr int RefreshIntervalMs = 250;

// How long a run may take to stop once the program is told to end: a copy cleans up in
// far less, a worker held by a file system that does not answer never does.
constexpr qint64 AbandonAfterMs = 500;

QLabel *addLabel(QVBoxLayout *layout, QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return label;
}

} // namespace

QString formatByteCount(qint64 done, qint64 total)
{
    const QLocale locale;
    return locale.toString(done) + QStringLiteral(" / ") + locale.toString(total) +
           QStringLiteral(" バイト");
}

QString formatSpeed(qint64 bytesPerSecond)
{
    const QLocale locale;
    // Whole numbers only: KB/秒 keeps slow media readable, MB/秒 fast ones short.
    if (bytesPerSecond >= (qint64(10) << 20))
        return QStringLiteral("速度: ") + locale.toString(bytesPerSecond >> 20) +
               QStringLiteral(" MB/秒");
    return QStringLiteral("速度: ") + locale.toString(bytesPerSecond >> 10) +
           QStringLiteral(" KB/秒");
}

CopyProgressWindow::CopyProgressWindow(QWidget *owner, const QString &title,
                                       files::CopyProgress &progress)
    : QDialog(owner), m_progress(progress)
{
    setObjectName(QStringLiteral("frmCopyProgress"));
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);

    auto *layout = new QVBoxLayout(this);
    m_current = addLabel(layout, this, "lblCurrent");
    m_current->setMinimumWidth(360);
    m_files = addLabel(layout, this, "lblFiles");
    m_bytes = addLabel(layout, this, "lblBytes");
    m_speed = addLabel(layout, this, "lblSpeed");
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("barProgress"));
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &CopyProgressWindow::requestCancel);

    m_timer = new QTimer(this);
    m_timer->setInterval(RefreshIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &CopyProgressWindow::refresh);
    m_timer->start();
    m_clock.start();
    refresh();
}

void CopyProgressWindow::refresh()
{
    const qint64 done = m_progress.bytesDone.load();
    const qint64 total = m_progress.bytesTotal.load();
    const qint64 filesTotal = m_progress.filesTotal.load();
    const QLocale locale;
    m_current->setText(m_progress.currentName());
    m_files->setVisible(filesTotal >= 0);
    if (filesTotal >= 0)
        m_files->setText(QStringLiteral("ファイル数: ") +
                         locale.toString(m_progress.filesDone.load()) + QStringLiteral(" / ") +
                         locale.toString(filesTotal));
    // A delete moves no bytes: neither bytes nor a speed are shown for it.
    const bool countsBytes = total >= 0;
    m_bytes->setVisible(countsBytes);
    m_speed->setVisible(countsBytes);
    if (countsBytes) {
        m_bytes->setText(formatByteCount(done, total));
        const qint64 ms = m_clock.elapsed();
        m_speed->setText(formatSpeed(ms > 0 ? done * 1000 / ms : 0));
    }
    // The bar follows the bytes; where there are none to follow, the files.
    if (total > 0)
        m_bar->setValue(static_cast<int>(done * 1000 / total));
    else if (filesTotal > 0)
        m_bar->setValue(static_cast<int>(m_progress.filesDone.load() * 1000 / filesTotal));
    else
        m_bar->setValue(0);
}

void CopyProgressWindow::finish()
{
    m_finished = true;
    m_timer->stop();
    hide();
}

void CopyProgressWindow::requestCancel()
{
    m_progress.cancelRequested.store(true);
    m_cancel->setEnabled(false);
}

void CopyProgressWindow::reject()
{
    // Esc: the same as Cancel; the window goes when the worker has stopped.
    requestCancel();
}

void CopyProgressWindow::closeEvent(QCloseEvent *event)
{
    if (m_finished) {
        event->accept();
        return;
    }
    requestCancel();
    event->ignore();
}

void runWithProgress(QWidget *owner, const QString &title, files::CopyProgress &progress,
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

platform::CopyResult copyFileShowingProgress(QWidget *owner, const QString &source,
                                             const QString &target)
{
    const std::optional<qint64> length = platform::fileLength(source);
    if (!length || *length <= ProgressThreshold)
        return platform::copyFile(source, target);

    files::CopyProgress progress;
    progress.bytesTotal.store(*length);
    progress.setCurrentName(
        platform::displayName(source.mid(source.lastIndexOf(platform::Separator) + 1)));
    platform::CopyControl control;
    control.progress = [&progress](qint64 done, qint64 total) {
        progress.bytesDone.store(done);
        progress.bytesTotal.store(total);
        return !progress.cancelRequested.load();
    };
    platform::CopyResult result;
    runWithProgress(owner, QStringLiteral("ファイルコピー"), progress, 0,
                    [&] { result = platform::copyFile(source, target, control); });
    return result;
}

} // namespace widgets
