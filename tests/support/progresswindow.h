#pragma once

#include <QTimer>

#include <functional>

class QWidget;

namespace testsupport {

// Cancels the progress window ("frmCopyProgress") of a run once it shows: looks every 10 ms
// for it visible; seen(window) reads what the test wants of it and says whether to cancel
// now (false: look again later); then its キャンセル is clicked and cancelled() runs (to let
// a held worker go on, once the cancel is set). Stops looking when destroyed.
class ProgressCanceller
{
public:
    explicit ProgressCanceller(std::function<bool(QWidget *)> seen,
                               std::function<void()> cancelled = {});

private:
    QTimer m_poll;
};

} // namespace testsupport
