#pragma once

#include "gui/app/logowindow.h"

#include <chrono>

class QTimer;

namespace app {

// The start-up window `frmSplash`: title and version, centred on the screen. Its timer
// `Timer1` runs from creation; its tick, a key that produces a character, or a click on
// the frame's free area raises finished(). The window does not close itself.
class SplashWindow : public LogoWindow
{
    Q_OBJECT

public:
    explicit SplashWindow(std::chrono::milliseconds interval = std::chrono::milliseconds(1200));

    void stopTimer();
    // Shows the window in the middle of the primary screen and gives it the keyboard.
    void showCentred();

Q_SIGNALS:
    void finished();

private:
    QTimer *m_timer = nullptr;
};

} // namespace app
