/*
 * Builds one main window over a temporary folder holding two text files and a fake root drive,
 * opens every dialog and the help window once, and then queries each of them through QAccessible.
 * The table-driven slots reach widgets by window and object name through find(). find() checks the
 * main window's own name itself and looks for other windows only among its direct children, so
 * initTestCase has to leave every dialog parented there. The three members hold this shared state
 * for the whole run, and cleanupTestCase destroys the window before recording stops.
 */
#include "gui/app/aboutbox.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/widgets/help.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/dialogs.h"
#include "support/fakedrives.h"
#include "support/fixture.h"

#include <QAccessible>
#include <QLabel>
#include <QtTest>

#include <memory>

using mainwindow::MainWindow;
using panes::PaneSide;

// Registers the role enum as a meta-type so QTest::addColumn and QFETCH can carry it as a column
// in namesAndRoles_data.
Q_DECLARE_METATYPE(QAccessible::Role)

// What a screen reader is told of each window and control, asked in-process through
// QAccessible as the accessibility bridge asks.
class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void namesAndRoles_data();
    void namesAndRoles();
    void sizeFieldsTiedToTheirCaptions_data();
    void sizeFieldsTiedToTheirCaptions();
    void listSpeaksItsHighlightedEntry_data();
    void listSpeaksItsHighlightedEntry();
    void aboutBoxNamedApartWithItsVersion();

private:
    QWidget *find(const QString &window, const QString &control) const;

    // Holds the pane folder and the help document; it lives for the whole run because the panes
    // and the help window read from it.
    testsupport::TempDir m_tmp;
    // Kept as a member so the fake drive set stays in place for as long as the window that lists
    // it.
    testsupport::FakeDrives m_drives;
    // Owned through unique_ptr so cleanupTestCase can destroy the window, and the dialogs under
    // it, at a chosen point.
    std::unique_ptr<MainWindow> m_form;
};

void TestAccessibility::initTestCase()
{
    // Every later step writes under this path, so an invalid directory stops the run here.
    QVERIFY(m_tmp.isValid());
    const QString dir = testsupport::makeDir(m_tmp.path(), QStringLiteral("pane"));
    testsupport::makeFile(dir, QStringLiteral("a.txt"));
    testsupport::makeFile(dir, QStringLiteral("b.txt"));
    // The help document sits in the only directory given to the help lookup, under the .html name
    // that the .hlp name asked for later maps to.
    testsupport::makeFile(m_tmp.path(), QStringLiteral("torvi103.html"));
    widgets::TestSeam::setHelpDirectories({m_tmp.path()});
    m_drives.add(QStringLiteral("/"), QStringLiteral("vda"), 1000, 500);
    // Recording starts before the window exists, so any message raised by the window or its
    // dialogs is captured and checked at the end of setup.
    widgets::TestSeam::startRecording();
    m_form = std::make_unique<MainWindow>();
    // Both panes show the same folder, so each file list has the two entries a.txt and b.txt, and
    // a highlight can move between them.
    for (PaneSide side : {PaneSide::Left, PaneSide::Right})
        QVERIFY(m_form->pane(side).dir->setPath(dir));
    // Gives each pane a selected file before any dialog is opened.
    for (const panes::PaneSide side : {panes::PaneSide::Left, panes::PaneSide::Right})
        m_form->setSelectedFile(side, QStringLiteral("a.txt"));
    m_form->show();
    // After this every dialog exists as a direct child of the main window, which is where find()
    // looks for it by name.
    testsupport::openEveryDialog(*m_form);
    // Opens the window that the HelpWindow and HelpBrowser rows look up.
    widgets::showHelpContents(m_form.get(), QStringLiteral("torvi103.hlp"));
    // No message may have been recorded during setup, such as the one shown when the help document
    // cannot be found.
    QVERIFY(widgets::TestSeam::shown().isEmpty());
}

void TestAccessibility::cleanupTestCase()
{
    // The window goes first so that its teardown still happens while recording is on.
    m_form.reset();
    widgets::TestSeam::stopRecording();
}

QWidget *TestAccessibility::find(const QString &window, const QString &control) const
{
    // findChild never returns the object it is called on, so the main window is matched by its own
    // name. For example, find("Form1", "") returns the main window and find("Form3", "Text1")
    // searches inside Form3. Other windows are taken only from direct children, so a nested
    // control with a window's name cannot match.
    QWidget *w = window == m_form->objectName()
                     ? m_form.get()
                     : m_form->findChild<QWidget *>(window, Qt::FindDirectChildrenOnly);
    // An empty control name means the window itself; a null window is returned as is, so the
    // caller's QVERIFY reports it.
    if (!w || control.isEmpty())
        return w;
    // Recursive search, so controls inside layouts or frames are found; the first object with that
    // name wins.
    return w->findChild<QWidget *>(control);
}

void TestAccessibility::namesAndRoles_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control"); // empty: the window itself
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    // Rows are written as a plain table and turned into data below: window and control names are
    // ASCII, so fromLatin1 is enough, while the expected names are UTF-8.
    struct Row
    {
        const char *window;
        const char *control;
        const char *name;
        QAccessible::Role role;
    };
    const Row rows[] = {
        {"Form1", "", "ファイル管理", QAccessible::Window},
        {"Form1", "desktop1", "Ｌデスクトップへ移動", QAccessible::Button},
        {"Form1", "desktop2", "Ｒデスクトップへ移動", QAccessible::Button},
        {"Form1", "dcopy", "Ｌディレクトリコピー(D→)", QAccessible::Button},
        {"Form1", "Command4", "Ｌコピー（→）", QAccessible::Button},
        {"Form1", "Command5", "Ｒコピー（←）", QAccessible::Button},
        {"Form1", "dcopy2", "Ｒディレクトリコピー(←D)", QAccessible::Button},
        {"Form1", "Drive1", "Ｌドライブ一覧", QAccessible::ComboBox},
        {"Form1", "Dir1", "Ｌフォルダ一覧", QAccessible::List},
        {"Form1", "File1", "Ｌファイル一覧", QAccessible::List},
        {"Form1", "Drive2", "Ｒドライブ一覧", QAccessible::ComboBox},
        {"Form1", "Dir2", "Ｒフォルダ一覧", QAccessible::List},
        {"Form1", "File2", "Ｒファイル一覧", QAccessible::List},
        {"Form1", "Combo1", "Ｌ絞込み", QAccessible::ComboBox},
        {"Form1", "Combo2", "Ｒ絞込み", QAccessible::ComboBox},
        {"Form2", "", "設定", QAccessible::Dialog},
        {"Form2", "Text1", "使用するフォルダ", QAccessible::EditableText},
        {"Form3", "", "Ｌディレクトリ作成", QAccessible::Dialog},
        {"Form3", "Text1", "ディレクトリ名を入力", QAccessible::EditableText},
        {"Form10", "Text1", "ディレクトリ名を入力", QAccessible::EditableText},
        {"Form13", "", "Ｌファイル名変更", QAccessible::Dialog},
        {"Form13", "Text1", "ファイル名", QAccessible::EditableText},
        {"Form14", "Text1", "ファイル名", QAccessible::EditableText},
        {"Form15", "Text1", "ディレクトリ名", QAccessible::EditableText},
        {"Form16", "", "Ｒディレクトリ名変更", QAccessible::Dialog},
        {"Form16", "Text1", "ディレクトリ名", QAccessible::EditableText},
        {"HelpWindow", "", "ファイル管理 ヘルプ", QAccessible::Window},
        {"HelpWindow", "HelpBrowser", "ヘルプの内容", QAccessible::Document},
    };
    for (const Row &r : rows) {
        // Tags read like "Form2 window" or "Form2 Text1"; every window and control pair in the
        // table differs, so every tag is distinct.
        QTest::addRow("%s %s", r.window, *r.control ? r.control : "window")
            << QString::fromLatin1(r.window) << QString::fromLatin1(r.control)
            << QString::fromUtf8(r.name) << r.role;
    }
}

void TestAccessibility::namesAndRoles()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    QWidget *w = find(window, control);
    QVERIFY(w);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
    // A null or invalid interface ends the row before its text or role is read.
    QVERIFY(a && a->isValid());
    // A combo box is named by its text on Linux: what it is goes into its description.
    QCOMPARE(a->text(role == QAccessible::ComboBox ? QAccessible::Description : QAccessible::Name),
             name);
    QCOMPARE(a->role(), role);
}

// A size field keeps its figure as its name; its caption labels it and says what it is.
void TestAccessibility::sizeFieldsTiedToTheirCaptions_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("description");
    // The filter rows carry a null description, so only their buddy and label relation are
    // checked.
    QTest::newRow("left") << "Label5"
                          << "Label6"
                          << "Ｌファイルサイズ";
    QTest::newRow("right") << "Label8"
                           << "Label7"
                           << "Ｒファイルサイズ";
    QTest::newRow("left filter") << "Combo1"
                                 << "Label2" << QString();
    QTest::newRow("right filter") << "Combo2"
                                  << "Label3" << QString();
    // Named by their drive's text on Linux; a caption never shown says what they are.
    QTest::newRow("left drive list") << "Drive1"
                                     << "Drive1Caption"
                                     << "Ｌドライブ一覧";
    QTest::newRow("right drive list") << "Drive2"
                                      << "Drive2Caption"
                                      << "Ｒドライブ一覧";
}

void TestAccessibility::sizeFieldsTiedToTheirCaptions()
{
    QFETCH(QString, field);
    QFETCH(QString, caption);
    QFETCH(QString, description);
    // Field and caption are both searched anywhere inside the main window.
    QWidget *f = find(QStringLiteral("Form1"), field);
    auto *c = qobject_cast<QLabel *>(find(QStringLiteral("Form1"), caption));
    QVERIFY(f && c);
    // The caption's buddy must be this very field; the Label relation checked next is expected to
    // follow from that link.
    QCOMPARE(c->buddy(), f);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(f);
    QVERIFY(a);
    bool labelled = false;
    // Every Label relation is scanned because a field may be labelled by more than one object; the
    // row passes if any of them is the caption.
    for (const auto &[other, relation] : a->relations(QAccessible::Label))
        labelled = labelled || other->object() == c;
    QVERIFY(labelled);
    // Only the captions named with the Caption suffix must be hidden and carry the description as
    // their text; visible captions such as Label6 keep their shown text.
    if (c->objectName().endsWith(QLatin1String("Caption"))) {
        QVERIFY(c->isHidden());
        QCOMPARE(c->text(), description);
    }
    // A null description skips this check, as for the two filter combo boxes.
    if (!description.isEmpty())
        QCOMPARE(a->text(QAccessible::Description), description);
}

// The highlighted entry of a list is its focused and selected child, named by the entry's
// text, when the list has the focus and after every move. (That it is announced when the
// list takes the focus is seen through AT-SPI: tests/e2e/scenarios/screen_reader.py.)
void TestAccessibility::listSpeaksItsHighlightedEntry_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("key"); // moves the highlight by one entry
    QTest::newRow("directory list") << "Dir1" << int(Qt::Key_Up);
    // Setup selects a.txt in File2, so Down reaches b.txt, the only other entry.
    QTest::newRow("file list") << "File2" << int(Qt::Key_Down);
}

void TestAccessibility::listSpeaksItsHighlightedEntry()
{
    QFETCH(QString, list);
    QFETCH(int, key);
    auto *view = qobject_cast<QAbstractItemView *>(find(QStringLiteral("Form1"), list));
    QVERIFY(view);
    // Focus only counts once the window is active, so the window is activated and awaited before
    // the list is given focus.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    view->setFocus(Qt::TabFocusReason);
    // Polls, because focus may arrive only after the event loop handles activation.
    QTRY_VERIFY(view->hasFocus());

    // Queries the interface afresh each time and takes the child at the current row. Its name must
    // equal the model's display text, and it must be both focused and selected.
    const auto checkEntry = [&] {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(view);
        QVERIFY(a);
        QAccessibleInterface *entry = a->child(view->currentIndex().row());
        QVERIFY(entry);
        QCOMPARE(entry->text(QAccessible::Name), view->currentIndex().data().toString());
        QVERIFY(entry->state().focused);
        QVERIFY(entry->state().selected);
    };
    // In the file list, Space selects the highlighted entry so the selected state checked below
    // holds; the directory list needs no key.
    if (list == QLatin1String("File2"))
        QTest::keyClick(view, Qt::Key_Space); // the file list highlights without selecting
    checkEntry();
    const int before = view->currentIndex().row();
    QTest::keyClick(view, static_cast<Qt::Key>(key));
    // The row must change, or the second check would only pass again on the same entry.
    QVERIFY(view->currentIndex().row() != before);
    // Selects the newly highlighted file before the second check.
    if (list == QLatin1String("File2"))
        QTest::keyClick(view, Qt::Key_Space);
    checkEntry();
}

// The about box is not a second "ファイル管理": it has a name of its own, and its product
// name and version are read with it.
void TestAccessibility::aboutBoxNamedApartWithItsVersion()
{
    // Parented to the main window, so it is freed with that window at cleanup at the latest.
    auto *box = new app::AboutBox(m_form.get());
    box->show();
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box);
    QVERIFY(a && a->isValid());
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("バージョン情報"));
    QCOMPARE(a->role(), QAccessible::Dialog);
    // The description joins the product name with the major, minor and patch numbers fixed at
    // build time; with 1, 1 and 2 the text ends in 1.1.2.
    QCOMPARE(a->text(QAccessible::Description), QStringLiteral("ファイル管理 ﾊﾞｰｼﾞｮﾝ %1.%2.%3")
                                                    .arg(TORVI_VERSION_MAJOR)
                                                    .arg(TORVI_VERSION_MINOR)
                                                    .arg(TORVI_VERSION_PATCH));
    box->close();
}

// Creates the QApplication the widgets need and runs the private slots in their declared order.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
