/*
 * Checks how the main window's two panes follow a removable volume, using a stick from the test
 * support and a fake udisks2 service on a private bus. initTestCase sets up the stick and the
 * service once and starts recording shown messages. cleanup runs after each test: it stops the
 * service, pulls the stick if it is still plugged, and restarts the recording, so every test
 * begins with no volume and no service. Volumes come and go asynchronously, so tests poll drive
 * list rows, pane paths and enabled states with the QTRY macros. The unmount tests set the service
 * to fail, then compare the recorded message boxes and the udisks method calls it saw.
 */
#include "core/platform/drives.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/drivelistbox.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/fixture.h"
#include "support/form.h"
#include "support/stick.h"

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <tuple>

using mainwindow::MainWindow;
using panes::PaneSide;
using testsupport::FakeUdisks;
using testsupport::Stick;

namespace {

// A volume that comes or goes shows in the drive lists within this time.
constexpr int FollowMs = 1000;

// Collects the row texts in index order; an empty list gives an empty QStringList.
QStringList driveTexts(const panes::DriveListBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->itemText(i));
    return texts;
}

// Whether list has a row for the volume mounted at mountPoint ("<mount point> [<label>]").
bool lists(const panes::DriveListBox *list, const QString &mountPoint)
{
    const QStringList texts = driveTexts(list);
    // The row must start with the mount point followed by " [", so "/media/u/STICK2 [x]" does not
    // count as a row for mount point "/media/u/STICK".
    return std::any_of(texts.cbegin(), texts.cend(), [&](const QString &text) {
        return text.startsWith(mountPoint + QStringLiteral(" [")) && text.endsWith(u']');
    });
}

// Opens a pane's move menu as a user would, so that it asks for its items' states.
QMenu *openMoveMenu(MainWindow &form, PaneSide side)
{
    // The menu is returned still open; callers hide it once the states they need have arrived.
    auto *menu = form.menuBar()->findChild<QMenu *>(
        side == PaneSide::Left ? QStringLiteral("lmove") : QStringLiteral("rmove"));
    menu->popup(QPoint(0, 0));
    return menu;
}

} // namespace

// QtTest runs these slots in declared order, and each _data slot feeds its rows to the slot named
// without the suffix.
class TestVolumes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void stickComesAndGoes();
    void droppedDownListWaitsUntilClosed();
    void unmountCommandsEndTheMoveMenus();
    void unmountGreyedWithoutRemovableVolume_data();
    void unmountGreyedWithoutRemovableVolume();
    void unmount_data();
    void unmount();

private:
    // Skips the test where the fake udisks2 cannot run.
    bool udisksReady();

    std::unique_ptr<Stick> m_stick;
    // One private bus for the whole test: Qt keeps its first session bus connection.
    std::unique_ptr<FakeUdisks> m_udisks;
    // An empty temporary directory that serves as the pane location away from the stick.
    QTemporaryDir m_home;
};

void TestVolumes::initTestCase()
{
    // Before any thread the test relies on: they keep the namespace they were made in.
    m_stick = std::make_unique<Stick>();
    // A skip in initTestCase skips every test in the class, so the tests use m_stick without
    // checking it.
    if (!m_stick->ready())
        QSKIP(
            qPrintable(QStringLiteral("this machine cannot mount a stick: ") + m_stick->whyNot()));
    qInfo("the stick is a %s", qPrintable(m_stick->kind()));
    // Made once, after the stick, and reused by every test through start and stop.
    m_udisks = std::make_unique<FakeUdisks>();
    // Messages shown through the seam are recorded, so tests compare them instead of waiting for a
    // real box.
    widgets::TestSeam::startRecording();
}

bool TestVolumes::udisksReady()
{
    // False before initTestCase has made the service, or when it cannot run here; callers then
    // skip with its reason.
    return m_udisks && m_udisks->ready();
}

void TestVolumes::cleanup()
{
    // Resets the shared state in a fixed order: service off first, then the stick pulled if a test
    // left it plugged.
    if (m_udisks)
        m_udisks->stop();
    if (m_stick && m_stick->plugged())
        m_stick->pull();
    // Restarting the recording gives the next test a fresh record of shown messages.
    widgets::TestSeam::stopRecording();
    widgets::TestSeam::startRecording();
}

void TestVolumes::stickComesAndGoes()
{
    MainWindow form;
    testsupport::showDirectory(form, PaneSide::Left, m_home.path());
    testsupport::showDirectory(form, PaneSide::Right, m_home.path());
    const QString mountPoint = m_stick->mountPoint();
    // The stick must be absent before plugging, or the later wait would prove nothing.
    QVERIFY(!lists(form.pane(PaneSide::Left).drive, mountPoint));

    QVERIFY2(m_stick->plug(), qPrintable(m_stick->whyNot()));
    // Both panes' lists must gain the row within FollowMs, not just the first one.
    QTRY_VERIFY_WITH_TIMEOUT(lists(form.pane(PaneSide::Left).drive, mountPoint) &&
                                 lists(form.pane(PaneSide::Right).drive, mountPoint),
                             FollowMs);
    // The panes stay where they were.
    QCOMPARE(form.pane(PaneSide::Left).dir->path(), m_home.path());
    QCOMPARE(form.pane(PaneSide::Right).dir->path(), m_home.path());

    // The right pane goes onto the stick; its drive list shows it.
    const QString sub = mountPoint + QStringLiteral("/sub");
    // Going into a folder on the stick makes the right list select the stick's row.
    testsupport::showDirectory(form, PaneSide::Right, sub);
    QVERIFY(
        form.pane(PaneSide::Right).drive->drive().startsWith(mountPoint + QStringLiteral(" [")));

    QVERIFY(m_stick->pull());
    QTRY_VERIFY_WITH_TIMEOUT(!lists(form.pane(PaneSide::Left).drive, mountPoint) &&
                                 !lists(form.pane(PaneSide::Right).drive, mountPoint),
                             FollowMs);
    // The pane on it went to the nearest folder above its mount point, on "/".
    const QString above = mountPoint.left(mountPoint.lastIndexOf(u'/'));
    QCOMPARE(form.pane(PaneSide::Right).dir->path(), above);
    QCOMPARE(form.pane(PaneSide::Right).drive->drive(), platform::driveOfPath(above)->text());
    QCOMPARE(form.pane(PaneSide::Left).dir->path(), m_home.path());
    // Losing a volume shows no message box.
    QCOMPARE(widgets::TestSeam::shown(), QList<widgets::ShownMessage>());
}

void TestVolumes::droppedDownListWaitsUntilClosed()
{
    MainWindow form;
    form.show();
    const QString mountPoint = m_stick->mountPoint();
    panes::DriveListBox *open = form.pane(PaneSide::Left).drive;
    // The left list is dropped down before the stick arrives.
    open->showPopup();
    QVERIFY(open->view()->isVisible());
    const QStringList before = driveTexts(open);

    QVERIFY2(m_stick->plug(), qPrintable(m_stick->whyNot()));
    // The closed list follows; the dropped-down one keeps its rows under the pointer.
    QTRY_VERIFY_WITH_TIMEOUT(lists(form.pane(PaneSide::Right).drive, mountPoint), FollowMs);
    // The open list still has exactly its old rows, although the closed list already changed.
    QCOMPARE(driveTexts(open), before);

    open->hidePopup();
    // Once the list is closed, the held-back update is applied, within QTRY_VERIFY's default
    // timeout.
    QTRY_VERIFY(lists(open, mountPoint));
}

void TestVolumes::unmountCommandsEndTheMoveMenus()
{
    MainWindow form;
    // Each tuple gives a menu's object name, its unmount command's name and the expected caption
    // as UTF-8.
    for (const auto &[menuName, name, caption] :
         {std::tuple{"lmove", "ldrvremove", "Ｌドライブ取り外し"},
          std::tuple{"rmove", "rdrvremove", "Ｒドライブ取り外し"}}) {
        auto *menu = form.menuBar()->findChild<QMenu *>(QLatin1String(menuName));
        QVERIFY(menu);
        // The unmount command must be the menu's last action and the same QAction that the form
        // hands out by name.
        QAction *last = menu->actions().constLast();
        QCOMPARE(last->objectName(), QLatin1String(name));
        QCOMPARE(last->text(), QString::fromUtf8(caption));
        QCOMPARE(form.command(QLatin1String(name)), last);
    }
}

void TestVolumes::unmountGreyedWithoutRemovableVolume_data()
{
    // The command should be enabled only when udisks2 runs and the pane is on the stick.
    QTest::addColumn<bool>("udisks");
    QTest::addColumn<bool>("onStick");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("udisks2 absent, pane on the stick") << false << true << false;
    QTest::newRow("udisks2 present, pane on the system's disk") << true << false << false;
    QTest::newRow("udisks2 present, pane on the stick") << true << true << true;
}

void TestVolumes::unmountGreyedWithoutRemovableVolume()
{
    QFETCH(bool, udisks);
    QFETCH(bool, onStick);
    QFETCH(bool, enabled);
    // Every row skips without the fake service, even the row that never starts it.
    if (!udisksReady())
        QSKIP(qPrintable(m_udisks->whyNot()));
    QVERIFY2(m_stick->plug(), qPrintable(m_stick->whyNot()));
    if (udisks)
        QVERIFY2(m_udisks->start(m_stick->mountPoint(), false), qPrintable(m_udisks->whyNot()));
    MainWindow form;
    testsupport::showDirectory(form, PaneSide::Left, m_home.path());
    testsupport::showDirectory(form, PaneSide::Right,
                               onStick ? m_stick->mountPoint() : m_home.path());
    // The state may come from a service reply after the menu opens, so an expected enable is
    // polled for.
    QMenu *menu = openMoveMenu(form, PaneSide::Right);
    QAction *remove = form.command(QStringLiteral("rdrvremove"));
    if (enabled) {
        QTRY_VERIFY(remove->isEnabled());
    } else {
        // Long enough for an answer of the service to have come.
        QTest::qWait(300);
        QVERIFY(!remove->isEnabled());
    }
    menu->hide();
    // The left pane is on the system's disk, whatever udisks2 says.
    openMoveMenu(form, PaneSide::Left)->hide();
    // A short wait lets any reply arrive before checking that the left command stays greyed.
    QTest::qWait(100);
    QVERIFY(!form.command(QStringLiteral("ldrvremove"))->isEnabled());
}

void TestVolumes::unmount_data()
{
    // busy makes the unmount fail with EBUSY; powerOffFails lets the unmount succeed and then
    // makes the power-off fail with EIO.
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("powerOffFails");
    QTest::newRow("unmounted and powered off") << false << false;
    QTest::newRow("busy") << true << false;
    QTest::newRow("unmounted, power-off refused") << false << true;
}

void TestVolumes::unmount()
{
    QFETCH(bool, busy);
    QFETCH(bool, powerOffFails);
    if (!udisksReady())
        QSKIP(qPrintable(m_udisks->whyNot()));
    QVERIFY2(m_stick->plug(), qPrintable(m_stick->whyNot()));
    const QString mountPoint = m_stick->mountPoint();
    QVERIFY2(m_udisks->start(mountPoint, busy, powerOffFails), qPrintable(m_udisks->whyNot()));
    MainWindow form;
    testsupport::showDirectory(form, PaneSide::Left, mountPoint + QStringLiteral("/sub"));
    testsupport::showDirectory(form, PaneSide::Right, m_home.path());
    // Opening and closing the left menu starts the state query; the command enables once the
    // service answers.
    openMoveMenu(form, PaneSide::Left)->hide();
    QAction *remove = form.command(QStringLiteral("ldrvremove"));
    QTRY_VERIFY(remove->isEnabled());

    remove->trigger();
    if (busy) {
        // The expected message is the mount point, a newline, the fixed text and strerror(EBUSY)
        // in the local encoding, with 48 and the caption compared as given.
        QTRY_COMPARE(widgets::TestSeam::shown().size(), 1);
        QCOMPARE(widgets::TestSeam::shown().at(0),
                 (widgets::ShownMessage{
                     mountPoint + QStringLiteral("\nドライブを取り外しできませんでした：") +
                         QString::fromLocal8Bit(std::strerror(EBUSY)),
                     48, QStringLiteral("ドライブ取り外しエラー")}));
        // After a failed unmount the stick is still plugged, the pane stays in sub, and power-off
        // is never asked for.
        QVERIFY(m_stick->plugged());
        QCOMPARE(form.pane(PaneSide::Left).dir->path(), mountPoint + QStringLiteral("/sub"));
        QVERIFY(!m_udisks->calls().contains(QLatin1String("PowerOff")));
        return;
    }
    // Unmounting through the service gets up to 5000 ms, much longer than a list update.
    QTRY_VERIFY_WITH_TIMEOUT(!m_stick->plugged(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!lists(form.pane(PaneSide::Left).drive, mountPoint), FollowMs);
    // As when the stick is pulled, the pane moves to the folder above the mount point.
    QCOMPARE(form.pane(PaneSide::Left).dir->path(), mountPoint.left(mountPoint.lastIndexOf(u'/')));
    QTRY_VERIFY(m_udisks->calls().contains(QLatin1String("PowerOff")));
    const QString calls = m_udisks->calls();
    // The service's call record must show Unmount before PowerOff.
    QVERIFY(calls.indexOf(QLatin1String("Unmount")) < calls.indexOf(QLatin1String("PowerOff")));
    if (!powerOffFails) {
        QCOMPARE(widgets::TestSeam::shown(), QList<widgets::ShownMessage>());
        return;
    }
    // The volume is gone, but the drive still runs: that is told.
    QTRY_COMPARE(widgets::TestSeam::shown().size(), 1);
    QCOMPARE(widgets::TestSeam::shown().at(0),
             (widgets::ShownMessage{mountPoint +
                                        QStringLiteral("\nドライブの電源を切断できませんでした：") +
                                        QString::fromLocal8Bit(std::strerror(EIO)),
                                    48, QStringLiteral("ドライブ取り外しエラー")}));
}

// QTEST_MAIN supplies main(); the class is declared in this .cpp with Q_OBJECT, so the file
// includes its own moc output.
QTEST_MAIN(TestVolumes)
#include "tst_volumes.moc"
