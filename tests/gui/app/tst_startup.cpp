/*
 * Tests start-up and shut-down: the splash and its timer, the check7 setting that skips the
 * splash, loading settings into the main window's record, restoring the stored window place, and
 * writing it back on close. It also covers an unwritable executable directory, an unknown window
 * place, a full disk and an unlistable start folder. `init` gives each test a temporary executable
 * directory, its own XDG_CONFIG_HOME and message recording, and `cleanup` requires that no message
 * was recorded before restoring the environment. Most tests use `startWithoutSplash` to run both
 * start-up stages directly. Settings files are set up with `putFile` and checked byte for byte
 * with `fileBytes`.
 */
#include "core/platform/drives.h"
#include "core/platform/fs.h"
#include "core/settings/inifile.h"
#include "gui/app/shell.h"
#include "gui/app/splashwindow.h"
#include "gui/app/windowposition.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/widgets/look.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "gui/widgets/windowplace.h"
#include "support/fixture.h"
#include "support/fulldisk.h"
#include "support/realfaults.h"

#include <QtTest>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <sys/stat.h>

using namespace std::chrono_literals;
using testsupport::fileBytes;
using testsupport::putFile;
using widgets::twipsToPixels;

namespace {

// The text a pixel coordinate is stored as.
QByteArray twipsText(int pixels)
{
    // `lround` rounds to the nearest whole twip, halves away from zero; for example 150.5 twips
    // becomes "151".
    return QByteArray::number(qlonglong(std::lround(widgets::pixelsToTwips(pixels))));
}

QPoint twipsPoint(int left, int top)
{
    return QPoint(twipsToPixels(left), twipsToPixels(top));
}

// Counts the times a splash window is shown.
class ShowSpy : public QObject
{
public:
    // Installed on the application, so Show events of the splash are seen before the test holds a
    // pointer to it; the destructor removes the filter again.
    ShowSpy() { qApp->installEventFilter(this); }
    ~ShowSpy() override { qApp->removeEventFilter(this); }
    int splashShows = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("frmSplash"))
            ++splashShows;
        // Returning false lets every event through unchanged, so the spy only counts.
        return false;
    }
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void splashShownCentredForItsTime();
    void splashTimerEndsIt();
    void check7_data();
    void check7();
    void finishStartupRunsOnce();
    void settingsLoadedIntoRecord();
    void storedPlace_data();
    void storedPlace();
    void closeWritesPosition_data();
    void closeWritesPosition();
    void closeEndsTheProgram();
    void exitWritesNothing();
    void unwritableDirectoryLosesNothing();
    void unknownPlaceIsNeverStored_data();
    void unknownPlaceIsNeverStored();
    void closeOnFullDiskReportsAndKeepsTheFile();
    void unlistableStartFolder();

private:
    std::unique_ptr<app::Shell> startWithoutSplash();

    std::unique_ptr<QTemporaryDir> m_dir;
    // The directory XDG_CONFIG_HOME points at during a test, where the fallback settings file goes
    // when the executable's directory cannot be written.
    std::unique_ptr<QTemporaryDir> m_config;
    QString m_ini;
    // The variable's value before the test, put back in `cleanup`.
    QByteArray m_savedConfigHome;
};

void TestStartup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_config->isValid());
    settings::IniFileTest::setExecutable(m_dir->path(), QStringLiteral("torvi"));
    m_ini = m_dir->path() + QStringLiteral("/torvi.ini");
    m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    // Messages are recorded instead of shown, so `cleanup` can require that none appeared.
    widgets::TestSeam::startRecording();
}

void TestStartup::cleanup()
{
    // Start-up and shut-down never show a message.
    QCOMPARE(widgets::TestSeam::shown(), QList<widgets::ShownMessage>());
    // A test that expects a message clears the record before this point, or the comparison above
    // fails.
    widgets::TestSeam::stopRecording();
    settings::IniFileTest::reset();
    qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
    m_dir.reset();
    m_config.reset();
}

std::unique_ptr<app::Shell> TestStartup::startWithoutSplash()
{
    // The splash would wait an hour; FinishStartup is what its end runs.
    auto shell = std::make_unique<app::Shell>(1h);
    shell->startupSequence();
    shell->finishStartup();
    return shell;
}

void TestStartup::splashShownCentredForItsTime()
{
    ShowSpy spy;
    // A default shell; with the default duration the splash timer runs at 1200 ms.
    app::Shell shell;
    shell.startupSequence();
    app::SplashWindow *splash = shell.splash();
    QVERIFY(splash);
    QCOMPARE(splash->objectName(), QStringLiteral("frmSplash"));
    QVERIFY(splash->isVisible());
    QCOMPARE(spy.splashShows, 1);
    QVERIFY(!shell.mainWindow());
    const auto *timer = splash->findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1200);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A one-pixel Manhattan tolerance allows for a window or screen size that cannot be split
    // evenly.
    QVERIFY((splash->frameGeometry().center() - screen.center()).manhattanLength() <= 1);
    const Qt::WindowFlags flags = splash->windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
}

void TestStartup::splashTimerEndsIt()
{
    // A 10 ms splash time, so the timer ends the splash within the polling of QTRY_VERIFY.
    app::Shell shell(10ms);
    shell.startupSequence();
    QPointer<app::SplashWindow> splash = shell.splash();
    QVERIFY(splash);
    QTRY_VERIFY(shell.mainWindow());
    QVERIFY(shell.mainWindow()->isVisible());
    QVERIFY(!shell.splash());
    // The shell drops its pointer at once, while the window itself is deleted later.
    QTRY_VERIFY(splash.isNull());
}

void TestStartup::check7_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("splashShown");
    // Only the value 1 skips the splash; the section and key names match in any case and blanks
    // around them are ignored, while 0, "yes" or no file at all show it.
    QTest::newRow("1") << QByteArray("[check]\ncheck7=1\n") << false;
    QTest::newRow("1 with blanks and other case") << QByteArray("[Check]\n CHECK7 = 1\n") << false;
    QTest::newRow("0") << QByteArray("[check]\ncheck7=0\n") << true;
    QTest::newRow("yes") << QByteArray("[check]\ncheck7=yes\n") << true;
    QTest::newRow("no file") << QByteArray() << true;
}

void TestStartup::check7()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, splashShown);
    if (!file.isEmpty())
        putFile(m_ini, file);
    ShowSpy spy;
    app::Shell shell(1h);
    shell.startupSequence();
    // Lets any show or finish step that was posted to the event loop happen before counting.
    QCoreApplication::processEvents();
    QCOMPARE(spy.splashShows, splashShown ? 1 : 0);
    QCOMPARE(shell.mainWindow() != nullptr, !splashShown);
    if (!splashShown) {
        QVERIFY(shell.mainWindow()->isVisible());
        QVERIFY(!shell.splash());
        QCOMPARE(shell.mainWindow()->record().skipSplash, true);
    }
}

void TestStartup::finishStartupRunsOnce()
{
    app::Shell shell(1h);
    shell.startupSequence();
    QPointer<app::SplashWindow> splash = shell.splash();
    // A letter key ends the splash, which runs the second start-up stage.
    QTest::keyClick(splash, Qt::Key_A);
    mainwindow::MainWindow *form = shell.mainWindow();
    QVERIFY(form);
    QVERIFY(!splash->isVisible());
    // The window is moved so that a second `finishStartup` that placed it again would be noticed.
    form->move(twipsPoint(4500, 3000));
    // A second request, as a click queued behind the key would make, changes nothing.
    shell.finishStartup();
    QCOMPARE(shell.mainWindow(), form);
    QCOMPARE(form->pos(), twipsPoint(4500, 3000));
    QTRY_VERIFY(splash.isNull());
    // Exactly one top-level window named Form1 proves that no second main window was made.
    const auto windows = QApplication::topLevelWidgets();
    QCOMPARE(
        std::count_if(windows.begin(), windows.end(),
                      [](const QWidget *w) { return w->objectName() == QLatin1String("Form1"); }),
        1);
}

void TestStartup::settingsLoadedIntoRecord()
{
    // check6=0 must give rememberWindowPosition false, and option=2 with winpath a custom desktop
    // folder; the non-ASCII path must come back unchanged.
    putFile(m_ini, "[check]\ncheck1=1\ncheck5=1\ncheck6=0\n[option]\noption=2\nwinpath=/srv/机\n");
    auto shell = startWithoutSplash();
    const settings::SettingsRecord &r = shell->mainWindow()->record();
    QCOMPARE(r.deleteWithoutConfirmation, true);
    QCOMPARE(r.singleClickOpensDirectory, true);
    QCOMPARE(r.rememberWindowPosition, false);
    QCOMPARE(r.desktopIsCustomFolder, true);
    QCOMPARE(r.customDesktopFolder, QStringLiteral("/srv/机"));
}

void TestStartup::storedPlace_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QPoint>("place"); // left, top in twips

    // Twips, like every place in this table.
    const QPoint standard(app::DefaultLeft, app::DefaultTop);
    QTest::newRow("no file") << QByteArray() << standard;
    QTest::newRow("stored place") << QByteArray("[main]\ntop=1500\nleft=3000\n")
                                  << QPoint(3000, 1500);
    // Moved in until the whole window is on the screen.
    QTest::newRow("partly off the screen")
        << QByteArray("[main]\ntop=-300\nleft=-450\n") << QPoint(0, 0);
    // Each row below has an empty, non-integer, overflowing or wholly off-screen value, and each
    // falls back to the default place.
    QTest::newRow("empty values") << QByteArray("[main]\ntop=\nleft=\n") << standard;
    QTest::newRow("empty top, left stored") << QByteArray("[main]\ntop=\nleft=3000\n") << standard;
    QTest::newRow("top not a number") << QByteArray("[main]\ntop=abc\nleft=3000\n") << standard;
    QTest::newRow("top a fraction") << QByteArray("[main]\ntop=15.5\nleft=3000\n") << standard;
    QTest::newRow("left absent") << QByteArray("[main]\ntop=1500\n") << standard;
    QTest::newRow("left not a number") << QByteArray("[main]\ntop=1500\nleft=x\n") << standard;
    QTest::newRow("too large for a number")
        << QByteArray("[main]\ntop=99999999999\nleft=3000\n") << standard;
    QTest::newRow("wholly off every screen")
        << QByteArray("[main]\ntop=300000\nleft=300000\n") << standard;
    QTest::newRow("wholly above and left of every screen")
        << QByteArray("[main]\ntop=-150000\nleft=-150000\n") << standard;
}

void TestStartup::storedPlace()
{
    QFETCH(QByteArray, file);
    QFETCH(QPoint, place);
    if (!file.isEmpty())
        putFile(m_ini, file);
    auto shell = startWithoutSplash();
    // Polled, because the window may only reach its place after it is shown.
    QTRY_COMPARE(shell->mainWindow()->pos(), twipsPoint(place.x(), place.y()));
    // Start-up only reads: the file is byte-for-byte unchanged, and where there was none
    // `fileBytes` must still report "<no file>".
    QCOMPARE(fileBytes(m_ini), file.isEmpty() ? QByteArray("<no file>") : file);
}

void TestStartup::closeWritesPosition_data()
{
    QTest::addColumn<QByteArray>("before"); // empty: no file
    QTest::addColumn<QString>("how");       // the window's state when it closes
    QTest::addColumn<QByteArray>("after");  // "%T" and "%L": the place moved to, as stored

    // An added section follows a blank line with top before left; an existing section keeps its
    // own key order; check6 off, or absent with no file, stores empty values; a maximised or
    // minimised window stores the place it had before.
    QTest::newRow("check6 on writes top then left")
        << QByteArray("[check]\ncheck6=1\n") << QStringLiteral("normal")
        << QByteArray("[check]\ncheck6=1\n\n[main]\ntop=%T\nleft=%L\n");
    QTest::newRow("check6 on replaces a stored place")
        << QByteArray("[main]\nleft=1\ntop=2\n[check]\ncheck6=1\n") << QStringLiteral("normal")
        << QByteArray("[main]\nleft=%L\ntop=%T\n[check]\ncheck6=1\n");
    QTest::newRow("check6 off empties a stored place")
        << QByteArray("[check]\ncheck6=0\n[main]\ntop=1500\nleft=3000\n")
        << QStringLiteral("normal") << QByteArray("[check]\ncheck6=0\n[main]\ntop=\nleft=\n");
    QTest::newRow("first close makes a file of section main only")
        << QByteArray() << QStringLiteral("normal") << QByteArray("[main]\ntop=\nleft=\n");
    QTest::newRow("maximised stores its normal place")
        << QByteArray("[check]\ncheck6=1\n") << QStringLiteral("maximised")
        << QByteArray("[check]\ncheck6=1\n\n[main]\ntop=%T\nleft=%L\n");
    QTest::newRow("minimised stores its normal place")
        << QByteArray("[check]\ncheck6=1\n") << QStringLiteral("minimised")
        << QByteArray("[check]\ncheck6=1\n\n[main]\ntop=%T\nleft=%L\n");
}

void TestStartup::closeWritesPosition()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, how);
    QFETCH(QByteArray, after);
    if (!before.isEmpty())
        putFile(m_ini, before);
    auto shell = startWithoutSplash();
    mainwindow::MainWindow *form = shell->mainWindow();
    const QPoint moved = twipsPoint(4500, 1995);
    form->move(moved);
    QTRY_COMPARE(form->pos(), moved);
    if (how == QLatin1String("maximised")) {
        form->showMaximized();
        // Maximising moves the window; the wait ensures the state has taken effect before closing.
        QTRY_VERIFY(form->pos() != moved);
    } else if (how == QLatin1String("minimised")) {
        form->showMinimized();
        QTRY_VERIFY(form->isMinimized());
    }
    QVERIFY(form->close());
    // The stored text is the pixel position turned back into twips, so the expectation includes
    // any rounding on the way through pixels.
    after.replace("%T", twipsText(moved.y())).replace("%L", twipsText(moved.x()));
    QCOMPARE(fileBytes(m_ini), after);
}

void TestStartup::closeEndsTheProgram()
{
    putFile(m_ini, "[check]\ncheck6=1\n");
    auto shell = startWithoutSplash();
    mainwindow::MainWindow *form = shell->mainWindow();
    Q_EMIT form->aboutRequested(); // another window open does not keep the program alive
    // The close is posted so that `exec` is already running; `exec` returning 0 shows the program
    // ended although the about box was still open.
    QTimer::singleShot(0, form, &QWidget::close);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(fileBytes(m_ini).contains("[main]\ntop="));
}

void TestStartup::exitWritesNothing()
{
    const QByteArray before("[check]\ncheck6=1\n[main]\ntop=1500\nleft=3000\n");
    putFile(m_ini, before);
    // The modification time is kept to show the file was not even rewritten with the same bytes.
    const QDateTime written = QFileInfo(m_ini).lastModified();
    {
        auto shell = startWithoutSplash();
        shell->mainWindow()->move(twipsPoint(6000, 4500));
        // The exit command ends the program at once, without closing any window.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCOMPARE(QApplication::exec(), 0);
    } // the shell and its main window go as the program ends
    QCOMPARE(fileBytes(m_ini), before);
    QCOMPARE(QFileInfo(m_ini).lastModified(), written);
    // No temporary or backup file is left beside the settings file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("torvi.ini")});
}

void TestStartup::unwritableDirectoryLosesNothing()
{
    // A system-wide install: no settings file beside the executable, and no writing there.
    settings::IniFileTest::setExecutable(m_dir->path(), QStringLiteral("torvi"), false);
    // The fallback lives in a "torvi" folder under XDG_CONFIG_HOME.
    const QString fallback = m_config->path() + QStringLiteral("/torvi/torvi.ini");
    {
        auto shell = startWithoutSplash();
        // No settings file exists here, so remembering the place is switched on in the record
        // directly.
        shell->mainWindow()->record().rememberWindowPosition = true;
        shell->mainWindow()->move(twipsPoint(4500, 1500));
        QVERIFY(shell->mainWindow()->close());
    }
    // Both values pass through pixels and back, as the main window would store them.
    QCOMPARE(fileBytes(fallback), "[main]\ntop=" + twipsText(twipsToPixels(1500)) +
                                      "\nleft=" + twipsText(twipsToPixels(4500)) + "\n");
    // Nothing at all was created in the executable's directory.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // The next start finds the place again.
    auto shell = startWithoutSplash();
    // The next start reads the fallback file and restores the place from it.
    QTRY_COMPARE(shell->mainWindow()->pos(), twipsPoint(4500, 1500));
}

void TestStartup::unknownPlaceIsNeverStored_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("a stored place")
        << QByteArray("[check]\ncheck6=1\n[main]\ntop=1500\nleft=3000\n");
    QTest::newRow("empty values") << QByteArray("[check]\ncheck6=1\n[main]\ntop=\nleft=\n");
    QTest::newRow("no place") << QByteArray("[check]\ncheck6=1\n");
}

// Where the platform cannot tell a window's place (Wayland), closing stores no made-up one.
void TestStartup::unknownPlaceIsNeverStored()
{
    QFETCH(QByteArray, before);
    putFile(m_ini, before);
    // From here on the platform reports window positions as unknown.
    widgets::TestSeam::setWindowPositionsKnown(false);
    {
        auto shell = startWithoutSplash();
        shell->mainWindow()->move(twipsPoint(6000, 4500));
        QVERIFY(shell->mainWindow()->close());
    }
    // The file is unchanged in every row, even where it held empty values or no place.
    QCOMPARE(fileBytes(m_ini), before);
}

void TestStartup::closeOnFullDiskReportsAndKeepsTheFile()
{
    const QString disk = m_dir->path() + QStringLiteral("/disk");
    QVERIFY(QDir().mkdir(disk));
    testsupport::FullDisk full(disk);
    // The full-disk setup cannot be done everywhere; the test is then skipped with the reason
    // given.
    if (!full.mounted())
        QSKIP(qPrintable(full.whyNot()));
    settings::IniFileTest::setExecutable(disk, QStringLiteral("torvi"));
    const QString ini = disk + QStringLiteral("/torvi.ini");
    const QByteArray before("[check]\ncheck6=1\n[main]\ntop=1500\nleft=3000\n");
    putFile(ini, before);
    auto shell = startWithoutSplash();
    shell->mainWindow()->move(twipsPoint(4500, 1995));
    // The disk is filled only after start-up, so reading the settings still succeeded.
    full.fill();
    QVERIFY(shell->mainWindow()->close());

    QCOMPARE(fileBytes(ini), before);
    // Only the filler and the original file remain, so the failed write left no partial or
    // temporary file behind.
    QCOMPARE(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("filler"), QStringLiteral("torvi.ini")}));
    // The message is the path, a line break, the failure text and the system text for ENOSPC,
    // shown with the exclamation icon under its title.
    const widgets::ShownMessage expected{ini + QStringLiteral("\n設定を保存できませんでした：") +
                                             QString::fromLocal8Bit(std::strerror(ENOSPC)),
                                         widgets::MbIconExclamation,
                                         QStringLiteral("設定保存エラー")};
    QCOMPARE(widgets::TestSeam::shown(), QList<widgets::ShownMessage>{expected});
    // Cleared so that `cleanup`'s check for no messages passes.
    widgets::TestSeam::clear(); // told once, as it should be
}

// Started in a folder one may enter but not list, as a user whom permission bits stop:
// the three lists of each pane show the nearest folder above it, and the user is told once.
void TestStartup::unlistableStartFolder()
{
    const QString root = m_dir->path();
    const QString open = testsupport::makeDir(root, QStringLiteral("open"));
    testsupport::makeFile(open, QStringLiteral("seen.txt"), 1);
    const QString locked = testsupport::makeDir(open, QStringLiteral("locked"));
    testsupport::makeFile(locked, QStringLiteral("unseen.txt"), 1);
    testsupport::makeDir(locked, QStringLiteral("inner"));
    const QString config = testsupport::makeDir(root, QStringLiteral("config"));
    // Mode 0711 lets others enter the root but not list it; 0777 keeps config writable; 0311 gives
    // no read bit to anyone, so the locked folder can be entered but not listed.
    QCOMPARE(::chmod(QFile::encodeName(root).constData(), 0711), 0);
    QCOMPARE(::chmod(QFile::encodeName(config).constData(), 0777), 0);
    QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0311), 0);
    // Read permission is given back so the temporary directory can be removed afterwards.
    const auto unlock = qScopeGuard([&] { ::chmod(QFile::encodeName(locked).constData(), 0755); });

    testsupport::RealFault fault;
    // Run without privilege, so the permission bits actually apply to the child.
    fault.unprivileged = true;
    fault.configHome = config;
    const testsupport::ChildReport report =
        testsupport::runWithRealFault(fault, {QStringLiteral("start"), locked, open});
    // Skips when the environment refuses to run the child this way.
    SKIP_IF_REFUSED(report);
    QVERIFY2(!report.crashed, qPrintable(report.lines.join(QLatin1Char('\n'))));
    QCOMPARE(report.exitCode, 0);

    const std::optional<platform::Drive> drive = platform::driveOfPath(open);
    QVERIFY(drive);
    const QString pane =
        QStringList{drive->text(), open, open, open, QStringLiteral("seen.txt")}.join(
            QLatin1Char('\t'));
    QCOMPARE(report.with(QStringLiteral("pane")),
             (QStringList{QStringLiteral("L ") + pane, QStringLiteral("R ") + pane}));
    QCOMPARE(report.with(QStringLiteral("mkdir")), QStringList{open + QLatin1Char('/')});
    // One box line only: the user is told once, with the locked path and the EACCES text.
    QCOMPARE(report.with(QStringLiteral("box")),
             QStringList{QStringLiteral("48\tディレクトリエラー\t") + locked +
                         QStringLiteral(" | ディレクトリを表示できませんでした：") +
                         platform::errorText(EACCES)});
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
