/*
 * Checks, for three palettes (the application default, a dark one and a black-and-yellow
 * high-contrast one), that the main window keeps text readable and marks its focused list
 * correctly. The six lists must keep their text at or above MinimumTextContrast on their back
 * colour. The marked list must take the palette's Base, and the others a distinct grey. Labels and
 * status panels must meet the same contrast, and drive lists must paint a flat face. Each test
 * runs once per row of the shared palettes() table and sets the application palette before
 * building a fresh MainWindow over one fake drive. cleanup() restores the palette saved in
 * initTestCase(), so no row leaks its palette into the next.
 */
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/drivelistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/widgets/look.h"
#include "support/fakedrives.h"

#include <QLabel>
#include <QtTest>

using mainwindow::MainWindow;
using panes::PaneSide;
using widgets::contrastRatio;
using widgets::MinimumTextContrast;

namespace {

// Dark scheme: white text on dark greys, with Button set to the same grey as Window.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x35, 0x35, 0x35);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    p.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// High-contrast scheme: every background role black, every text role yellow, and a cyan highlight
// with black text over it.
QPalette highContrastPalette()
{
    QPalette p;
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button})
        p.setColor(role, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, QColor(0xFF, 0xFF, 0x00));
    p.setColor(QPalette::Highlight, Qt::cyan);
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

} // namespace

// The lists mark the focused one with the palette's Base and the others with a grey; in every
// colour scheme the text stays readable on both, and labels and status panels on theirs.
class TestColours : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Saved once before any row runs, so cleanup() can restore it and the "light (default)" row
    // gets the untouched application palette.
    void initTestCase() { m_default = QApplication::palette(); }
    // Runs after every data row, so a dark or high-contrast palette never reaches a later row or
    // test function.
    void cleanup() { QApplication::setPalette(m_default); }

    void listsKeepTheirTextReadable_data() { palettes(); }
    void listsKeepTheirTextReadable();
    void labelsKeepTheirTextReadable_data() { palettes(); }
    void labelsKeepTheirTextReadable();
    void driveListFacesAreFlat_data() { palettes(); }
    void driveListFacesAreFlat();

private:
    // Fills the data table that all three _data slots share, so every test runs over the same
    // three palettes.
    void palettes();

    // The application palette as it was at start; also the palette of the first data row.
    QPalette m_default;
};

void TestColours::palettes()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<QColor>("inactive"); // invalid: any readable grey
    // Only the default light palette pins the unmarked lists to one exact grey; the other rows
    // pass an invalid QColor, so their unmarked lists need only differ from the active Base.
    QTest::newRow("light (default)") << m_default << QColor(0xC8, 0xC8, 0xC8);
    QTest::newRow("dark") << darkPalette() << QColor();
    QTest::newRow("high contrast") << highContrastPalette() << QColor();
}

void TestColours::listsKeepTheirTextReadable()
{
    QFETCH(QPalette, palette);
    QFETCH(QColor, inactive);
    // Set before the MainWindow is built, so its widgets take this palette from creation.
    QApplication::setPalette(palette);
    testsupport::FakeDrives drives;
    drives.add(QStringLiteral("/"), QStringLiteral("vda"), 1000, 500);
    MainWindow form;
    const panes::Pane &l = form.pane(PaneSide::Left);
    const panes::Pane &r = form.pane(PaneSide::Right);
    // Both panes' drive, directory and file lists: marking each of the six in turn and checking
    // all six gives 36 checks per palette.
    const QList<QWidget *> lists{l.drive, l.dir, l.file, r.drive, r.dir, r.file};
    const QColor active = palette.color(QPalette::Active, QPalette::Base);
    for (QWidget *marked : lists) {
        form.focusHighlight(marked);
        for (QWidget *list : lists) {
            // Drive lists are read through the Button and ButtonText roles, the other lists
            // through Base and Text.
            const bool drive = qobject_cast<panes::DriveListBox *>(list);
            const QPalette p = list->palette();
            const QColor back = p.color(drive ? QPalette::Button : QPalette::Base);
            const QColor text = p.color(drive ? QPalette::ButtonText : QPalette::Text);
            // The message names both the list checked and the list marked, so a failure shows
            // which pair broke.
            const QString what = list->objectName() + QStringLiteral(" with ") +
                                 marked->objectName() + QStringLiteral(" marked");
            QVERIFY2(contrastRatio(text, back) >= MinimumTextContrast, qPrintable(what));
            // The marked list must show the active Base; an unmarked one either the row's fixed
            // grey (0xC8 in the light row) or, if none is given, anything but the active Base.
            if (list == marked)
                QCOMPARE(back, active);
            else if (inactive.isValid())
                QCOMPARE(back, inactive);
            else
                QVERIFY2(back != active, qPrintable(what));
        }
    }
}

// A drive list's face is drawn flat in its back colour, as the directory and file lists
// are, not shaded like a button: the inactive one in the inactive colour of the lists.
void TestColours::driveListFacesAreFlat()
{
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
    testsupport::FakeDrives drives;
    drives.add(QStringLiteral("/"), QStringLiteral("vda"), 1000, 500);
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const panes::Pane &l = form.pane(PaneSide::Left);
    const panes::Pane &r = form.pane(PaneSide::Right);
    // The right drive list's Button colour must equal the back colour the right directory list
    // reports, tying the drive face to the lists' colours.
    QCOMPARE(r.drive->palette().color(QPalette::Button), r.dir->backColor());
    for (panes::DriveListBox *drive : {r.drive, l.drive}) {
        const QColor back = drive->palette().color(QPalette::Button);
        // The window is shown and exposed first, so grab() renders the drive list as it really
        // paints.
        const QImage face = drive->grab().toImage();
        // Rounded device pixel ratio: on a 2x screen the sampled column is x = 4 and rows run from
        // 4 to height − 4, so the two-pixel inset stays inside the frame in device pixels.
        const int px = qRound(face.devicePixelRatio());
        // A column inside the frame, left of the text, from top to bottom.
        for (int y = 2 * px; y < face.height() - 2 * px; ++y) {
            const QColor drawn = face.pixelColor(2 * px, y);
            // rgb() drops alpha, so only the painted colour counts; the message gives object name,
            // row and both colours as hex names.
            QVERIFY2(drawn.rgb() == back.rgb(), qPrintable(QStringLiteral("%1 at y %2: %3, not %4")
                                                               .arg(drive->objectName())
                                                               .arg(y)
                                                               .arg(drawn.name(), back.name())));
        }
    }
}

void TestColours::labelsKeepTheirTextReadable()
{
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
    testsupport::FakeDrives drives;
    drives.add(QStringLiteral("/"), QStringLiteral("vda"), 1000, 500);
    MainWindow form;
    // Ten named labels and panels; each must exist as a QLabel, or the row fails with its name.
    const QStringList names{QStringLiteral("Label2"), QStringLiteral("Label3"),
                            QStringLiteral("Label5"), QStringLiteral("Label6"),
                            QStringLiteral("Label7"), QStringLiteral("Label8"),
                            QStringLiteral("Panel1"), QStringLiteral("Panel2"),
                            QStringLiteral("Panel3"), QStringLiteral("Panel4")};
    for (const QString &name : names) {
        const auto *label = form.findChild<QLabel *>(name);
        QVERIFY2(label, qPrintable(name));
        const QPalette p = label->palette();
        // A label draws on what lies behind it: the window's colour.
        const double contrast =
            contrastRatio(p.color(label->foregroundRole()), p.color(label->backgroundRole()));
        QVERIFY2(contrast >= MinimumTextContrast, qPrintable(name));
    }
}

// Builds the QApplication the widgets need and runs every private slot above.
QTEST_MAIN(TestColours)
#include "tst_colours.moc"
