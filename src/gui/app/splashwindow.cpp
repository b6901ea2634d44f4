/*
 * Sets up the splash's timer so that both its tick and the window's own dismissal end in
 * finished(), and shows the window centred on the primary screen.
 */
#include "gui/app/splashwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace app {

SplashWindow::SplashWindow(std::chrono::milliseconds interval) : LogoWindow(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("frmSplash"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    // The timer is not single-shot, so each interval raises finished() again until stopTimer is
    // called.
    m_timer->setInterval(interval);
    connect(m_timer, &QTimer::timeout, this, &SplashWindow::finished);
    connect(this, &LogoWindow::dismissed, this, &SplashWindow::finished);
    m_timer->start();
}

void SplashWindow::stopTimer()
{
    m_timer->stop();
}

void SplashWindow::showCentred()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect place = rect();
        place.moveCenter(screen->geometry().center());
        move(place.topLeft());
    }
    show();
    raise();
    activateWindow();
}

} // namespace app
