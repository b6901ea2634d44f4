#include "gui/app/shell.h"

#include "core/settings/settingsstore.h"
#include "gui/app/aboutbox.h"
#include "gui/app/splashwindow.h"
#include "gui/app/windowposition.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/settings/savefailure.h"
#include "gui/widgets/help.h"
#include "gui/widgets/singleinstance.h"

#include <QCoreApplication>
#include <QEvent>

namespace app {

namespace {

const QString HelpFile = QStringLiteral("torvi103.hlp");
const QString AboutBoxName = QStringLiteral("Form5");

} // namespace

Shell::Shell(std::chrono::milliseconds splashTime) : m_splashTime(splashTime)
{
}

Shell::~Shell()
{
    delete m_splash.data();
    if (m_form)
        m_form->removeEventFilter(this);
}

SplashWindow *Shell::splash() const
{
    return m_splash;
}

AboutBox *Shell::aboutBox() const
{
    return widgets::openInstance<AboutBox>(m_form.get(), AboutBoxName);
}

void Shell::startupSequence()
{
    m_splash = new SplashWindow(m_splashTime);
    connect(m_splash, &SplashWindow::finished, this, &Shell::finishStartup);
    if (settings::loadCheckSetting(&settings::SettingsRecord::skipSplash)) {
        m_splash->stopTimer();
        finishStartup();
        return;
    }
    m_splash->showCentred();
}

void Shell::finishStartup()
{
    if (m_started)
        return;
    m_started = true;
    m_form = std::make_unique<mainwindow::MainWindow>();
    m_form->installEventFilter(this);
    connect(m_form.get(), &mainwindow::MainWindow::helpContentsRequested, this,
            &Shell::showHelpContents);
    connect(m_form.get(), &mainwindow::MainWindow::aboutRequested, this, &Shell::showAbout);
    // Placed before it is shown: the window manager then frames it with its outer corner
    // at the stored place. Placed after, the place would go to the client area of a window
    // not yet framed, while closing stores the outer corner, and the window would creep.
    restoreWindowPosition(*m_form);
    m_form->show();
    settings::loadSettings(m_form->record());
    if (m_splash) {
        // This may run inside the splash's own key or click handling: delete it later.
        SplashWindow *splash = m_splash;
        m_splash = nullptr;
        splash->stopTimer();
        splash->hide();
        splash->deleteLater();
    }
}

void Shell::showHelpContents()
{
    widgets::showHelpContents(m_form.get(), HelpFile);
}

void Shell::showAbout()
{
    QWidget *owner = m_form.get();
    widgets::showSingleInstance<AboutBox>(owner, AboutBoxName,
                                          [owner] { return new AboutBox(owner); });
}

bool Shell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form.get() && event->type() == QEvent::Close) {
        settings::reportSaveFailure(m_form.get(), saveWindowPosition(*m_form, m_form->record()));
        // The program ends with its main window; other windows go without being asked.
        QCoreApplication::exit(0);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace app
