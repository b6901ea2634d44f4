/*
 * Checks the main window's layout against a table of design rectangles and its fixed settings. For
 * each test function and each data row, init builds and shows a new window, waits until the area
 * below the menu bar has the design size, and records the window's outer size at that point. The
 * resize rows are given as changes from that outer size. Each row checks that extra width is
 * shared out in quarters among the controls, that only the tall lists take extra height, and that
 * sizes below the minimum are held at the design size. The other tests check tab order, initial
 * focus, title and icon, tooltips, label and filter-box fonts, and the four status-bar panels.
 */
#include "gui/mainwindow/mainwindow.h"
#include "gui/widgets/look.h"

#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using mainwindow::MainWindow;

namespace {

// Design size of the area below the menu bar, in pixels at 96 DPI (11280 by 5745 twips).
constexpr int DesignWidth = 752;
constexpr int DesignHeight = 383;

// How a control follows the window: its design rectangle in pixels at 96 DPI, how many
// quarters of the extra width move its left edge and widen it, and whether it takes the
// extra height.
struct Placement
{
    const char *name;
    QRect design;
    // The left edge moves by this many quarters of the extra width; widenQuarters adds the same
    // unit to the width. Zero in both keeps the control at its design place and size.
    int moveQuarters;
    int widenQuarters;
    bool taller;
};

// A worked row with 120 px of extra width makes the quarter 30: File2 {400, 2, 1} lands at x 460
// with width 207, and Drive2 {576, 3, 1} lands at x 666 with width 199.
const Placement Placements[] = {
    {"desktop1", {14, 19, 35, 31}, 0, 0, false},   {"Label2", {84, 8, 57, 17}, 0, 0, false},
    {"Combo1", {56, 24, 113, 21}, 0, 0, false},    {"Label6", {200, 8, 97, 17}, 0, 0, false},
    {"Label5", {184, 26, 129, 17}, 0, 0, false},   {"Drive1", {8, 56, 169, 20}, 0, 1, false},
    {"Dir1", {8, 80, 169, 286}, 0, 1, true},       {"File1", {176, 56, 177, 306}, 1, 1, true},
    {"dcopy", {360, 80, 33, 41}, 2, 0, false},     {"Command4", {360, 144, 33, 41}, 2, 0, false},
    {"Command5", {360, 208, 33, 41}, 2, 0, false}, {"dcopy2", {360, 272, 33, 41}, 2, 0, false},
    {"File2", {400, 56, 177, 306}, 2, 1, true},    {"Label7", {460, 8, 97, 17}, 2, 0, false},
    {"Label8", {440, 26, 129, 17}, 2, 0, false},   {"Drive2", {576, 56, 169, 20}, 3, 1, false},
    {"Dir2", {576, 80, 169, 286}, 3, 1, true},     {"Label3", {608, 8, 57, 17}, 2, 0, false},
    {"Combo2", {584, 24, 113, 21}, 2, 0, false},   {"desktop2", {704, 19, 35, 31}, 2, 0, false},
};

// "Dir2 621,80 184x286": a failure names the control.
QString placeText(const char *name, const QRect &r)
{
    // The test compares these strings rather than QRects so that a mismatch prints the control's
    // name next to both rectangles.
    return QStringLiteral("%1 %2,%3 %4x%5")
        .arg(QLatin1String(name))
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

} // namespace

class TestForm1Layout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void resize_data();
    void resize();
    void tabOrder();
    void drive1FocusedAtStart();
    void caption();
    void tooltips_data();
    void tooltips();
    void captionLabels_data();
    void captionLabels();
    void filterBoxes();
    void statusBar();

private:
    // Returns the child named "client", which is the area below the menu bar. Every placed control
    // must have it as parent, and its size is what the resize rows measure.
    QWidget *client() const;
    template <typename T = QWidget> T *control(const char *name) const
    {
        // findChild searches the whole tree below the form and returns null when no child has that
        // name and type, so callers verify the result before they use it.
        return m_form->findChild<T *>(QLatin1String(name));
    }

    // Rebuilt for every test function and data row, so a resize or focus change made by one test
    // never reaches the next.
    std::unique_ptr<MainWindow> m_form;
    // Set only once the client area has reached the design size. The resize rows add their change
    // to it, and the clamped rows expect it back exactly.
    QSize m_designWindow; // the window's outer size at the design layout
};

void TestForm1Layout::initTestCase()
{
    // The pixel figures of this test are the design's twips at 15 a pixel.
    QCOMPARE(widgets::twipsToPixels(1440), 96);
}

void TestForm1Layout::init()
{
    m_form = std::make_unique<MainWindow>();
    m_form->show();
    // Geometry and sizes are only final once the window is exposed, so the checks below would
    // otherwise read pre-show values.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(client());
    // QTRY because the layout may settle over several events after show; the test waits up to the
    // default timeout.
    QTRY_COMPARE(client()->size(), QSize(DesignWidth, DesignHeight));
    m_designWindow = m_form->size();
}

void TestForm1Layout::cleanup()
{
    // Destroys the window before the next init creates another, so two forms never coexist.
    m_form.reset();
}

QWidget *TestForm1Layout::client() const
{
    return control("client");
}

void TestForm1Layout::resize_data()
{
    QTest::addColumn<QSize>("change"); // of the window, from the design size
    QTest::addColumn<QSize>("extra");  // of the area below the menu bar, from its design

    QTest::newRow("design size") << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("wider by 60") << QSize(60, 0) << QSize(60, 0);
    QTest::newRow("taller by 40") << QSize(0, 40) << QSize(0, 40);
    QTest::newRow("wider by 120 and taller by 25") << QSize(120, 25) << QSize(120, 25);
    // A window shrunk by 100 by 60 is held at the design size: the extra comes out as 0 by 0.
    QTest::newRow("smaller than the minimum") << QSize(-100, -60) << QSize(0, 0);
    QTest::newRow("narrower than the minimum, taller") << QSize(-40, 30) << QSize(0, 30);
    QTest::newRow("wider, lower than the minimum") << QSize(200, -30) << QSize(200, 0);
}

// Every row passes through a larger size first, so the design rows also show the
// spring-back from there.
void TestForm1Layout::resize()
{
    QFETCH(QSize, change);
    QFETCH(QSize, extra);

    // Going to a larger size first makes every row reach its target by shrinking, so a layout that
    // grows but never shrinks back fails.
    m_form->resize(m_designWindow + QSize(100, 70));
    QTRY_COMPARE(client()->size(), QSize(DesignWidth + 100, DesignHeight + 70));
    m_form->resize(m_designWindow + change);
    QTRY_COMPARE(client()->size(), QSize(DesignWidth, DesignHeight) + extra);
    // In the rows below the minimum, this shows the window itself was held at the design size and
    // not only its client area.
    QCOMPARE(m_form->size(), m_designWindow + extra);

    // Integer division gives a quarter of 15 for an extra width of 60 and 0 for no extra, so the
    // design rows expect the table's rectangles exactly.
    const int quarter = extra.width() / 4;
    for (const Placement &p : Placements) {
        const QWidget *w = control(p.name);
        QVERIFY2(w, p.name);
        const QRect expected(p.design.x() + p.moveQuarters * quarter, p.design.y(),
                             p.design.width() + p.widenQuarters * quarter,
                             p.design.height() + (p.taller ? extra.height() : 0));
        // Geometry is relative to the parent, so the expected coordinates only mean something when
        // the parent is the client area.
        QVERIFY2(w->parentWidget() == client(), p.name);
        QCOMPARE(placeText(p.name, w->geometry()), placeText(p.name, expected));
    }

    // The separator lines run the full width; the status bar keeps to the bottom edge.
    for (const char *name : {"Line1", "Line2"}) {
        const QWidget *line = control(name);
        QVERIFY2(line, name);
        QCOMPARE(line->pos(), QPoint(0, 0));
        QCOMPARE(line->width(), DesignWidth + extra.width());
    }
    const QWidget *status = control("StatusBar1");
    QVERIFY(status);
    // The bar is 17 px high at the bottom edge: with 25 px of extra height its top is 383 + 25 −
    // 17 = 391.
    QCOMPARE(status->geometry(),
             QRect(0, DesignHeight + extra.height() - 17, DesignWidth + extra.width(), 17));
}

// The controls that take the focus, in the order Tab visits them.
void TestForm1Layout::tabOrder()
{
    const QStringList expected{
        QStringLiteral("Drive1"),   QStringLiteral("Dir1"),    QStringLiteral("File1"),
        QStringLiteral("Drive2"),   QStringLiteral("Dir2"),    QStringLiteral("File2"),
        QStringLiteral("Command4"), QStringLiteral("Combo1"),  QStringLiteral("Combo2"),
        QStringLiteral("Command5"), QStringLiteral("dcopy"),   QStringLiteral("dcopy2"),
        QStringLiteral("desktop2"), QStringLiteral("desktop1")};

    QWidget *drive1 = control("Drive1");
    QVERIFY(drive1);
    QStringList chain;
    QWidget *w = drive1;
    do {
        // This keeps only the widgets that Tab actually stops on. A widget with a focus proxy
        // hands its focus to another widget and would otherwise be listed twice.
        const bool tabStop = (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
                             w->isVisible() && w->isEnabled() && m_form->isAncestorOf(w);
        if (tabStop)
            chain.append(w->objectName());
        w = w->nextInFocusChain();
    } while (w != drive1 && chain.size() <= expected.size());
    QCOMPARE(chain, expected);

    // The same order through real Tab presses, round to Drive1 again.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    drive1->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        visited.append(focus->objectName());
        // After one press per expected name, 14 in all, the focus must have wrapped back to
        // Drive1.
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);
    QCOMPARE(QApplication::focusWidget(), drive1);
}

void TestForm1Layout::drive1FocusedAtStart()
{
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(QApplication::focusWidget(), control("Drive1"));
}

void TestForm1Layout::caption()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("ファイル管理"));
    QCOMPARE(m_form->objectName(), QStringLiteral("Form1"));
    QVERIFY(!m_form->windowIcon().isNull());
}

void TestForm1Layout::tooltips_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("dcopy") << QStringLiteral("dcopy")
                           << QStringLiteral("Ctr+EでL→Rにディレクトリコピー");
    QTest::newRow("Command4") << QStringLiteral("Command4") << QStringLiteral("Ctr+CでL→Rにコピー");
    QTest::newRow("Command5") << QStringLiteral("Command5")
                              << QStringLiteral("Ctrl+VでL←Rにコピー");
    QTest::newRow("dcopy2") << QStringLiteral("dcopy2")
                            << QStringLiteral("Ctrl+NでL←Rにディレクトリコピー");
    // An empty QString means the button carries no tooltip at all.
    QTest::newRow("desktop1 has none") << QStringLiteral("desktop1") << QString();
    QTest::newRow("desktop2 has none") << QStringLiteral("desktop2") << QString();
}

// The picture buttons show no text, only their tooltip.
void TestForm1Layout::tooltips()
{
    QFETCH(QString, button);
    QFETCH(QString, tooltip);
    const auto *b = m_form->findChild<QToolButton *>(button);
    QVERIFY(b);
    QCOMPARE(b->toolTip(), tooltip);
    QCOMPARE(b->text(), QString());
    QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

void TestForm1Layout::captionLabels_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");

    QTest::newRow("Label2") << QStringLiteral("Label2") << QStringLiteral("絞込み：");
    QTest::newRow("Label3") << QStringLiteral("Label3") << QStringLiteral("絞込み：");
    QTest::newRow("Label6") << QStringLiteral("Label6") << QStringLiteral("ファイルサイズ：");
    QTest::newRow("Label7") << QStringLiteral("Label7") << QStringLiteral("ファイルサイズ：");
    QTest::newRow("Label5 empty at start") << QStringLiteral("Label5") << QString();
    QTest::newRow("Label8 empty at start") << QStringLiteral("Label8") << QString();
}

void TestForm1Layout::captionLabels()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    const auto *l = m_form->findChild<QLabel *>(label);
    QVERIFY(l);
    QCOMPARE(l->text(), text);
    // The two labels that start empty are not checked for font, only for text.
    if (!text.isEmpty()) {
        QCOMPARE(l->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(l->font().pointSizeF(), 9.75);
        QVERIFY(l->font().bold());
    }
}

void TestForm1Layout::filterBoxes()
{
    for (const char *name : {"Combo1", "Combo2"}) {
        const auto *box = control<QComboBox>(name);
        QVERIFY2(box, name);
        QVERIFY(box->isEditable());
        QCOMPARE(box->font().family(), QStringLiteral("ＭＳ ゴシック"));
        QCOMPARE(box->font().pointSizeF(), 9.75);
        QVERIFY(!box->font().bold());
    }
}

void TestForm1Layout::statusBar()
{
    const auto *bar = m_form->findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
    QVERIFY(bar);
    QCOMPARE(m_form->statusBar(), bar);
    QList<QLabel *> panels;
    // findChildren searches at any depth, and hidden labels are left out, so only shown panels are
    // counted.
    for (QLabel *label : bar->findChildren<QLabel *>()) {
        if (label->isVisible())
            panels.append(label);
    }
    QCOMPARE(panels.size(), 4);
    // Starting at −1 lets a first panel at x 0 pass the strictly-increasing check.
    int left = -1;
    for (int number = 1; number <= 4; ++number) {
        QLabel *panel = m_form->statusPanel(number);
        QVERIFY(panel);
        QVERIFY(panels.contains(panel));
        // At 15 twips a pixel, 2800 twips is 186.67 px, and the panel is expected to be 187 px
        // wide.
        QCOMPARE(panel->width(), 187); // 2800 twips
        QVERIFY(panel->x() > left);    // panels 1 to 4 from the left
        left = panel->x();
    }
    // Numbers outside 1 to 4 have no panel and must return null.
    QCOMPARE(m_form->statusPanel(0), nullptr);
    QCOMPARE(m_form->statusPanel(5), nullptr);
}

QTEST_MAIN(TestForm1Layout)
#include "tst_mainwindowlayout.moc"
