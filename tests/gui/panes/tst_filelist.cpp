/*
 * Drives a shown FileListBox over a fixed temporary folder and checks the names it lists for each
 * pattern, how names that can't be drawn as they are appear, and how clicks and keys change its
 * selection, focus row and signals. initTestCase builds the folder once for the whole run. Before
 * each test, init makes a new list on that folder with pattern "*.*" and waits for it to be
 * exposed, and cleanup destroys it, so no selection, focus or connection carries over from one
 * test to the next. The helpers listed and selected read rows only through entryCount, entry and
 * isSelected, and click aims the mouse at the centre of a row's visual rectangle. A few tests
 * build lists of their own on other folders instead.
 */
#include "core/platform/namecodec.h"
#include "gui/panes/filelistbox.h"
#include "gui/panes/filelistmodel.h"
#include "support/fixture.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <memory>
#include <unistd.h>

using panes::FileListBox;

namespace {

// Kept as bytes so the fixture can create the file with makeFileRaw, and so rawNameKeepsItsBytes
// can compare these exact bytes with what encodeName gives back.
const QByteArray RawName("\xff.txt"); // not valid UTF-8

QString rawName()
{
    // The name as the list holds it, decoded by the same platform call, so comparisons with
    // entry() match whatever form decodeName produces.
    return platform::decodeName(RawName);
}

// Every name of the fixture's file list with "*.*", in the order the list shows them.
QStringList allFiles()
{
    // Case is ignored in this order (A, b, c). link.txt is a symlink to a file and is listed.
    // subdir, sub.txt, .hiddendir and linkdir.txt, which links to a directory, are all absent.
    return {QStringLiteral(".hidden"), QStringLiteral("A.txt"),
            QStringLiteral("b.txt"),   QStringLiteral("c.TXT"),
            QStringLiteral("d.exe"),   QStringLiteral("link.txt"),
            QStringLiteral("readme"),  rawName()};
}

QStringList listed(const FileListBox &list)
{
    QStringList names;
    // Rows are read in list order up to entryCount, and that order is what the tests compare.
    for (int i = 0; i < list.entryCount(); ++i)
        names.append(list.entry(i));
    return names;
}

QList<int> selected(const FileListBox &list)
{
    QList<int> rows;
    // Collects the indexes whose isSelected is true, in ascending order, so they compare directly
    // with QList literals.
    for (int i = 0; i < list.entryCount(); ++i) {
        if (list.isSelected(i))
            rows.append(i);
    }
    return rows;
}

} // namespace

// Each slot runs on the new shown list from init, and each slot with a matching _data method runs
// once per row of that table.
class TestFileList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void listing_data();
    void listing();
    void wildcardsInNames_data();
    void wildcardsInNames();
    void rawNameKeepsItsBytes();
    void lookAlikeNamesShowApart();
    void refreshAndPath();
    void mouseSelection_data();
    void mouseSelection();
    void keyboardSelection_data();
    void keyboardSelection();
    void keysAfterRefresh_data();
    void keysAfterRefresh();
    void consumedKeyIsIgnored();
    void clickComesBeforeDblClick();
    void rightPressChangesNothing_data();
    void rightPressChangesNothing();

private:
    // Clicks the centre of a row's visual rectangle, and fails the test first if the row has no
    // valid rectangle.
    void click(int row, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButton button = Qt::LeftButton);

    // Holds the folder built in initTestCase; it lives as long as the test object, so the folder
    // serves every test.
    testsupport::TempDir m_tmp;
    QString m_dir;
    // Replaced in every init and reset in every cleanup.
    std::unique_ptr<FileListBox> m_list;
};

// Files of every kind the list must show or leave out; "sub.txt" is a directory.
void TestFileList::initTestCase()
{
    // Every later step writes under this folder, so an invalid one stops the run here.
    QVERIFY(m_tmp.isValid());
    m_dir = m_tmp.path();
    // Made in an order other than the one allFiles expects, so the listing checks show the list
    // sorts its names.
    for (const char *name : {"b.txt", "A.txt", "c.TXT", ".hidden", "readme", "d.exe"})
        testsupport::makeFile(m_dir, QLatin1String(name));
    testsupport::makeFileRaw(m_dir, RawName);
    testsupport::makeDir(m_dir, QStringLiteral("subdir"));
    // A directory whose name fits "*.txt", so the listing checks can show directories stay out
    // even when the pattern matches.
    testsupport::makeDir(m_dir, QStringLiteral("sub.txt"));
    testsupport::makeDir(m_dir, QStringLiteral(".hiddendir"));
    // The link targets are relative to the folder. The expected lists show link.txt but never
    // linkdir.txt, so a link is listed by what it points to.
    QCOMPARE(::symlink("b.txt", qPrintable(m_dir + QStringLiteral("/link.txt"))), 0);
    QCOMPARE(::symlink("subdir", qPrintable(m_dir + QStringLiteral("/linkdir.txt"))), 0);
}

void TestFileList::init()
{
    m_list = std::make_unique<FileListBox>();
    m_list->resize(300, 400); // every entry visible
    // Fails the test if the fixture folder cannot be opened as the list's path.
    QVERIFY(m_list->setPath(m_dir));
    m_list->setPattern(QStringLiteral("*.*"));
    m_list->show();
    // Mouse and key events and visualRect need a window that is exposed and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
}

void TestFileList::cleanup()
{
    // Destroys the list, and with it every connection made to it; the folder on disk stays.
    m_list.reset();
}

void TestFileList::click(int row, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    const QModelIndex index = m_list->model()->index(row, 0);
    // Checked first so that a click at the centre of an invalid rectangle cannot land on another
    // row or on none.
    QVERIFY(m_list->visualRect(index).isValid());
    QTest::mouseClick(m_list->viewport(), button, modifiers, m_list->visualRect(index).center());
}

void TestFileList::listing_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("every file, hidden ones too, no directories")
        << QStringLiteral("*.*") << allFiles();
    // c.TXT matches "*.txt", so the extension is compared without regard to case. sub.txt and
    // linkdir.txt fit the pattern but are directories and stay out.
    QTest::newRow("extension without regard to case, no directory")
        << QStringLiteral("*.txt")
        << QStringList{QStringLiteral("A.txt"), QStringLiteral("b.txt"), QStringLiteral("c.TXT"),
                       QStringLiteral("link.txt"), rawName()};
    // "?" takes exactly one character. The raw name, one byte before ".txt", fits as well, while
    // link.txt and readme do not.
    QTest::newRow("question mark") << QStringLiteral("?.TXT")
                                   << QStringList{QStringLiteral("A.txt"), QStringLiteral("b.txt"),
                                                  QStringLiteral("c.TXT"), rawName()};
    // The pattern splits at ";" and a name fits if any part matches. README finds readme, so plain
    // names also ignore case.
    QTest::newRow("two patterns") << QStringLiteral("*.exe;README")
                                  << QStringList{QStringLiteral("d.exe"), QStringLiteral("readme")};
    // Only names starting with a dot fit; .hiddendir also starts with one but is left out as a
    // directory.
    QTest::newRow("hidden only") << QStringLiteral(".*") << QStringList{QStringLiteral(".hidden")};
    QTest::newRow("nothing matches") << QStringLiteral("*.doc") << QStringList();
}

void TestFileList::listing()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);

    FileListBox list;
    // Made before setPath so the tester watches every model change that setPath, setPattern and
    // refresh cause.
    QAbstractItemModelTester tester(list.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(list.setPath(m_dir));
    list.setPattern(pattern);
    // A refresh after setPath and setPattern must leave the same rows as before.
    list.refresh();
    QCOMPARE(list.path(), m_dir);
    QCOMPARE(list.pattern(), pattern);
    QCOMPARE(listed(list), expected);
    QCOMPARE(list.entryCount(), expected.size());
    // A row past the end and a negative row both give an empty string.
    QCOMPARE(list.entry(expected.size()), QString());
    QCOMPARE(list.entry(-1), QString());
}

// Names may hold "*" and "?" themselves; ASCII names are matched on their bytes, the others
// through the name pattern, and both must let the pattern's star pass over them.
void TestFileList::wildcardsInNames_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");

    // "?y.txt" fits "*.txt" like the others. "*x.doc" is made but fails on its extension.
    QTest::newRow("extension") << QStringLiteral("*.txt")
                               << QStringList{QStringLiteral("*x.txt"), QStringLiteral("*é.txt"),
                                              QStringLiteral("?y.txt")};
    QTest::newRow("star then letters")
        << QStringLiteral("*x.txt") << QStringList{QStringLiteral("*x.txt")};
    // "x.txt" has no wildcard, so the name "*x.txt" must not match it: a star inside a name is
    // only a character.
    QTest::newRow("a star is no letter") << QStringLiteral("x.txt") << QStringList();
}

void TestFileList::wildcardsInNames()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);

    // A folder of its own, since these names are not in the fixture; they are made from UTF-8,
    // which gives "*é.txt" as the name that is not ASCII.
    testsupport::TempDir tmp;
    for (const char *name : {"*x.txt", "?y.txt", "*é.txt", "*x.doc"})
        testsupport::makeFile(tmp.path(), QString::fromUtf8(name));
    FileListBox list;
    QVERIFY(list.setPath(tmp.path()));
    list.setPattern(pattern);
    QCOMPARE(listed(list), expected);
}

void TestFileList::rawNameKeepsItsBytes()
{
    // The row is found by name and then required to be 7, the last row, as in allFiles.
    const int row = int(listed(*m_list).indexOf(rawName()));
    QCOMPARE(row, 7);
    // Encoding the listed name back yields the bytes on disk, so the name still reaches the file.
    QCOMPARE(platform::encodeName(m_list->entry(row)), RawName);
    const QModelIndex index = m_list->model()->index(row, 0);
    // The display role spells the byte out as hex text, while entry() keeps the decoded form.
    QCOMPARE(index.data(Qt::DisplayRole).toString(), QStringLiteral("\\xFF.txt"));
}

// Names that look alike when drawn as they are: each shows its own way, a raw byte and the
// same byte spelled out in ASCII, line breaks, tabs, zero-width characters and a blank at
// the end included.
void TestFileList::lookAlikeNamesShowApart()
{
    const QList<std::pair<QByteArray, QString>> names{
        {"caf\xe9.txt", QStringLiteral("caf\\xE9.txt")},
        {"caf\\xE9.txt", QStringLiteral("caf\\\\xE9.txt")},
        {"nl\na.txt", QStringLiteral("nl\\na.txt")},
        {"nl\nb.txt", QStringLiteral("nl\\nb.txt")},
        {"tab\there.txt", QStringLiteral("tab\\there.txt")},
        {"x\rreport.txt", QStringLiteral("x\\rreport.txt")},
        {"notes.txt", QStringLiteral("notes.txt")},
        {"notes.txt ", QStringLiteral("notes.txt\\x20")},
        {"notes.txt\xe2\x80\x8b", QStringLiteral("notes.txt\\u200B")},
    };
    testsupport::TempDir dir;
    QVERIFY(dir.isValid());
    for (const auto &[bytes, shownForm] : names)
        testsupport::makeFileRaw(dir.path(), bytes);
    FileListBox list;
    QVERIFY(list.setPath(dir.path()));
    list.setPattern(QStringLiteral("*.*"));
    // All nine files show under "*.*", so none is dropped for the characters in its name.
    QCOMPARE(list.entryCount(), names.size());
    // Keyed by the bytes from encodeName rather than by row, so the check does not depend on how
    // these names sort.
    QMap<QByteArray, QString> shown; // bytes -> shown form
    for (int row = 0; row < list.entryCount(); ++row) {
        shown.insert(platform::encodeName(list.entry(row)),
                     list.model()->index(row, 0).data(Qt::DisplayRole).toString());
    }
    for (const auto &[bytes, shownForm] : names)
        QCOMPARE(shown.value(bytes), shownForm);
}

void TestFileList::refreshAndPath()
{
    // Selects row 1 (A.txt) so that the refresh below can be seen to drop it.
    click(1);
    QVERIFY(m_list->isSelected(1));
    testsupport::makeFile(m_dir, QStringLiteral("B0.txt"));
    m_list->refresh();
    // Without case, "b.txt" comes before "b0.txt" because "." sorts before "0", so B0.txt takes
    // row 3.
    QCOMPARE(m_list->entry(2), QStringLiteral("b.txt"));
    QCOMPARE(m_list->entry(3), QStringLiteral("B0.txt"));
    QCOMPARE(m_list->entryCount(), allFiles().size() + 1);
    // A refresh clears the selection even though A.txt is still listed.
    QCOMPARE(selected(*m_list), QList<int>());
    // Removed on disk only. The list is not refreshed, so its counts below still include B0.txt.
    QVERIFY(::unlink(qPrintable(m_dir + QStringLiteral("/B0.txt"))) == 0);

    // A missing path and a path to a plain file both fail, and the list keeps its old path and
    // rows.
    QVERIFY(!m_list->setPath(m_dir + QStringLiteral("/missing")));
    QVERIFY(!m_list->setPath(m_dir + QStringLiteral("/A.txt")));
    QCOMPARE(m_list->path(), m_dir);
    QCOMPARE(m_list->entryCount(), allFiles().size() + 1); // not read again either

    // subdir is empty, so a successful change of path gives zero rows.
    QVERIFY(m_list->setPath(m_dir + QStringLiteral("/subdir")));
    QCOMPARE(m_list->entryCount(), 0);
}

// Each step is a row clicked with a modifier; after the steps the selection and the
// entry with the focus are checked.
void TestFileList::mouseSelection_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QList<int>>("modifiers"); // 0 none, 1 Ctrl, 2 Shift
    QTest::addColumn<QList<int>>("expectedSelection");
    QTest::addColumn<int>("focusRow");

    QTest::newRow("click selects one") << QList<int>{2} << QList<int>{0} << QList<int>{2} << 2;
    QTest::newRow("second click replaces the first")
        << QList<int>{2, 4} << QList<int>{0, 0} << QList<int>{4} << 4;
    QTest::newRow("ctrl adds") << QList<int>{1, 3} << QList<int>{0, 1} << QList<int>{1, 3} << 3;
    QTest::newRow("ctrl adds a third")
        << QList<int>{1, 3, 6} << QList<int>{0, 1, 1} << QList<int>{1, 3, 6} << 6;
    // A Ctrl click that deselects a row still moves the focus to it.
    QTest::newRow("ctrl toggles off, focus stays on it")
        << QList<int>{1, 3, 1} << QList<int>{0, 1, 1} << QList<int>{3} << 1;
    QTest::newRow("shift extends down")
        << QList<int>{1, 4} << QList<int>{0, 2} << QList<int>{1, 2, 3, 4} << 4;
    // The range runs from the anchor at 5 up to 2, and the focus stays at the clicked end.
    QTest::newRow("shift extends up")
        << QList<int>{5, 2} << QList<int>{0, 2} << QList<int>{2, 3, 4, 5} << 2;
    // The anchor stays at the last plain click (1), so the second Shift click replaces the range
    // 1..5 with 1..3 rather than adding to it.
    QTest::newRow("shift again moves the range end")
        << QList<int>{1, 5, 3} << QList<int>{0, 2, 2} << QList<int>{1, 2, 3} << 3;
    QTest::newRow("click after a range selects one")
        << QList<int>{1, 5, 3} << QList<int>{0, 2, 0} << QList<int>{3} << 3;
    QTest::newRow("click on the range's first entry selects it alone")
        << QList<int>{1, 5, 1} << QList<int>{0, 2, 0} << QList<int>{1} << 1;
    // Row 4 was added with Ctrl; a plain click on it drops row 1 and leaves row 4 alone.
    QTest::newRow("click after ctrl picks selects one")
        << QList<int>{1, 4, 4} << QList<int>{0, 1, 0} << QList<int>{4} << 4;
    QTest::newRow("click on the one selected entry")
        << QList<int>{2, 2} << QList<int>{0, 0} << QList<int>{2} << 2;
}

void TestFileList::mouseSelection()
{
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, modifiers);
    QFETCH(QList<int>, expectedSelection);
    QFETCH(int, focusRow);

    // Each left click must give exactly one click signal and one mouseDown signal.
    QSignalSpy clicks(m_list.get(), &FileListBox::click);
    QSignalSpy presses(m_list.get(), &FileListBox::mouseDown);
    QStringList namesAtClick;
    QList<int> selectionAtClick;
    // Runs at the moment the list emits click, so it records fileName and selection as the list
    // has them then, not after the event ends.
    connect(m_list.get(), &FileListBox::click, this, [&] {
        namesAtClick.append(m_list->fileName());
        selectionAtClick = selected(*m_list);
    });
    // Indexed by the data's modifier codes 0, 1 and 2.
    const Qt::KeyboardModifiers keys[] = {Qt::NoModifier, Qt::ControlModifier, Qt::ShiftModifier};
    QStringList expectedNames;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        click(rows.at(i), keys[modifiers.at(i)]);
        // At each click fileName must be the clicked entry, whatever the modifier.
        expectedNames.append(m_list->entry(rows.at(i)));
    }
    QCOMPARE(selected(*m_list), expectedSelection);
    // selectedRows is a second route to the selection and must agree row for row with isSelected.
    const std::vector<int> fromRanges = m_list->selectedRows();
    QCOMPARE(QList<int>(fromRanges.begin(), fromRanges.end()), expectedSelection);
    // fileName follows the focus row, not the selection: in the Ctrl toggle case row 1 has the
    // focus but is unselected.
    QCOMPARE(m_list->fileName(), m_list->entry(focusRow));
    // One Click per click, each seeing the clicked entry as FileName, the last one the
    // selection as it ends.
    QCOMPARE(clicks.count(), rows.size());
    QCOMPARE(namesAtClick, expectedNames);
    QCOMPARE(selectionAtClick, expectedSelection);
    QCOMPARE(presses.count(), rows.size());
    // mouseDown carries the button as its first argument.
    QCOMPARE(presses.first().at(0).value<Qt::MouseButton>(), Qt::LeftButton);
}

void TestFileList::keyboardSelection_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("modifiers"); // 0 none, 2 Shift
    QTest::addColumn<QList<int>>("expectedSelection");
    QTest::addColumn<int>("focusRow");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("firstCode"); // as keyDown passes it

    // The test clicks row 1 before any key. Down moves to row 2, and keyDown is expected to pass
    // the code 40.
    QTest::newRow("down moves the selection")
        << QList<int>{Qt::Key_Down} << QList<int>{0} << QList<int>{2} << 2 << 1 << 40;
    QTest::newRow("down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down} << QList<int>{0, 0}
                                << QList<int>{3} << 3 << 2 << 40;
    QTest::newRow("up") << QList<int>{Qt::Key_Up} << QList<int>{0} << QList<int>{0} << 0 << 1 << 38;
    // Shift extends from the anchor at row 1, so two presses give rows 1 to 3.
    QTest::newRow("shift down extends") << QList<int>{Qt::Key_Down, Qt::Key_Down}
                                        << QList<int>{2, 2} << QList<int>{1, 2, 3} << 3 << 2 << 40;
    // End moves to row 7, the last of the eight fixture entries.
    QTest::newRow("end") << QList<int>{Qt::Key_End} << QList<int>{0} << QList<int>{7} << 7 << 1
                         << 35;
    QTest::newRow("shift end") << QList<int>{Qt::Key_End} << QList<int>{2}
                               << QList<int>{1, 2, 3, 4, 5, 6, 7} << 7 << 1 << 35;
    // From row 1 the first Up reaches row 0 and raises one click. The second Up moves nothing and
    // raises none, so clicks is 1 while keyDown still runs twice.
    QTest::newRow("up at the top changes nothing")
        << QList<int>{Qt::Key_Up, Qt::Key_Up} << QList<int>{0, 0} << QList<int>{0} << 0 << 1 << 38;
}

// Starts from a click on row 1; every key that changes the selection raises Click.
void TestFileList::keyboardSelection()
{
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, modifiers);
    QFETCH(QList<int>, expectedSelection);
    QFETCH(int, focusRow);
    QFETCH(int, clicks);
    QFETCH(int, firstCode);

    // The spy is made after this click, so only click signals caused by keys are counted.
    click(1);
    QSignalSpy clickSpy(m_list.get(), &FileListBox::click);
    QList<int> codes;
    // keyDown passes the code by reference; this handler only records it and leaves it unchanged.
    connect(m_list.get(), &FileListBox::keyDown, this,
            [&](int &code, Qt::KeyboardModifiers) { codes.append(code); });
    QStringList namesAtClick;
    QList<int> selectionAtClick;
    connect(m_list.get(), &FileListBox::click, this, [&] {
        namesAtClick.append(m_list->fileName());
        selectionAtClick = selected(*m_list);
    });
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Data code 2 sends Shift; any other code sends no modifier.
        QTest::keyClick(m_list.get(), Qt::Key(keys.at(i)),
                        modifiers.at(i) == 2 ? Qt::ShiftModifier : Qt::NoModifier);
    }
    QCOMPARE(selected(*m_list), expectedSelection);
    QCOMPARE(m_list->fileName(), m_list->entry(focusRow));
    QCOMPARE(clickSpy.count(), clicks);
    // The last click seen carries the name at the final focus row.
    QCOMPARE(namesAtClick.last(), m_list->entry(focusRow));
    // keyDown runs once per key, even for a key that moves nothing.
    QCOMPARE(codes.size(), keys.size());
    QCOMPARE(codes.first(), firstCode);
}

void TestFileList::keysAfterRefresh_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");

    QTest::newRow("end goes to the last entry") << int(Qt::Key_End) << 7;
    // With nothing current, Page Down is expected to reach row 7, the last row.
    QTest::newRow("page down goes a page down") << int(Qt::Key_PageDown) << 7;
    QTest::newRow("home") << int(Qt::Key_Home) << 0;
    // With no current row, Down and Up both land on row 0.
    QTest::newRow("down comes to the first entry") << int(Qt::Key_Down) << 0;
    QTest::newRow("up comes to the first entry") << int(Qt::Key_Up) << 0;
}

// A refresh leaves nothing highlighted; the next key moves as it says from the top, while
// the list keeps the focus it had (as after a delete or copy run in its pane).
void TestFileList::keysAfterRefresh()
{
    QFETCH(int, key);
    QFETCH(int, row);

    // The window must be active and the list focused so that keys reach it, and so the test can
    // show the refresh leaves that focus in place.
    m_list->activateWindow();
    m_list->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_list.get()));
    click(3);
    m_list->refresh();
    // There is no current index after the refresh, so the key below sets the row starting from the
    // top.
    QVERIFY(!m_list->currentIndex().isValid());
    QCOMPARE(selected(*m_list), QList<int>{});
    QTest::keyClick(m_list.get(), Qt::Key(key));
    QCOMPARE(selected(*m_list), QList<int>{row});
    QCOMPARE(m_list->fileName(), m_list->entry(row));
}

// A handler that sets the key code to 0 consumes the key: the list does not move.
void TestFileList::consumedKeyIsIgnored()
{
    click(1);
    // Only code 40, which the keyboard table pairs with Key_Down, is set to 0; other codes pass
    // unchanged.
    connect(m_list.get(), &FileListBox::keyDown, this, [](int &code, Qt::KeyboardModifiers) {
        if (code == 40)
            code = 0;
    });
    QSignalSpy clicks(m_list.get(), &FileListBox::click);
    QTest::keyClick(m_list.get(), Qt::Key_Down);
    QCOMPARE(selected(*m_list), QList<int>{1});
    QCOMPARE(m_list->fileName(), QStringLiteral("A.txt"));
    // A consumed key moves nothing and raises no click.
    QCOMPARE(clicks.count(), 0);
    QTest::keyClick(m_list.get(), Qt::Key_Up); // other keys still reach the list
    QCOMPARE(selected(*m_list), QList<int>{0});
    QCOMPARE(clicks.count(), 1);
}

void TestFileList::clickComesBeforeDblClick()
{
    QStringList events;
    connect(m_list.get(), &FileListBox::click, this,
            [&] { events.append(QStringLiteral("click ") + m_list->fileName()); });
    connect(m_list.get(), &FileListBox::dblClick, this,
            [&] { events.append(QStringLiteral("dblClick ") + m_list->fileName()); });
    // Row 4 is d.exe.
    const QPoint at = m_list->visualRect(m_list->model()->index(4, 0)).center();
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(m_list->viewport(), Qt::LeftButton, {}, at);
    // The single click must give exactly one click and the double click exactly one dblClick, both
    // seeing d.exe as fileName; the second press must not add a click.
    QCOMPARE(events,
             (QStringList{QStringLiteral("click d.exe"), QStringLiteral("dblClick d.exe")}));
    // The double click leaves the selection of the single click.
    QCOMPARE(selected(*m_list), QList<int>{4});
}

void TestFileList::rightPressChangesNothing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("modifier"); // 0 none, 1 Ctrl, 2 Shift

    // Row 5 is unselected, row 1 is selected without the focus, and row 3 has the focus.
    QTest::newRow("on an entry not selected") << 5 << 0;
    QTest::newRow("on a selected entry") << 1 << 0;
    QTest::newRow("on the entry with the focus") << 3 << 0;
    QTest::newRow("with ctrl") << 5 << 1;
    QTest::newRow("with shift") << 6 << 2;
}

// With 1 and 3 selected and the focus on 3, a right press (and its release) leaves
// highlight, selection and FileName as they were and raises no Click.
void TestFileList::rightPressChangesNothing()
{
    QFETCH(int, row);
    QFETCH(int, modifier);

    // Leaves rows 1 and 3 selected with the focus on 3, which is c.TXT.
    click(1);
    click(3, Qt::ControlModifier);
    // Made after the setup clicks, so only the right press is counted.
    QSignalSpy clicks(m_list.get(), &FileListBox::click);
    QSignalSpy presses(m_list.get(), &FileListBox::mouseDown);
    const Qt::KeyboardModifiers keys[] = {Qt::NoModifier, Qt::ControlModifier, Qt::ShiftModifier};
    // Sent through the same helper, so press and release both go to the row's centre.
    click(row, keys[modifier], Qt::RightButton);
    QCOMPARE(selected(*m_list), (QList<int>{1, 3}));
    QCOMPARE(m_list->currentIndex().row(), 3);
    QCOMPARE(m_list->fileName(), QStringLiteral("c.TXT"));
    QCOMPARE(clicks.count(), 0);
    // mouseDown still fires for the right press, with the button and the modifiers as sent.
    QCOMPARE(presses.count(), 1);
    QCOMPARE(presses.first().at(0).value<Qt::MouseButton>(), Qt::RightButton);
    QCOMPARE(presses.first().at(1).value<Qt::KeyboardModifiers>(), keys[modifier]);

    // A left click afterwards still works from the same state.
    click(5, Qt::ControlModifier);
    // The Ctrl click adds row 5 to the selection that the right press left intact.
    QCOMPARE(selected(*m_list), (QList<int>{1, 3, 5}));
}

QTEST_MAIN(TestFileList)
#include "tst_filelist.moc"
