/*
 * Tests keeping a window inside the available screen area. keptOnScreen takes the window's outer
 * rectangle, the area and the window's minimum size, and returns a rectangle inside the area,
 * moved or shrunk no further than needed. mainWindowKeptOnScreen builds the real main window. It
 * first points the settings file at a temporary directory and supplies a fake drive, then restores
 * the window's place from twips. Afterwards it works out, edge by edge, where the window should
 * have ended up, and checks the frame against that. IniFileTest::reset at the end undoes
 * setExecutable before the next row.
 */
#include "core/settings/inifile.h"
#include "gui/app/windowposition.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/widgets/look.h"
#include "gui/widgets/windowplace.h"
#include "support/fakedrives.h"
#include "support/fixture.h"

#include <QScreen>
#include <QtTest>

#include <memory>

// A window placed from twips stays on its screen, whatever the scale: CTest runs this on a
// 1280 x 1024 screen and again on a 1280 x 900 screen at a scale of 1.5, where the main
// window at its default place would reach past the right edge.
class TestWindowPlace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptOnScreen_data();
    void keptOnScreen();
    void mainWindowKeptOnScreen_data();
    void mainWindowKeptOnScreen();
};

void TestWindowPlace::keptOnScreen_data()
{
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("kept");
    // The area is always 0, 0, 800 x 600.
    QTest::newRow("inside") << QRect(100, 50, 400, 300) << QSize(10, 10)
                            << QRect(100, 50, 400, 300);
    // 400 + 400 = 800 fits exactly, since QRect's right() is x + width - 1 = 799.
    QTest::newRow("touching the corner")
        << QRect(400, 300, 400, 300) << QSize(10, 10) << QRect(400, 300, 400, 300);
    // The right edge at 600 + 400 = 1000 overshoots by 200, so x moves to 400 and the size is
    // kept.
    QTest::newRow("past the right edge")
        << QRect(600, 50, 400, 300) << QSize(10, 10) << QRect(400, 50, 400, 300);
    QTest::newRow("past the bottom")
        << QRect(100, 500, 400, 300) << QSize(10, 10) << QRect(100, 300, 400, 300);
    QTest::newRow("above and left")
        << QRect(-30, -20, 400, 300) << QSize(10, 10) << QRect(0, 0, 400, 300);
    // A width of 900 does not fit in 800, and the minimum of 500 allows it to shrink, so it
    // becomes 800 with x at 0; the height and y already fit.
    QTest::newRow("wider than the area, made narrower")
        << QRect(139, 157, 900, 300) << QSize(500, 10) << QRect(0, 157, 800, 300);
    QTest::newRow("taller than the area, made lower")
        << QRect(10, 157, 300, 700) << QSize(10, 200) << QRect(10, 0, 300, 600);
    // A minimum of 850 is more than the area's 800: the width stays at 850 and only its left edge
    // is put on the area.
    QTest::newRow("minimum wider than the area: its corner on the area")
        << QRect(139, 157, 900, 300) << QSize(850, 10) << QRect(0, 157, 850, 300);
    // The height of 650 keeps the minimum, and its top-left corner goes to 0, 0.
    QTest::newRow("minimum taller than the area: its corner on the area")
        << QRect(-50, 100, 300, 700) << QSize(10, 650) << QRect(0, 0, 300, 650);
}

void TestWindowPlace::keptOnScreen()
{
    QFETCH(QRect, outer);
    QFETCH(QSize, minimum);
    QFETCH(QRect, kept);
    QCOMPARE(widgets::keptOnScreen(outer, QRect(0, 0, 800, 600), minimum), kept);
}

void TestWindowPlace::mainWindowKeptOnScreen_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QPoint>("place"); // left, top in twips, where the file puts the window

    // The empty file stands for no settings file, so the window is expected at the default place.
    const QPoint standard(app::DefaultLeft, app::DefaultTop);
    QTest::newRow("default place") << QByteArray() << standard;
    QTest::newRow("stored place") << QByteArray("[main]\ntop=1500\nleft=3000\n")
                                  << QPoint(3000, 1500);
    QTest::newRow("stored past the right edge")
        << QByteArray("[main]\ntop=1500\nleft=15000\n") << QPoint(15000, 1500);
    QTest::newRow("stored past the bottom")
        << QByteArray("[main]\ntop=12000\nleft=1500\n") << QPoint(1500, 12000);
    QTest::newRow("stored above and left")
        << QByteArray("[main]\ntop=-300\nleft=-450\n") << QPoint(-450, -300);
}

void TestWindowPlace::mainWindowKeptOnScreen()
{
    QFETCH(QByteArray, file);
    QFETCH(QPoint, place);
    testsupport::TempDir dir;
    QVERIFY(dir.isValid());
    // The settings file is looked up in dir under the name torvi, so putFile's torvi.ini is read.
    // This must happen before the MainWindow is built and restored.
    settings::IniFileTest::setExecutable(dir.path(), QStringLiteral("torvi"));
    if (!file.isEmpty())
        testsupport::putFile(dir.path() + QStringLiteral("/torvi.ini"), file);
    // The main window is given a single fake drive to list.
    testsupport::FakeDrives drives;
    drives.add(QStringLiteral("/"), QStringLiteral("vda"), 1000, 500);
    mainwindow::MainWindow form;
    // The size is taken before the place is restored, so the final check can compare with the
    // form's own size.
    const QSize designed = form.size();
    app::restoreWindowPosition(form);
    form.show();
    // The test waits for the window to be exposed, so that frameGeometry includes the frame the
    // window system added.
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QRect area = form.screen()->availableGeometry();
    const QRect outer = form.frameGeometry();
    QVERIFY2(area.contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                                  .arg(outer.x())
                                                  .arg(outer.y())
                                                  .arg(outer.width())
                                                  .arg(outer.height())
                                                  .arg(area.width())
                                                  .arg(area.height())));
    QVERIFY(form.width() >= form.minimumWidth() && form.height() >= form.minimumHeight());
    // Where the twips fit, they are kept to the pixel; else the window goes only as far in
    // as it must, to the edge it crossed. (A place wholly off the screen gives the default.)
    const QRect screen = form.screen()->geometry();
    // Converts both coordinates of a twips point to pixels.
    const auto at = [](const QPoint &twips) {
        return QPoint(widgets::twipsToPixels(twips.x()), widgets::twipsToPixels(twips.y()));
    };
    QPoint wanted = at(place);
    if (!screen.intersects(QRect(wanted, outer.size())))
        wanted = at(QPoint(app::DefaultLeft, app::DefaultTop));
    const QRect there(wanted, outer.size());
    // A place that fits must be kept exactly; otherwise each crossed edge must lie on the area's
    // edge.
    if (area.contains(there)) {
        QCOMPARE(outer.topLeft(), wanted);
    } else {
        if (there.right() > area.right())
            QCOMPARE(outer.right(), area.right());
        if (there.bottom() > area.bottom())
            QCOMPARE(outer.bottom(), area.bottom());
        if (there.left() < area.left())
            QCOMPARE(outer.left(), area.left());
        if (there.top() < area.top())
            QCOMPARE(outer.top(), area.top());
        // An axis that fits keeps the wanted coordinate: a window stored past the right edge still
        // keeps its stored top.
        if (there.left() >= area.left() && there.right() <= area.right())
            QCOMPARE(outer.left(), wanted.x());
        if (there.top() >= area.top() && there.bottom() <= area.bottom())
            QCOMPARE(outer.top(), wanted.y());
    }
    // The expected size is the designed size cut down to the area, but never below the minimum
    // size.
    QCOMPARE(form.size(), designed.boundedTo(area.size()).expandedTo(form.minimumSize()));
    // Resets the settings path set above, so the next row starts without it.
    settings::IniFileTest::reset();
}

QTEST_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"
