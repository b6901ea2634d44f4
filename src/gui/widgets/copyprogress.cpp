/*
 * Shows how far a worker's run has got by polling a shared files::CopyProgress rather than being
 * told of each step. A 250 ms timer calls refresh, which loads the counters and shows the file
 * count only when filesTotal is not negative, and bytes and speed only when bytesTotal is not
 * negative. Cancel, Esc and the close button all set cancelRequested and disable the button. The
 * window refuses to close until the caller calls finish, which stops the polling and hides it.
 */
#include "gui/widgets/copyprogress.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace widgets {

namespace {

// How often the window reads the figures: often enough to look alive, rarely enough
// to cost nothing.
constexpr int RefreshIntervalMs = 250;

// Plain text, so a file name containing markup characters is shown exactly as it is.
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
    // Below 10 MiB/s (10485760 bytes) the value is shifted down to KiB: 5,000,000 B/s shows 4882
    // KB/秒, while 20,971,520 B/s shows 20 MB/秒.
    return QStringLiteral("速度: ") + locale.toString(bytesPerSecond >> 10) +
           QStringLiteral(" KB/秒");
}

CopyProgressWindow::CopyProgressWindow(QWidget *owner, const QString &title,
                                       files::CopyProgress &progress)
    : QDialog(owner), m_progress(progress)
{
    setObjectName(QStringLiteral("frmCopyProgress"));
    setWindowTitle(title);
    // Only the title and close hints are kept, so the frame offers no minimise or maximise button.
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
    // A range of 0 to 1000 lets the bar move in tenths of a percent.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Without this, Enter in the dialog would press Cancel and stop the run.
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &CopyProgressWindow::requestCancel);

    m_timer = new QTimer(this);
    m_timer->setInterval(RefreshIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &CopyProgressWindow::refresh);
    m_timer->start();
    // The speed is the average since the window was made, not since the last refresh.
    m_clock.start();
    // The first figures appear at once instead of after the first 250 ms tick.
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
        // The check against zero elapsed time avoids a division by zero on the first refresh;
        // 3,000,000 bytes after 1500 ms gives 2,000,000 B/s.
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

// After this, the timer no longer reads m_progress, and closeEvent lets the window go.
void CopyProgressWindow::finish()
{
    m_finished = true;
    m_timer->stop();
    hide();
}

// This only raises the flag, and the worker must notice it. The button stays disabled, so the
// request is made once.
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
    // The window stays open until finish.
    event->ignore();
}

} // namespace widgets
