#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

namespace mainwindow {
class MainWindow;
}

namespace app {

class AboutBox;
class SplashWindow;

// Start-up and shut-down: the splash, the main window it leads to, the help and the about
// box that the main window asks for, and the main window's close handling. The shell owns
// the main window; destroying the shell destroys it without any close handling.
class Shell : public QObject
{
    Q_OBJECT

public:
    // splashTime: how long the splash stays when nothing ends it early.
    explicit Shell(std::chrono::milliseconds splashTime = std::chrono::milliseconds(1200));
    ~Shell() override;

    // Loads the splash and shows it, or, when the stored skipSplash is set (key `check7`,
    // read as loadSettings reads it), goes straight on to FinishStartup without ever
    // showing it.
    void startupSequence();
    // Places the main window, shows it, loads the settings into its record and closes the
    // splash. Runs once, whatever asks for it first.
    void finishStartup();

    // Opens the help contents with the main window as owner.
    void showHelpContents();
    // Shows the about box, not modal; an open one is shown again as it is.
    void showAbout();

    mainwindow::MainWindow *mainWindow() const { return m_form.get(); }
    SplashWindow *splash() const; // until FinishStartup closes it
    AboutBox *aboutBox() const;   // while it is open

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::chrono::milliseconds m_splashTime;
    std::unique_ptr<mainwindow::MainWindow> m_form;
    QPointer<SplashWindow> m_splash;
    bool m_started = false;
};

} // namespace app
