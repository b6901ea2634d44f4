#pragma once

#include "core/files/copyprogress.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// A long run (jobrunner.h) shows how far it is, with a Cancel button. The worker writes the
// figures; the window reads them a few times a second, so a copy of many small files costs
// nothing extra.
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

// Texts of the window, exposed for its tests.
QString formatByteCount(qint64 done, qint64 total);
QString formatSpeed(qint64 bytesPerSecond);

} // namespace widgets
