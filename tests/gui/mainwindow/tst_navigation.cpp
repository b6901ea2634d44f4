/*
 * Drives the main window's navigation, filtering and selection against a temporary folder tree and
 * a fake drive table. init builds the root folder with sub, usb and usb/deep, three files of 1000,
 * 2000 and 3000 bytes, and two small files in sub. It registers the fake volumes, starts recording
 * message boxes, and points both panes at the root. Tests act through key presses, clicks and
 * emitted signals, then check pane paths, file lists, filter boxes, the selection-size label, the
 * four status panels and the recorded message boxes. cleanup destroys the window, the drives and
 * the folder in that order and restores the C locale. Two tests swap in drives that block, to show
 * that start-up and the disk panels do not wait for them.
 */
#include "core/platform/drives.h"
#include "core/platform/fs.h"
#include "core/platform/testseam.h"
#include "gui/fileops/operations.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/drivelistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/widgets/look.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/fakedrives.h"
#include "support/fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QtTest>

#include <QElapsedTimer>

#include <atomic>
#include <limits>
#include <memory>
#include <thread>

using mainwindow::MainWindow;
using panes::PaneSide;
using testsupport::makeDir;
using testsupport::makeFile;

// Needed so PaneSide can serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(PaneSide)

class TestNavigation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void loadFillsFilterBoxes();
    void keyMap_data();
    void keyMap();
    void enterInDirectoryList();
    void singleClickSetting();
    void vanishedDirectoryIsReported();
    void typedFilterSurvivesDirectoryChange();
    void emptyFilterBecomesAll();
    void keyInLeftBoxRefreshesOnlyLeft();
    void enterInFilterBoxOnlyMovesFocus_data();
    void enterInFilterBoxOnlyMovesFocus();
    void filterTextIsTakenAsTyped_data();
    void filterTextIsTakenAsTyped();
    void selectionSizes();
    void plainClickAfterRangeShowsItsOwnSize_data();
    void plainClickAfterRangeShowsItsOwnSize();
    void longTotalShowsWhole_data();
    void longTotalShowsWhole();
    void vanishedFileCountsNothing();
    void failedDriveChangeIsUndoneSilently();
    void driveFollowsTheFolder_data();
    void driveFollowsTheFolder();
    void copyIntoAVolumeShowsItsFigures();
    void statusPanels();
    void hungDriveDoesNotHoldTheWindow();
    void hungMountDoesNotHoldStartUp();
    void focusColours();
    void rightPressOpensPopupAndKeepsSelection();

private:
    // Looks up a widget by object name at any depth below the form; returns null if there is none.
    QWidget *control(const QString &name) const { return m_form->findChild<QWidget *>(name); }
    // A pane bundles one side's widgets: drive list, directory list, file list, filter box, size
    // label and selected-file field.
    panes::Pane &left() { return m_form->pane(PaneSide::Left); }
    panes::Pane &right() { return m_form->pane(PaneSide::Right); }
    void clickRow(panes::FileListBox *list, int row, Qt::KeyboardModifiers mods = {});
    QWidget *focusOn(QWidget *widget);

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<testsupport::FakeDrives> m_drives;
    std::unique_ptr<MainWindow> m_form;
};

void TestNavigation::init()
{
    // US English gives comma thousands separators, so sizes read like "6,000bytes". cleanup sets
    // the C locale back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_tmp = std::make_unique<QTemporaryDir>();
    const QString root = m_tmp->path();
    makeDir(root, QStringLiteral("sub"));
    makeDir(root, QStringLiteral("usb"));
    makeDir(root + QStringLiteral("/usb"), QStringLiteral("deep"));
    makeFile(root, QStringLiteral("a.txt"), 1000);
    makeFile(root, QStringLiteral("b.doc"), 2000);
    makeFile(root, QStringLiteral("c.txt"), 3000);
    makeFile(root + QStringLiteral("/sub"), QStringLiteral("inner.doc"), 10);
    makeFile(root + QStringLiteral("/sub"), QStringLiteral("inner.txt"), 10);
    m_drives = std::make_unique<testsupport::FakeDrives>();
    // The third figure is the total and the fourth the free space, and the panels show the
    // difference as used. For usb, 5000 − 3000 gives "2,000bytes" used and "3,000bytes" free. The
    // "gone" entry gets no figures and its folder is never created.
    m_drives->add(QStringLiteral("/"), QStringLiteral("vda"), 8012345344LL + 1000, 1000);
    m_drives->add(root + QStringLiteral("/usb"), QStringLiteral("USB"), 5000, 3000);
    m_drives->add(root + QStringLiteral("/gone"), QStringLiteral("GONE"));
    m_drives->add(root + QStringLiteral("/usb/deep"), QStringLiteral("DEEP"), 700, 300);
    // From here on, message boxes are recorded in TestSeam::shown(). Tests check that list is
    // empty when nothing should have been reported.
    widgets::TestSeam::startRecording();
    m_form = std::make_unique<MainWindow>();
    for (PaneSide side : {PaneSide::Left, PaneSide::Right})
        QVERIFY(m_form->pane(side).dir->setPath(root));
    m_form->show();
    // The window must be active for setFocus and the key clicks below to have any effect.
    QApplication::setActiveWindow(m_form.get());
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestNavigation::cleanup()
{
    // The window goes first, before the drive table and folder it was built over; the order is the
    // reverse of creation.
    m_form.reset();
    m_drives.reset();
    m_tmp.reset();
    widgets::TestSeam::stopRecording();
    QLocale::setDefault(QLocale::c());
}

void TestNavigation::clickRow(panes::FileListBox *list, int row, Qt::KeyboardModifiers mods)
{
    const QModelIndex index = list->model()->index(row, 0);
    // Mouse events on a list view go to its viewport, aimed at the centre of the row's rectangle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualRect(index).center());
}

// Gives widget the focus and returns where a user's keys now arrive: for a filter box, the
// box itself, which hands them on to its line edit.
QWidget *TestNavigation::focusOn(QWidget *widget)
{
    widget->setFocus(Qt::OtherFocusReason);
    return QApplication::focusWidget();
}

void TestNavigation::loadFillsFilterBoxes()
{
    for (PaneSide side : {PaneSide::Left, PaneSide::Right}) {
        QComboBox *box = m_form->pane(side).filter;
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(0), QStringLiteral("*.*"));
        QCOMPARE(box->itemText(1), QStringLiteral("*.txt"));
        QCOMPARE(box->itemText(2), QStringLiteral("*.exe"));
        QCOMPARE(box->currentText(), QStringLiteral("*.*"));
        QCOMPARE(m_form->pane(side).file->pattern(), QStringLiteral("*.*"));
        // The three files a.txt, b.doc and c.txt are listed; the two folders are not.
        QCOMPARE(m_form->pane(side).file->entryCount(), 3);
    }
}

void TestNavigation::keyMap_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("consumed");
    // The key column is int, so each key is stored as an int and cast back to Qt::Key when
    // pressed.
    const int L = Qt::Key_Left, R = Qt::Key_Right;
    QTest::newRow("Drive1 left") << "Drive1" << L << "Dir1" << true;
    QTest::newRow("Drive1 right") << "Drive1" << R << "Drive2" << true;
    QTest::newRow("Dir1 left") << "Dir1" << L << "Drive1" << true;
    QTest::newRow("Dir1 right") << "Dir1" << R << "File1" << true;
    QTest::newRow("File1 left") << "File1" << L << "Dir1" << true;
    QTest::newRow("File1 right") << "File1" << R << "File2" << true;
    QTest::newRow("File2 left") << "File2" << L << "File1" << true;
    QTest::newRow("File2 right") << "File2" << R << "Dir2" << true;
    QTest::newRow("Dir2 left") << "Dir2" << L << "File2" << true;
    QTest::newRow("Dir2 right") << "Dir2" << R << "Drive2" << true;
    QTest::newRow("Drive2 left") << "Drive2" << L << "Drive1" << true;
    QTest::newRow("Drive2 right") << "Drive2" << R << "Dir2" << true;
    // Down and Return are not navigation keys for this map: focus stays where it was and the code
    // is passed on, unchanged.
    QTest::newRow("File1 down stays") << "File1" << int(Qt::Key_Down) << "File1" << false;
    QTest::newRow("Drive2 enter stays") << "Drive2" << int(Qt::Key_Return) << "Drive2" << false;
}

void TestNavigation::keyMap()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    QFETCH(bool, consumed);
    QWidget *source = control(from);
    source->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), source);
    // Connected after the window's own handling, so it sees the code as left by it.
    int seen = -1;
    // The lambda takes the key code by reference, as the window's own handler left it. A code of 0
    // means that handler took the key.
    const auto watch = [&seen](int &code, Qt::KeyboardModifiers) { seen = code; };
    QMetaObject::Connection c;
    if (auto *d = qobject_cast<panes::DriveListBox *>(source))
        c = connect(d, &panes::DriveListBox::keyDown, this, watch);
    else if (auto *r = qobject_cast<panes::DirListBox *>(source))
        c = connect(r, &panes::DirListBox::keyDown, this, watch);
    else if (auto *f = qobject_cast<panes::FileListBox *>(source))
        c = connect(f, &panes::FileListBox::keyDown, this, watch);
    QTest::keyClick(source, Qt::Key(key));
    disconnect(c);
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
    // The arrow rows expect the window's handler to set the code to 0. The other rows expect it
    // left non-zero, for the list's own handling.
    QCOMPARE(seen == 0, consumed);
}

void TestNavigation::enterInDirectoryList()
{
    panes::DirListBox *dir = left().dir;
    const QString root = m_tmp->path();
    dir->setFocus();
    dir->setListIndex(-1); // the current directory itself
    QTest::keyClick(dir, Qt::Key_Return);
    // Return on the current directory's own entry leaves the path where it was.
    QCOMPARE(dir->path(), root);
    dir->setListIndex(0); // "sub"
    QTest::keyClick(dir, Qt::Key_Return);
    QCOMPARE(dir->path(), root + QStringLiteral("/sub"));
    // The file list follows the directory list into the new folder.
    QCOMPARE(left().file->path(), root + QStringLiteral("/sub"));
    dir->setListIndex(-2); // the parent entry
    QTest::keyClick(dir, Qt::Key_Return);
    QCOMPARE(dir->path(), root);
    // None of these moves may raise a message box.
    QVERIFY(widgets::TestSeam::shown().isEmpty());
}

void TestNavigation::singleClickSetting()
{
    panes::DirListBox *dir = left().dir;
    const QString root = m_tmp->path();
    // "sub" and "usb" are the last two rows in the model, so rowCount − 2 picks "sub".
    const QModelIndex subRow = dir->model()->index(dir->model()->rowCount() - 2, 0); // "sub"
    QCOMPARE(dir->model()->data(subRow).toString(), QStringLiteral("sub"));
    QTest::mouseClick(dir->viewport(), Qt::LeftButton, {}, dir->visualRect(subRow).center());
    QCOMPARE(dir->path(), root); // one click only highlights
    // The setting is read when the click happens, so changing it in the record takes effect at
    // once.
    m_form->record().singleClickOpensDirectory = true;
    QTest::mouseClick(dir->viewport(), Qt::LeftButton, {}, dir->visualRect(subRow).center());
    QCOMPARE(dir->path(), root + QStringLiteral("/sub"));
}

void TestNavigation::vanishedDirectoryIsReported()
{
    panes::DirListBox *dir = left().dir;
    const QString root = m_tmp->path();
    // The folder is gone from disk while the list still shows it, since nothing has re-read the
    // list yet.
    QVERIFY(QDir(root + QStringLiteral("/sub")).removeRecursively());
    dir->setFocus();
    dir->setListIndex(0); // "sub", still listed
    QTest::keyClick(dir, Qt::Key_Return);
    QCOMPARE(dir->path(), root);
    const auto shown = widgets::TestSeam::shown();
    QCOMPARE(shown.size(), 1);
    // The report is the folder path, a line break, the message text, and the system's text for
    // ENOENT.
    QCOMPARE(shown.at(0).text, root + QStringLiteral("/sub\nディレクトリを表示できませんでした：") +
                                   platform::errorText(ENOENT));
    QCOMPARE(shown.at(0).style, 48);
    QCOMPARE(shown.at(0).title, QStringLiteral("ディレクトリエラー"));
}

void TestNavigation::typedFilterSurvivesDirectoryChange()
{
    panes::Pane &p = left();
    QWidget *keys = focusOn(p.filter);
    p.filter->lineEdit()->selectAll();
    // selectAll first so that the typed keys replace "*.*" instead of adding to it.
    QTest::keyClicks(keys, QStringLiteral("*.doc"));
    QCOMPARE(p.file->entryCount(), 1);
    QCOMPARE(p.file->entry(0), QStringLiteral("b.doc"));

    clickRow(p.file, 0);
    QCOMPARE(m_form->selectedFile(PaneSide::Left), QStringLiteral("b.doc"));
    // A folder change keeps the typed pattern, so sub lists only inner.doc, and the selected-file
    // field is cleared.
    QVERIFY(p.dir->setPath(m_tmp->path() + QStringLiteral("/sub")));
    QCOMPARE(p.file->entryCount(), 1);
    QCOMPARE(p.file->entry(0), QStringLiteral("inner.doc"));
    QCOMPARE(m_form->selectedFile(PaneSide::Left), QString());

    // Choosing a known pattern from the list replaces the typed one and clears the field.
    QVERIFY(p.dir->setPath(m_tmp->path()));
    clickRow(p.file, 0);
    QCOMPARE(m_form->selectedFile(PaneSide::Left), QStringLiteral("b.doc"));
    p.filter->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the test emits it to act as that choice.
    Q_EMIT p.filter->activated(1);
    QCOMPARE(p.filter->currentText(), QStringLiteral("*.txt"));
    QCOMPARE(p.file->entryCount(), 2);
    // Under "*.txt" the list is a.txt then c.txt, so c.txt is entry 1.
    QCOMPARE(p.file->entry(1), QStringLiteral("c.txt"));
    QCOMPARE(m_form->selectedFile(PaneSide::Left), QString());
}

void TestNavigation::emptyFilterBecomesAll()
{
    panes::Pane &p = right();
    QWidget *keys = focusOn(p.filter);
    p.filter->lineEdit()->selectAll();
    QTest::keyClicks(keys, QStringLiteral("*.doc"));
    QCOMPARE(p.file->entryCount(), 1);
    p.filter->lineEdit()->selectAll();
    // Delete with the whole field selected empties it, and an empty pattern is taken as "*.*".
    QTest::keyClick(keys, Qt::Key_Delete);
    QCOMPARE(p.filter->currentText(), QStringLiteral("*.*"));
    QCOMPARE(p.file->pattern(), QStringLiteral("*.*"));
    QCOMPARE(p.file->entryCount(), 3);
}

void TestNavigation::keyInLeftBoxRefreshesOnlyLeft()
{
    const QString root = m_tmp->path();
    // The new file is written after both panes have listed the root, so neither shows it until it
    // re-reads.
    makeFile(root, QStringLiteral("d.txt"), 1);
    QCOMPARE(left().file->entryCount(), 3); // not yet seen
    QCOMPARE(right().file->entryCount(), 3);
    QTest::keyClick(focusOn(right().filter), Qt::Key_End);
    // A key in Combo2 does not make File2 re-read: it still shows 3 entries.
    QCOMPARE(right().file->entryCount(), 3);
    QTest::keyClick(focusOn(left().filter), Qt::Key_End);
    // The same key in Combo1 re-reads File1, which now also lists d.txt.
    QCOMPARE(left().file->entryCount(), 4);

    // Enter in a filter box moves the focus to its file list.
    QTest::keyClick(focusOn(right().filter), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), right().file);
    QTest::keyClick(focusOn(left().filter), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), left().file);
}

void TestNavigation::enterInFilterBoxOnlyMovesFocus_data()
{
    QTest::addColumn<bool>("rightPane");
    QTest::addColumn<int>("key");
    QTest::newRow("Return in Combo1") << false << int(Qt::Key_Return);
    QTest::newRow("keypad Enter in Combo1") << false << int(Qt::Key_Enter);
    QTest::newRow("Return in Combo2") << true << int(Qt::Key_Return);
    QTest::newRow("keypad Enter in Combo2") << true << int(Qt::Key_Enter);
}

// A typed pattern that is also in the list is no pick: Enter keeps the selected-file field,
// the list and the box's entries.
void TestNavigation::enterInFilterBoxOnlyMovesFocus()
{
    QFETCH(bool, rightPane);
    QFETCH(int, key);
    panes::Pane &p = rightPane ? right() : left();
    clickRow(p.file, 0);
    // selectedFile points at the pane's selected-file string.
    QCOMPARE(*p.selectedFile, QStringLiteral("a.txt"));
    QWidget *keys = focusOn(p.filter);
    QCOMPARE(keys, p.filter);
    p.filter->lineEdit()->selectAll();
    QTest::keyClicks(keys, QStringLiteral("*.txt"));
    // Keypad Enter arrives with KeypadModifier, as a real keypad key press would.
    QTest::keyClick(keys, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(QApplication::focusWidget(), p.file);
    QCOMPARE(*p.selectedFile, QStringLiteral("a.txt"));
    QCOMPARE(p.filter->currentText(), QStringLiteral("*.txt"));
    QCOMPARE(p.filter->count(), 3);
    // The typed "*.txt" equals item 1 in the list, yet the current index stays at 0: typing does
    // not pick the list entry.
    QCOMPARE(p.filter->currentIndex(), 0);
}

void TestNavigation::filterTextIsTakenAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    // "*.t" is used as typed, and it matches no file because a.txt and c.txt both end in ".txt".
    QTest::newRow("*.t is not completed to *.txt") << "*.t" << QStringList{};
    QTest::newRow("* is not completed to *.*")
        << "*"
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.doc"), QStringLiteral("c.txt")};
    QTest::newRow("*.e is not completed to *.exe") << "*.e" << QStringList{};
}

void TestNavigation::filterTextIsTakenAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    panes::Pane &p = left();
    QWidget *keys = focusOn(p.filter);
    p.filter->lineEdit()->selectAll();
    QTest::keyClicks(keys, typed);
    QCOMPARE(p.filter->currentText(), typed);
    QCOMPARE(p.file->pattern(), typed);
    QStringList shown;
    for (int i = 0; i < p.file->entryCount(); ++i)
        shown.append(p.file->entry(i));
    QCOMPARE(shown, listed);
    // A typed pattern is never added to the box's list.
    QCOMPARE(p.filter->count(), 3);
}

// The sum may come a moment after the click: it is worked out away from the window.
void TestNavigation::selectionSizes()
{
    panes::Pane &p = left();
    QLabel *label = p.sizeLabel;
    clickRow(p.file, 0);
    // Shift-click from row 0 to row 2 selects all three files: 1000 + 2000 + 3000 = 6,000 bytes.
    clickRow(p.file, 2, Qt::ShiftModifier);
    QTRY_COMPARE(label->text(), QStringLiteral("6,000bytes"));
    QCOMPARE(m_form->selectedFile(PaneSide::Left), QStringLiteral("c.txt"));
    // Ctrl-click takes a.txt out, leaving 2000 + 3000 = 5,000. The selected-file field still
    // follows the clicked entry.
    clickRow(p.file, 0, Qt::ControlModifier);
    QTRY_COMPARE(label->text(), QStringLiteral("5,000bytes"));
    QCOMPARE(m_form->selectedFile(PaneSide::Left), QStringLiteral("a.txt"));
    clickRow(p.file, 1, Qt::ControlModifier);
    // With b.doc also taken out, only c.txt is left: 3,000.
    QTRY_COMPARE(label->text(), QStringLiteral("3,000bytes"));
    clickRow(p.file, 2, Qt::ControlModifier);
    // Only a plain QCOMPARE here: the label is expected to keep its last total, so there is no
    // change to wait for.
    QCOMPARE(label->text(), QStringLiteral("3,000bytes")); // nothing selected: kept

    // Keyboard selection is a Click as well.
    p.file->setFocus();
    QTest::keyClick(p.file, Qt::Key_Home);
    // Home selects only a.txt, 1,000. Shift+Down then adds b.doc, giving 1000 + 2000 = 3,000.
    QTRY_COMPARE(label->text(), QStringLiteral("1,000bytes"));
    QTest::keyClick(p.file, Qt::Key_Down, Qt::ShiftModifier);
    QTRY_COMPARE(label->text(), QStringLiteral("3,000bytes"));
    QCOMPARE(m_form->selectedFile(PaneSide::Left), QStringLiteral("b.doc"));
    // The right pane has had no selection, so its label stays empty.
    QCOMPARE(right().sizeLabel->text(), QString());
}

void TestNavigation::plainClickAfterRangeShowsItsOwnSize_data()
{
    QTest::addColumn<PaneSide>("side");
    QTest::newRow("File1") << PaneSide::Left;
    QTest::newRow("File2") << PaneSide::Right;
}

// A plain click on an entry of a selected range narrows the selection to it as the button
// comes up; the caption follows.
void TestNavigation::plainClickAfterRangeShowsItsOwnSize()
{
    QFETCH(PaneSide, side);
    panes::Pane &p = m_form->pane(side);
    clickRow(p.file, 0);
    clickRow(p.file, 2, Qt::ShiftModifier);
    QTRY_COMPARE(p.sizeLabel->text(), QStringLiteral("6,000bytes"));
    clickRow(p.file, 1);
    QCOMPARE(p.file->selectedRows(), std::vector<int>{1});
    QCOMPARE(m_form->selectedFile(side), QStringLiteral("b.doc"));
    QTRY_COMPARE(p.sizeLabel->text(), QStringLiteral("2,000bytes"));
    clickRow(p.file, 1);
    // A second plain click on the already single entry keeps the same total.
    QTRY_COMPARE(p.sizeLabel->text(), QStringLiteral("2,000bytes"));
}

void TestNavigation::longTotalShowsWhole_data()
{
    QTest::addColumn<QList<qint64>>("lengths");
    QTest::addColumn<QString>("caption");
    // The one large file plus the 1000-byte file "s" gives 19,327,352,962 + 1,000 = 19,327,353,962
    // bytes.
    QTest::newRow("19 GB") << QList<qint64>{19327352962LL} << QStringLiteral("19,327,353,962bytes");
    // Four files of 12.5 TB make 50,000,000,000,000 bytes; with "s" that is 50,000,000,001,000.
    QTest::newRow("50 TB") << QList<qint64>{12500000000000LL, 12500000000000LL, 12500000000000LL,
                                            12500000000000LL}
                           << QStringLiteral("50,000,000,001,000bytes");
}

// However long, the total and its unit show whole in the label's own place and width, at
// the scale of 1 and of 2; a short total afterwards has the label's own font again.
void TestNavigation::longTotalShowsWhole()
{
    QFETCH(QList<qint64>, lengths);
    QFETCH(QString, caption);
    const QString dir = makeDir(m_tmp->path(), QStringLiteral("big"));
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        // Sparse: the lengths take no room on the disk.
        QFile file(dir + QStringLiteral("/f%1").arg(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize on an empty file extends it without writing data. If the file system refuses the
        // length, the row is skipped.
        if (!file.resize(lengths.at(i)))
            QSKIP(qPrintable(QStringLiteral("no file of that length here: ") + file.errorString()));
    }
    makeFile(dir, QStringLiteral("s"), 1000);
    panes::Pane &p = left();
    QLabel *label = p.sizeLabel;
    const QRect place = label->geometry();
    const QFont font = label->font();
    QVERIFY(p.dir->setPath(dir));
    p.file->setFocus();
    QTest::keyClick(p.file, Qt::Key_Home);
    // Home then Shift+End selects every file in the folder, "s" included.
    QTest::keyClick(p.file, Qt::Key_End, Qt::ShiftModifier);
    QTRY_COMPARE(label->text(), caption);
    // The label keeps its place and size; the long text has to fit the width the label already
    // has.
    QCOMPARE(label->geometry(), place);
    const int room = label->contentsRect().width();
    for (int scale : {1, 2}) {
        QFont scaled = label->font();
        scaled.setPointSizeF(scaled.pointSizeF() * scale);
        scaled.setLetterSpacing(QFont::AbsoluteSpacing, label->font().letterSpacing() * scale);
        // The caption is measured with the label's font scaled by 1 and by 2, letter spacing
        // included, and the width is divided back by the scale. The text must fit the room at both
        // scales.
        const double advance = QFontMetrics(scaled).horizontalAdvance(caption) / double(scale);
        QVERIFY2(
            advance <= room,
            qPrintable(QStringLiteral("%1 px at %2x in %3").arg(advance).arg(scale).arg(room)));
    }

    clickRow(p.file, p.file->entryCount() - 1);
    QTRY_COMPARE(label->text(), QStringLiteral("1,000bytes"));
    // After a short total the label must have exactly the font it started with.
    QCOMPARE(label->font(), font);

    // The largest total there can be fits the same way.
    const QString largest =
        QLocale().toString(std::numeric_limits<qint64>::max()) + QStringLiteral("bytes");
    const QFont fitted = widgets::fittedFont(label->font(), largest, room);
    QVERIFY2(QFontMetrics(fitted).horizontalAdvance(largest) <= room,
             qPrintable(QString::number(QFontMetrics(fitted).horizontalAdvance(largest))));
}

void TestNavigation::vanishedFileCountsNothing()
{
    panes::Pane &p = left();
    QVERIFY(QFile::remove(m_tmp->path() + QStringLiteral("/b.doc")));
    clickRow(p.file, 0);
    clickRow(p.file, 2, Qt::ShiftModifier);
    // b.doc is gone from disk but still listed. The range counts only a.txt and c.txt, 1000 + 3000
    // = 4,000, and raises no message box.
    QTRY_COMPARE(p.sizeLabel->text(), QStringLiteral("4,000bytes"));
    QVERIFY(widgets::TestSeam::shown().isEmpty());
}

void TestNavigation::failedDriveChangeIsUndoneSilently()
{
    panes::Pane &p = left();
    const QString root = m_tmp->path();
    clickRow(p.file, 1);
    QCOMPARE(m_form->selectedFile(PaneSide::Left), QStringLiteral("b.doc"));
    const QString before = p.drive->drive();
    // A drive entry reads as the mount point followed by its label in brackets.
    QCOMPARE(before, QStringLiteral("/ [vda]"));
    const QString panel1 = m_form->statusPanel(1)->text();

    const int gone = p.drive->findText(root + QStringLiteral("/gone [GONE]"));
    QVERIFY(gone >= 0);
    p.drive->setCurrentIndex(gone);
    // The signal is emitted so the pane handles the row as if the user had chosen it.
    Q_EMIT p.drive->activated(gone);
    QCOMPARE(p.drive->drive(), before);
    QCOMPARE(p.drive->currentText(), before);
    QCOMPARE(p.dir->path(), root);
    QCOMPARE(m_form->selectedFile(PaneSide::Left), QStringLiteral("b.doc"));
    // The failed change leaves every visible state as it was, the first panel included, without a
    // message box.
    QCOMPARE(m_form->statusPanel(1)->text(), panel1);
    QVERIFY(widgets::TestSeam::shown().isEmpty());

    // A drive that can be opened: the pane moves there, the panels follow.
    const int usb = p.drive->findText(root + QStringLiteral("/usb [USB]"));
    p.drive->setCurrentIndex(usb);
    Q_EMIT p.drive->activated(usb);
    QCOMPARE(p.dir->path(), root + QStringLiteral("/usb"));
    QCOMPARE(m_form->selectedFile(PaneSide::Left), QString());
    // usb: total 5000 minus free 3000 gives 2,000 bytes used.
    QCOMPARE(m_form->statusPanel(1)->text(), QStringLiteral("Ｌ使用量:2,000bytes"));
    QCOMPARE(m_form->statusPanel(2)->text(), QStringLiteral("Ｌ残容量:3,000bytes"));
    // The third panel belongs to the right pane and still shows the root volume.
    QCOMPARE(m_form->statusPanel(3)->text(), QStringLiteral("Ｒ使用量:8,012,345,344bytes"));
}

void TestNavigation::driveFollowsTheFolder_data()
{
    QTest::addColumn<QString>("start"); // shown first, below the test's folder
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("folder"); // where the route ends
    QTest::addColumn<QString>("drive");  // its drive text, the mount point below the folder
    QTest::addColumn<int>("changes");    // drive changes the route raises
    QTest::addColumn<QString>("used");   // Panel1 and Panel2 afterwards
    QTest::addColumn<QString>("free");

    const QString rootUsed = QStringLiteral("8,012,345,344bytes");
    const QString rootFree = QStringLiteral("1,000bytes");
    QTest::newRow("directory list into a volume") << ""
                                                  << "enter"
                                                  << "/usb"
                                                  << "/usb [USB]" << 0 << "2,000bytes"
                                                  << "3,000bytes";
    QTest::newRow("single click into a volume") << ""
                                                << "click"
                                                << "/usb"
                                                << "/usb [USB]" << 0 << "2,000bytes"
                                                << "3,000bytes";
    QTest::newRow("parent entry out of a volume") << "/usb"
                                                  << "parent"
                                                  << ""
                                                  << "" << 0 << rootUsed << rootFree;
    QTest::newRow("into a volume nested in another") << "/usb"
                                                     << "enter"
                                                     << "/usb/deep"
                                                     << "/usb/deep [DEEP]" << 0 << "400bytes"
                                                     << "300bytes";
    QTest::newRow("desktop button into a volume") << ""
                                                  << "desktop"
                                                  << "/usb/deep"
                                                  << "/usb/deep [DEEP]" << 1 << "400bytes"
                                                  << "300bytes";
    QTest::newRow("folder deleted, its parent on another volume")
        << "/usb/deep"
        << "delete"
        << "/usb"
        << "/usb [USB]" << 0 << "2,000bytes"
        << "3,000bytes";
}

// Whichever way a pane's folder changes, its drive is the volume that holds the folder: the
// drive list shows it without raising its change, the pane's panels show its figures, and
// choosing another drive in the list moves the pane there.
void TestNavigation::driveFollowsTheFolder()
{
    QFETCH(QString, start);
    QFETCH(QString, route);
    QFETCH(QString, folder);
    QFETCH(QString, drive);
    QFETCH(int, changes);
    QFETCH(QString, used);
    QFETCH(QString, free);
    const QString root = m_tmp->path();
    const QString rootDrive = QStringLiteral("/ [vda]");
    // An empty drive column means the root volume "/ [vda]". Any other value is a mount point
    // below the temporary root.
    const QString driveText = drive.isEmpty() ? rootDrive : root + drive;
    panes::Pane &p = left();
    QVERIFY(p.dir->setPath(root + start));
    const QString rightUsed = m_form->statusPanel(3)->text();
    // Counts the change signals the drive list raises, which tells a followed drive from a chosen
    // one.
    QSignalSpy driveChanges(p.drive, &panes::DriveListBox::change);

    if (route == QLatin1String("enter") || route == QLatin1String("parent")) {
        p.dir->setFocus();
        if (route == QLatin1String("parent"))
            p.dir->setListIndex(-2);
        else
            p.dir->setListIndex(p.dir->entryCount() - 1); // the last subfolder
        QTest::keyClick(p.dir, Qt::Key_Return);
    } else if (route == QLatin1String("click")) {
        m_form->record().singleClickOpensDirectory = true;
        // "usb" is the model's last row when the pane shows the root.
        const QModelIndex usbRow = p.dir->model()->index(p.dir->model()->rowCount() - 1, 0);
        QTest::mouseClick(p.dir->viewport(), Qt::LeftButton, {},
                          p.dir->visualRect(usbRow).center());
    } else if (route == QLatin1String("desktop")) {
        m_form->record().desktopIsCustomFolder = true;
        m_form->record().customDesktopFolder = root + folder;
        // This is the only route the data rows expect to raise a drive change, one.
        fileops::desktopJump(*m_form, PaneSide::Left);
    } else if (route == QLatin1String("delete")) {
        // The queued Yes answers the deletion question. Deleting /usb/deep leaves the pane in its
        // parent, /usb.
        widgets::TestSeam::queueAnswer(widgets::IdYes);
        fileops::deleteDirectory(*m_form, PaneSide::Left);
        QCOMPARE(widgets::TestSeam::shown().size(), 1); // the question alone
        // Clears the recorded question so the empty check below covers only what came after.
        widgets::TestSeam::clear();
    }
    QCOMPARE(p.dir->path(), root + folder);
    QCOMPARE(p.file->path(), root + folder);
    QCOMPARE(p.drive->drive(), driveText);
    QCOMPARE(p.drive->currentText(), driveText);
    QCOMPARE(driveChanges.size(), changes);
    QCOMPARE(m_form->statusPanel(1)->text(), QStringLiteral("Ｌ使用量:") + used);
    QCOMPARE(m_form->statusPanel(2)->text(), QStringLiteral("Ｌ残容量:") + free);
    QCOMPARE(m_form->statusPanel(3)->text(), rightUsed);
    QVERIFY(widgets::TestSeam::shown().isEmpty());

    // Another drive chosen in the list: the pane goes to the folder it last showed there.
    const QString other = driveText == rootDrive ? root + QStringLiteral("/usb [USB]") : rootDrive;
    const int row = p.drive->findText(other);
    QVERIFY(row >= 0);
    p.drive->setCurrentIndex(row);
    Q_EMIT p.drive->activated(row);
    QCOMPARE(p.drive->drive(), other);
    QCOMPARE(driveChanges.size(), changes + 1);
    // Rows ending on a usb-side drive go back to the temporary root on "/". Rows ending on the
    // root go to /usb.
    QCOMPARE(p.dir->path(), other == rootDrive ? root : root + QStringLiteral("/usb"));
    QCOMPARE(m_form->statusPanel(2)->text(),
             QStringLiteral("Ｌ残容量:") + (other == rootDrive ? QStringLiteral("1,000bytes")
                                                               : QStringLiteral("3,000bytes")));
}

// A file copied into a pane that walked onto another volume: the panels show that volume's
// figures as the copy leaves them.
void TestNavigation::copyIntoAVolumeShowsItsFigures()
{
    const QString root = m_tmp->path();
    panes::Pane &r = right();
    r.dir->setFocus();
    r.dir->setListIndex(r.dir->entryCount() - 1); // "usb"
    QTest::keyClick(r.dir, Qt::Key_Return);
    QCOMPARE(r.dir->path(), root + QStringLiteral("/usb"));
    // The copy takes 1,000 bytes of the volume.
    m_drives->add(root + QStringLiteral("/usb"), QStringLiteral("USB"), 5000, 2000);
    m_drives->setDrives(m_drives->drives().first(4));

    clickRow(left().file, 0); // a.txt
    // a.txt, 1000 bytes, is copied from the left pane into the right pane's folder, /usb.
    fileops::copySelectedFiles(*m_form, PaneSide::Left);
    // QTRY because the file and the panels may only appear after the copy has run.
    QTRY_VERIFY(QFile::exists(root + QStringLiteral("/usb/a.txt")));
    // 5000 total minus the 2000 now free gives 3,000 bytes used.
    QTRY_COMPARE(m_form->statusPanel(3)->text(), QStringLiteral("Ｒ使用量:3,000bytes"));
    QCOMPARE(m_form->statusPanel(4)->text(), QStringLiteral("Ｒ残容量:2,000bytes"));
    // The left pane stays on the root volume, and its panel is unchanged.
    QCOMPARE(m_form->statusPanel(1)->text(), QStringLiteral("Ｌ使用量:8,012,345,344bytes"));
    QCOMPARE(r.drive->drive(), root + QStringLiteral("/usb [USB]"));
    QVERIFY(widgets::TestSeam::shown().isEmpty());
}

void TestNavigation::statusPanels()
{
    QCOMPARE(m_form->statusPanel(1)->text(), QStringLiteral("Ｌ使用量:8,012,345,344bytes"));
    QCOMPARE(m_form->statusPanel(2)->text(), QStringLiteral("Ｌ残容量:1,000bytes"));
    QCOMPARE(m_form->statusPanel(3)->text(), QStringLiteral("Ｒ使用量:8,012,345,344bytes"));
    QCOMPARE(m_form->statusPanel(4)->text(), QStringLiteral("Ｒ残容量:1,000bytes"));
    // German separators are periods. Only the side that is updated shows them: panel 1 keeps its
    // text until the left side is updated.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(m_form->updateDiskStatus(PaneSide::Right));
    QCOMPARE(m_form->statusPanel(3)->text(), QStringLiteral("Ｒ使用量:8.012.345.344bytes"));
    QCOMPARE(m_form->statusPanel(1)->text(), QStringLiteral("Ｌ使用量:8,012,345,344bytes"));
}

namespace {

// Drives whose "/" answers its figures only once released, as a dead network share
// does not. It gives up by itself after a while, so that a window that waits for it
// fails the test instead of hanging it.
std::atomic<bool> g_hungReleased{false};

class HungDrives : public testsupport::FakeDrives
{
public:
    // Answers at once for every mount point except "/", which waits to be released.
    std::optional<platform::DiskSpace> space(const QString &mountPoint) const override
    {
        if (mountPoint != QLatin1String("/"))
            return FakeDrives::space(mountPoint);
        // At most 2000 sleeps of 5 ms: the "/" call gives up after 10 s, even if never released.
        for (int i = 0; i < 2000 && !g_hungReleased.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // 9000 total and 4000 free, so once released the panels read 5,000 used and 4,000 free.
        return platform::DiskSpace{9000, 4000};
    }
};

} // namespace

// Start-up and the disk panels never wait for a drive that does not answer: its panels
// stay as they are until it does.
void TestNavigation::hungDriveDoesNotHoldTheWindow()
{
    // The fixture's window and drive table are dropped before the hung set is created.
    m_form.reset();
    m_drives.reset();
    g_hungReleased.store(false);
    HungDrives drives;
    drives.add(QStringLiteral("/"), QStringLiteral("nfs"));

    QElapsedTimer clock;
    clock.start();
    MainWindow form;
    // Returns true at once even though "/" has not answered; its panels stay empty for now.
    QVERIFY(form.updateDiskStatus(PaneSide::Left));
    // Far below the 10 s the drive holds out for.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(form.statusPanel(1)->text(), QString());
    QCOMPARE(form.statusPanel(4)->text(), QString());

    g_hungReleased.store(true);
    // Polls until the answer from the released drive reaches the window: 9000 − 4000 shows as
    // 5,000 used.
    QTRY_VERIFY(form.updateDiskStatus(PaneSide::Left) &&
                form.statusPanel(1)->text() == QStringLiteral("Ｌ使用量:5,000bytes"));
    QVERIFY(form.updateDiskStatus(PaneSide::Right));
    QCOMPARE(form.statusPanel(4)->text(), QStringLiteral("Ｒ残容量:4,000bytes"));
}

// The same with the system's own drives: one mounted volume that does not answer (here
// every one, "/" too) neither holds start-up nor empties the drive list.
void TestNavigation::hungMountDoesNotHoldStartUp()
{
    m_form.reset();
    m_drives.reset();
    g_hungReleased.store(false);
    // Each statvfs call for any path waits until released, for at most 10 s.
    platform::TestSeam::setStatvfsHook([](const QString &) {
        for (int i = 0; i < 2000 && !g_hungReleased.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    // The guard releases the waiters and removes the hook even if a check fails early, so no
    // blocked call outlives the test.
    const auto unhook = qScopeGuard([] {
        g_hungReleased.store(true);
        platform::TestSeam::setStatvfsHook({});
    });

    QElapsedTimer clock;
    clock.start();
    {
        MainWindow form;
        QVERIFY(form.updateDiskStatus(PaneSide::Right));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // The drive list still holds "/" although its figures never came.
        QCOMPARE(form.pane(PaneSide::Left).drive->drive(), QStringLiteral("/ [/]"));
        QCOMPARE(form.statusPanel(3)->text(), QString());
    }

    g_hungReleased.store(true);
    const platform::Drive root{QStringLiteral("/"), QString()};
    // Once released, asking again eventually reports the space as known.
    QTRY_COMPARE(platform::askDiskSpace(root).state, platform::SpaceAnswer::Known);
}

void TestNavigation::focusColours()
{
    const QColor active = widgets::systemColor(5);
    const QColor inactive = widgets::systemColor(0);
    // The two colours must differ, or the checks below could not tell an active list from an
    // inactive one.
    QVERIFY(active != inactive);
    // At start the left drive list has the focus and is shown active; every other list is
    // inactive.
    QCOMPARE(left().drive->palette().color(QPalette::Base), active);
    QCOMPARE(left().file->backColor(), inactive);
    QCOMPARE(right().drive->palette().color(QPalette::Base), inactive);

    right().file->setFocus();
    QTRY_COMPARE(right().file->backColor(), active);
    // Focusing File2 moves the active mark there and off the left drive list.
    QCOMPARE(left().drive->palette().color(QPalette::Base), inactive);
    // A filter box or a button takes the focus: the marks stay.
    left().filter->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), left().filter);
    QCOMPARE(right().file->backColor(), active);
    QCOMPARE(left().dir->backColor(), inactive);
}

void TestNavigation::rightPressOpensPopupAndKeepsSelection()
{
    panes::FileListBox *list = left().file;
    clickRow(list, 0);
    // Looks up the window's popup menu by the name "mfile".
    QMenu *menu = m_form->popupMenu(QStringLiteral("mfile"));
    QVERIFY(menu);
    const QPoint at = list->visualRect(list->model()->index(2, 0)).center();
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
    QTRY_VERIFY(menu->isVisible());
    // A right press on row 2 opens the menu without changing the selection: row 0 stays selected
    // and row 2 stays unselected.
    QVERIFY(list->isSelected(0));
    QVERIFY(!list->isSelected(2));
    // The list's file name stays on a.txt, the row chosen before the right press.
    QCOMPARE(list->fileName(), QStringLiteral("a.txt"));
    menu->close();

    panes::DirListBox *dir = right().dir;
    const int index = dir->listIndex();
    QTest::mousePress(dir->viewport(), Qt::RightButton, {},
                      dir->visualRect(dir->model()->index(0, 0)).center());
    QTRY_VERIFY(m_form->popupMenu(QStringLiteral("rcdi"))->isVisible());
    // A right press on a directory row leaves the list index where it was.
    QCOMPARE(dir->listIndex(), index);
    m_form->popupMenu(QStringLiteral("rcdi"))->close();
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
