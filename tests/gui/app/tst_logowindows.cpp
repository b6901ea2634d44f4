/*
 * Tests the splash window and the about box: their texts and layout in twips, how the about box is
 * reused while open, how keys reach it, and which user actions close each window. `init` points
 * the settings lookup at a fresh temporary directory under the executable name "torvi", and
 * `cleanup` undoes this before the directory is deleted. `startedShell` runs both start-up stages
 * directly, with an hour-long splash time so the splash timer never fires during a test.
 * `closeRules` is driven by a table of two windows crossed with thirteen actions, and `act` turns
 * each action name into a key click or a left click on a named child.
 */
#include "core/settings/inifile.h"
#include "gui/app/aboutbox.h"
#include "gui/app/logowindow.h"
#include "gui/app/shell.h"
#include "gui/app/splashwindow.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/widgets/look.h"

#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include <QLabel>
#include <QShortcut>

#include <QScopeGuard>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using widgets::twipsToPixels;

namespace {

// Lets expected sizes be written in the same twips units the layout uses, each side converted on
// its own.
QSize twipsSize(int width, int height)
{
    return QSize(twipsToPixels(width), twipsToPixels(height));
}

// What a user does to a logo window: a key, or a left click on one of its parts.
void act(QWidget *window, const QString &action)
{
    // Frame1 is required for every action, not only clicks, so a window without it fails before
    // any input is sent.
    const auto *frame = window->findChild<QWidget *>(QStringLiteral("Frame1"));
    QVERIFY(frame);
    if (action.startsWith(QLatin1String("click "))) {
        // `mid(6)` drops the six characters of "click ", so "click imgLogo" looks up the child
        // "imgLogo".
        auto *target = window->findChild<QWidget *>(action.mid(6));
        QVERIFY(target);
        // Labels and the logo are clicked at their centre; only the frame needs a chosen spot,
        // because its centre may be covered by a child.
        QPoint point = target->rect().center();
        if (target == frame) {
            // A free spot of the frame: below the logo, left of the version.
            point = QPoint(twipsToPixels(300), twipsToPixels(3800));
            // Proves the click really lands on the frame itself and not on a label that would
            // swallow it.
            QCOMPARE(frame->childAt(point), nullptr);
        }
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, point);
        return;
    }
    // Built once and holding only the key names `closeRules_data` uses; any other name fails the
    // check below.
    static const QHash<QString, Qt::Key> keys{
        {QStringLiteral("Enter"), Qt::Key_Return}, {QStringLiteral("Esc"), Qt::Key_Escape},
        {QStringLiteral("space"), Qt::Key_Space},  {QStringLiteral("a"), Qt::Key_A},
        {QStringLiteral("7"), Qt::Key_7},          {QStringLiteral("Left"), Qt::Key_Left},
        {QStringLiteral("Down"), Qt::Key_Down},    {QStringLiteral("F1"), Qt::Key_F1},
        {QStringLiteral("Shift"), Qt::Key_Shift},
    };
    // A failed QVERIFY returns only from `act`, so the caller must check `currentTestFailed`
    // itself.
    QVERIFY(keys.contains(action));
    QTest::keyClick(window, keys.value(action));
}

} // namespace

class TestLogoWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void versionText();
    void aboutBoxLooks();
    void aboutBoxShownAgainUnchanged();
    void mainWindowShortcutsRestInAboutBox();
    void splashLooksLikeIt();
    void closeRules_data();
    void closeRules();

private:
    std::unique_ptr<app::Shell> startedShell();

    // Recreated in each `init`, so every test starts from a directory with no settings file.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLogoWindows::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Makes the temporary directory the executable's location, so settings are read from and
    // written there.
    settings::IniFileTest::setExecutable(m_dir->path(), QStringLiteral("torvi"));
}

void TestLogoWindows::cleanup()
{
    // Reset before the directory is removed, so no later test is pointed at a deleted path.
    settings::IniFileTest::reset();
    m_dir.reset();
}

std::unique_ptr<app::Shell> TestLogoWindows::startedShell()
{
    // With an hour's splash time the timer cannot end the splash; `finishStartup` does that step
    // instead.
    auto shell = std::make_unique<app::Shell>(1h);
    shell->startupSequence();
    shell->finishStartup();
    return shell;
}

void TestLogoWindows::versionText()
{
    QCOMPARE(app::versionText(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.1.2"));
}

void TestLogoWindows::aboutBoxLooks()
{
    auto shell = startedShell();
    // The box is created in answer to this signal from the main window.
    Q_EMIT shell->mainWindow()->aboutRequested();
    app::AboutBox *box = shell->aboutBox();
    QVERIFY(box);
    QCOMPARE(box->objectName(), QStringLiteral("Form5"));
    QVERIFY(box->isVisible());
    // Non-modal, frameless, and a child of the main window, so the main window stays usable while
    // it is open.
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QCOMPARE(box->windowType(), Qt::Dialog);
    QVERIFY(box->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(box->parentWidget(), shell->mainWindow());
    QCOMPARE(box->findChild<QLabel *>(QStringLiteral("lblVersion"))->text(),
             QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.1.2"));
    QCOMPARE(box->findChild<QLabel *>(QStringLiteral("lblProductName"))->text(),
             QStringLiteral("ファイル管理"));
    const auto *frame = box->findChild<QWidget *>(QStringLiteral("Frame1"));
    QCOMPARE(frame->size(), twipsSize(7080, 4050));
    // The client area lies at 3930, 3570 on the screen; the frame at 150, 60 within it.
    QCOMPARE(frame->mapToGlobal(QPoint(0, 0)),
             QPoint(twipsToPixels(3930 + 150), twipsToPixels(3570 + 60)));
    const auto *logo = box->findChild<QLabel *>(QStringLiteral("imgLogo"));
    QCOMPARE(logo->geometry(), widgets::twipsRect(360, 795, 1815, 2385));
    // The picture matches its label exactly, so it is neither scaled nor cropped.
    QCOMPARE(logo->pixmap().size(), logo->size());
    // Equal minimum and maximum sizes mean the box cannot be resized.
    QVERIFY(box->minimumSize() == box->maximumSize());
}

void TestLogoWindows::aboutBoxShownAgainUnchanged()
{
    auto shell = startedShell();
    Q_EMIT shell->mainWindow()->aboutRequested();
    // A QPointer, so the later deletion of the box can be detected.
    QPointer<app::AboutBox> first = shell->aboutBox();
    auto *version = first->findChild<QLabel *>(QStringLiteral("lblVersion"));
    // The text and position are changed so that a rebuilt box, or one moved back into place, would
    // show up below.
    version->setText(QStringLiteral("changed"));
    first->move(first->pos() + QPoint(40, 30));
    const QPoint moved = first->pos();

    Q_EMIT shell->mainWindow()->aboutRequested();
    QCOMPARE(shell->aboutBox(), first.data());
    QCOMPARE(version->text(), QStringLiteral("changed"));
    QCOMPARE(first->pos(), moved);
    // Asking again while the box is open adds no second box under the main window.
    QCOMPARE(shell->mainWindow()->findChildren<app::AboutBox *>().size(), 1);

    // Closed, it is discarded; the next opening loads afresh.
    QTest::keyClick(first, Qt::Key_Return);
    // Polled, because the deletion may only happen once the event loop runs.
    QTRY_VERIFY(first.isNull());
    Q_EMIT shell->mainWindow()->aboutRequested();
    // The new box shows the loaded version text, not "changed".
    QCOMPARE(shell->aboutBox()->findChild<QLabel *>(QStringLiteral("lblVersion"))->text(),
             QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.1.2"));
}

void TestLogoWindows::mainWindowShortcutsRestInAboutBox()
{
    auto shell = startedShell();
    mainwindow::MainWindow *form = shell->mainWindow();
    QSignalSpy pressed(form,
                       &mainwindow::MainWindow::commandStarted); // F1 is the Help menu's "目次"
    // The help document is not beside the test: its message is recorded, not shown.
    widgets::TestSeam::startRecording();
    // The guard stops recording even when a failed check returns early.
    const auto stop = qScopeGuard([] { widgets::TestSeam::stopRecording(); });
    // The key goes through the window's shortcut handling, which needs that window active;
    // activation is waited for first.
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::keyClick(form, Qt::Key_F1);
    QCOMPARE(pressed.count(), 1);

    Q_EMIT form->aboutRequested();
    app::AboutBox *box = shell->aboutBox();
    QApplication::setActiveWindow(box);
    QVERIFY(QTest::qWaitForWindowActive(box));
    QTest::keyClick(box, Qt::Key_F1);
    // The count stays at 1: F1 in the about box does not reach the main window's command, and the
    // box stays open.
    QCOMPARE(pressed.count(), 1);
    QVERIFY(box->isVisible());
}

void TestLogoWindows::splashLooksLikeIt()
{
    // Built directly, without a shell; the long time keeps its timer from closing it during the
    // checks.
    app::SplashWindow splash(1h);
    QCOMPARE(splash.findChild<QLabel *>(QStringLiteral("lblVersion"))->text(),
             QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.1.2"));
    QCOMPARE(splash.findChild<QLabel *>(QStringLiteral("lblProductName"))->text(),
             QStringLiteral("ファイル管理"));
    QCOMPARE(splash.findChild<QWidget *>(QStringLiteral("Frame1"))->geometry().size(),
             twipsSize(7080, 4050));
    // The version text stays inside the frame whatever the font's width.
    const auto *frame = splash.findChild<QWidget *>(QStringLiteral("Frame1"));
    const auto *version = splash.findChild<QLabel *>(QStringLiteral("lblVersion"));
    QVERIFY(frame->rect().contains(version->geometry()));
}

void TestLogoWindows::closeRules_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("ends");

    // Each action paired with whether it ends the window: Enter, Esc, space, a letter, a digit or
    // a click on the bare frame ends it; arrows, F1, Shift and clicks on the logo or labels do
    // not.
    const QList<std::pair<const char *, bool>> actions{
        {"Enter", true},
        {"Esc", true},
        {"space", true},
        {"a", true},
        {"7", true},
        {"click Frame1", true},
        {"Left", false},
        {"Down", false},
        {"F1", false},
        {"Shift", false},
        {"click imgLogo", false},
        {"click lblProductName", false},
        {"click lblVersion", false},
    };
    // 2 windows × 13 actions gives 26 rows, named for example "Form5 click imgLogo".
    for (const char *window : {"frmSplash", "Form5"}) {
        for (const auto &[action, ends] : actions) {
            QTest::addRow("%s %s", window, action)
                << QString::fromLatin1(window) << QString::fromLatin1(action) << ends;
        }
    }
}

void TestLogoWindows::closeRules()
{
    QFETCH(QString, window);
    QFETCH(QString, action);
    QFETCH(bool, ends);
    // A fresh shell for each row; the long splash time means only the action under test can end
    // the splash.
    app::Shell shell(1h);
    shell.startupSequence();
    QWidget *target = shell.splash();
    // The about box exists only after start-up finishes, so for Form5 the splash stage is
    // completed first.
    if (window == QLatin1String("Form5")) {
        shell.finishStartup();
        Q_EMIT shell.mainWindow()->aboutRequested();
        target = shell.aboutBox();
    }
    QVERIFY(target);
    QPointer<QWidget> watched = target;
    act(target, action);
    // `act` may have failed without ending this function, so the checks stop here.
    if (QTest::currentTestFailed())
        return;
    // Lets close handling that was posted to the event loop run before the checks.
    QCoreApplication::processEvents();
    if (window == QLatin1String("frmSplash")) {
        // The splash's end is the second stage of start-up.
        QCOMPARE(shell.mainWindow() != nullptr, ends);
        QCOMPARE(shell.splash() == nullptr, ends);
    } else {
        // A closed box may either be gone or only hidden; both count as ended.
        QCOMPARE(shell.aboutBox() == nullptr || !shell.aboutBox()->isVisible(), ends);
        // The main window stays whatever happens to the about box.
        QVERIFY(shell.mainWindow()->isVisible());
    }
    // Deletion is polled because it may be deferred; a window that stays must still be visible.
    if (ends)
        QTRY_VERIFY(watched.isNull());
    else
        QVERIFY(watched->isVisible());
}

QTEST_MAIN(TestLogoWindows)
#include "tst_logowindows.moc"
