#include "core/settings/inifile.h"
#include "gui/app/application.h"
#include "gui/app/shell.h"
#include "gui/mainwindow/mainwindow.h"
#include "support/dialogs.h"

#include <QDialog>
#include <QtTest>

#include <chrono>

using namespace std::chrono_literals;

// Runs on a Wayland compositor (waylandsmoke.sh starts one): the compositor maps the main
// window, a shortcut opens a dialog as a window of its own that is mapped too, and closing
// the main window ends the program.
class WaylandSmoke : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startOpenDialogAndQuit();
};

void WaylandSmoke::startOpenDialogAndQuit()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    settings::IniFileTest::setExecutable(dir.path(), QStringLiteral("torvi"));
    app::setUpApplication(*qApp);

    app::Shell shell(1h);
    shell.startupSequence();
    shell.finishStartup();
    mainwindow::MainWindow *form = shell.mainWindow();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form, 20000));
    QCOMPARE(form->windowTitle(), QStringLiteral("ファイル管理"));

    // A compositor without a keyboard (weston's headless back end has none) never gives a
    // window the focus, and shortcuts act only in the active window.
    form->activateWindow();
    if (!QTest::qWaitFor([form] { return QApplication::activeWindow() == form; }, 2000)) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(form);
        QT_WARNING_POP
    }
    QCOMPARE(QApplication::activeWindow(), form);

    QTest::keyClick(form, Qt::Key_A, Qt::ControlModifier);
    QDialog *dialog = testsupport::openDialog(*form, "Form3");
    QVERIFY2(dialog, "Ctrl+A opened no make-directory dialog");
    QVERIFY(QTest::qWaitForWindowExposed(dialog, 20000));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Ｌディレクトリ作成"));
    QVERIFY(dialog->windowHandle() != form->windowHandle());

    // Closing the main window ends the event loop.
    QTimer::singleShot(0, form, &QWidget::close);
    QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    settings::IniFileTest::reset();
}

QTEST_MAIN(WaylandSmoke)
#include "waylandsmoke.moc"
