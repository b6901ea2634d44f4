/*
 * Drives the rename-directory command for both panes through its dialog (Form15 on the left,
 * Form16 on the right), on top of NameDialogFixture. init makes a directory "old" holding
 * inside.txt and shows it in both panes. open runs the command and returns the dialog found under
 * the owner window, or null when none opened. The tests cover refusal at "/", the dialog's fixed
 * layout in twips, and each outcome of OK: the rename, the message, the directory tree, the pane
 * actions and whether the dialog closes. They also check which directory a late OK acts on, and
 * the reuse of an open dialog.
 */
#include "core/platform/fs.h"
#include "gui/fileops/operations.h"
#include "gui/widgets/look.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/checks.h"
#include "support/dialogs.h"
#include "support/fakeworkspace.h"
#include "support/fixture.h"
#include "support/namedialog.h"

#include <QtTest>

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cerrno>

using panes::PaneSide;
using testsupport::checkFixedWindow;
using testsupport::checkNameDialogLook;
using testsupport::checkTabCycle;
using testsupport::control;
using testsupport::invalidNameMessage;
using testsupport::nameDialogControls;
using testsupport::NameDialogControls;
using testsupport::openDialog;
using testsupport::relativeTree;
using testsupport::submitName;
using widgets::ShownMessage;
using widgets::twipsRect;
using widgets::TestSeam::queueAnswer;
using widgets::TestSeam::shown;

namespace {

const char *dialogName(PaneSide side)
{
    return side == PaneSide::Left ? "Form15" : "Form16";
}

// Replaces the text of a line edit the way a user does: select all, then type.
void retype(QLineEdit *edit, const QString &text)
{
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    testsupport::type(edit, text);
}

// This caption ends in a space and the failure caption does not, so comparisons must keep both
// texts exactly.
const ShownMessage Exists{QStringLiteral("変更名はすでにディレクトリがあります"), 0,
                          QStringLiteral("ディレクトリ名変更エラー ")};

// Expected box when the rename call itself fails: "from → to", a new line, the fixed text and the
// platform's text for the errno, shown with 48 and the failure caption.
ShownMessage failure(const QString &from, const QString &to, int error)
{
    return {from + QStringLiteral(" → ") + to +
                QStringLiteral("\nディレクトリ名を変更できませんでした：") +
                platform::errorText(error),
            48, QStringLiteral("ディレクトリ名変更エラー")};
}

} // namespace

class TestRenameDirectory : public QObject, protected testsupport::NameDialogFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void refusedAtDriveRoot_data();
    void refusedAtDriveRoot();
    void looks_data();
    void looks();
    void ok_data();
    void ok();
    void okRenamesTheDirectoryOfNow();
    void reopenShowsTheSameDialog();

private:
    QDialog *open(PaneSide side);
    QString m_work;
    QString m_old;
};

void TestRenameDirectory::init()
{
    // The fixture supplies m_tmp, m_ws and owner(), so it must start before any path is made;
    // cleanup pairs it with endFixture.
    QVERIFY(startFixture());
    m_work = m_tmp->path();
    m_old = testsupport::makeDir(m_work, QStringLiteral("old"));
    testsupport::makeFile(m_old, QStringLiteral("inside.txt"));
    // Both panes start on "old", so the command has a directory that is not a drive root unless a
    // test changes it.
    showInBothPanes(m_old);
}

void TestRenameDirectory::cleanup()
{
    endFixture();
}

QDialog *TestRenameDirectory::open(PaneSide side)
{
    fileops::renameDirectoryCommand(*m_ws, side);
    // Returns null when the command opened no dialog, which the refusal test relies on.
    return openDialog(owner(), dialogName(side));
}

void TestRenameDirectory::refusedAtDriveRoot_data()
{
    QTest::addColumn<PaneSide>("side");
    QTest::newRow("left") << PaneSide::Left;
    QTest::newRow("right") << PaneSide::Right;
}

void TestRenameDirectory::refusedAtDriveRoot()
{
    QFETCH(PaneSide, side);
    // "/" counts as a drive root, so the command refuses with a message and opens no dialog.
    m_ws->setDirectory(side, QStringLiteral("/"));
    QVERIFY(!open(side));
    QCOMPARE(shown(),
             (QList<ShownMessage>{{QStringLiteral("ドライブ以外のディレクトリを選択してください"),
                                   32, QStringLiteral("ディレクトリエラー")}}));
    // Also checks that no dialog of that name was created at all, not merely that none is shown.
    QVERIFY(!owner().findChild<QDialog *>(QLatin1String(dialogName(side))));
}

void TestRenameDirectory::looks_data()
{
    QTest::addColumn<PaneSide>("side");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("window"); // client area and its place on the screen, in twips
    QTest::newRow("Form15") << PaneSide::Left << "ディレクトリ名変更"
                            << QRect(5370, 4770, 4365, 2670);
    QTest::newRow("Form16") << PaneSide::Right << "Ｒディレクトリ名変更"
                            << QRect(5490, 4410, 4380, 2685);
}

void TestRenameDirectory::looks()
{
    QFETCH(PaneSide, side);
    QFETCH(QString, caption);
    QFETCH(QRect, window);

    // However deep, a directory that is not a drive root opens the dialog.
    const QString deep =
        testsupport::makeDir(testsupport::makeDir(m_old, QStringLiteral("b")), QStringLiteral("c"));
    m_ws->setDirectory(side, deep);
    QDialog *d = open(side);
    QVERIFY(d);
    QVERIFY(QTest::qWaitForWindowActive(d));
    RUN_CHECKS(checkFixedWindow(d, caption, window));

    const NameDialogControls c = nameDialogControls(d);
    QVERIFY(c.found());
    RUN_CHECKS(checkNameDialogLook(c));
    QCOMPARE(c.frame->title(), QStringLiteral("ファイル名"));
    QCOMPARE(c.frame->geometry(), twipsRect(360, 120, 3735, 735));
    QCOMPARE(c.current->parentWidget(), c.frame);
    QCOMPARE(c.current->geometry(), twipsRect(240, 240, 3015, 375));
    QCOMPARE(c.current->text(), deep);
    QCOMPARE(c.prompt->text(), QStringLiteral("ディレクトリ名："));
    QCOMPARE(c.prompt->geometry(), twipsRect(360, 960, 1335, 255));
    QCOMPARE(c.text->text(), deep);
    // The cursor sits after the last character with nothing selected, so a typed key appends
    // rather than replacing.
    QCOMPARE(c.text->cursorPosition(), deep.size());
    QVERIFY(!c.text->hasSelectedText());
    testsupport::checkNameBoxGeometry(c, twipsRect(360, 1200, 3615, 270));
    QCOMPARE(c.ok->geometry(), twipsRect(840, 1680, 975, 735));
    QCOMPARE(c.cancel->geometry(), twipsRect(2640, 1680, 975, 735));

    // Tab moves through the field, OK and Cancel only, in that order.
    RUN_CHECKS(checkTabCycle({c.text, c.ok, c.cancel}));
    QCOMPARE(shown(), QList<ShownMessage>());
}

void TestRenameDirectory::ok_data()
{
    QTest::addColumn<PaneSide>("side");
    QTest::addColumn<QString>("taken");   // an entry of the work directory made beforehand
    QTest::addColumn<QString>("typed");   // "=" keeps the text; "~" stands for the work directory
    QTest::addColumn<int>("key");         // the key pressed in Text1, or 0 for a click on OK
    QTest::addColumn<QString>("outcome"); // "renamed", "exists", "invalid" or an errno name
    const int enter = Qt::Key_Return;
    QTest::newRow("new path, Enter") << PaneSide::Left << ""
                                     << "~/new" << enter << "renamed";
    QTest::newRow("right, Japanese name, click") << PaneSide::Right << ""
                                                 << "~/新しいフォルダー" << 0 << "renamed";
    // "dir there" makes a sibling directory, so "~/there/moved" moves old into it under a new
    // name; keypad Enter must act like Return.
    QTest::newRow("into a subdirectory of its parent")
        << PaneSide::Left << "dir there"
        << "~/there/moved" << int(Qt::Key_Enter) << "renamed";
    // "=" leaves the prefilled path, so the target is the directory itself and the exists message
    // appears.
    QTest::newRow("unchanged text") << PaneSide::Left << ""
                                    << "=" << enter << "exists";
    QTest::newRow("directory of the path") << PaneSide::Right << "dir x"
                                           << "~/x" << enter << "exists";
    QTest::newRow("file of the path") << PaneSide::Left << "file x"
                                      << "~/x" << 0 << "exists";
    // A visible entry of the target name gives the exists message, but a hidden one passes that
    // check, and the rename itself then fails with EEXIST.
    QTest::newRow("hidden file of the path") << PaneSide::Left << "file .x"
                                             << "~/.x" << enter << "EEXIST";
    QTest::newRow("missing parent") << PaneSide::Right << ""
                                    << "~/none/x" << enter << "ENOENT";
    // A path without a leading "/" is rejected as invalid before any rename is tried.
    QTest::newRow("relative path") << PaneSide::Left << ""
                                   << "new" << enter << "invalid";
    QTest::newRow("empty path") << PaneSide::Right << ""
                                << "" << enter << "invalid";
    QTest::newRow("escaped null") << PaneSide::Left << "" << QString::fromUcs4(U"~/new\U0010FE80")
                                  << enter << "invalid";
}

void TestRenameDirectory::ok()
{
    QFETCH(PaneSide, side);
    QFETCH(QString, taken);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, outcome);

    // taken is made in m_work, the parent of "old", so it lands at the target path.
    testsupport::makeEntry(m_work, taken, 7);
    const PaneSide far = panes::opposite(side);
    // The other pane shows the parent, so the test can check that the pane is not refreshed after
    // a rename inside it.
    m_ws->setDirectory(far, m_work);
    const QList<QString> before = relativeTree(m_work);

    QPointer<QDialog> d = open(side);
    QVERIFY(d);
    auto *text = control<QLineEdit>(d, "Text1");
    QString to = m_old;
    if (typed != QLatin1String("=")) {
        // For example "~/x" becomes m_work + "/x", while a value without "~", such as "new", is
        // typed as it is.
        to = typed.startsWith(QLatin1Char('~')) ? m_work + typed.mid(1) : typed;
        retype(text, to);
    }
    queueAnswer(1);
    submitName(d, key);

    QList<ShownMessage> expected;
    if (outcome == QLatin1String("exists"))
        expected = {Exists};
    else if (outcome == QLatin1String("invalid"))
        expected = {invalidNameMessage(to)};
    else if (outcome == QLatin1String("EEXIST"))
        expected = {failure(m_old, to, EEXIST)};
    else if (outcome == QLatin1String("ENOENT"))
        expected = {failure(m_old, to, ENOENT)};
    QCOMPARE(shown(), expected);

    const bool renamed = outcome == QLatin1String("renamed");
    QList<QString> after = before;
    if (renamed) {
        // This is the target relative to m_work: m_work + "/there/moved" gives "there/moved". The
        // old entries are swapped for it and its inside.txt, and the list is sorted again to match
        // relativeTree.
        const QString rel = to.mid(m_work.size() + 1);
        after.removeAll(QStringLiteral("old"));
        after.removeAll(QStringLiteral("old/inside.txt"));
        after << rel << rel + QStringLiteral("/inside.txt");
        after.sort();
    }
    QCOMPARE(relativeTree(m_work), after);
    // The pane follows the renamed directory: the old path is tried first and no longer
    // shows. The other pane is not refreshed, even on the parent of the renamed directory.
    QStringList actions;
    for (const ShownMessage &m : expected)
        actions.append(QStringLiteral("message: ") + m.text);
    const QString mark = testsupport::sideLetter(side);
    if (renamed)
        actions << QStringLiteral("showDirectory(%1, %2)").arg(mark, m_old)
                << QStringLiteral("showDirectory(%1, %2)").arg(mark, to);
    QCOMPARE(m_ws->actions(), actions);
    QCOMPARE(m_ws->directory(side), renamed ? to : m_old);
    QCOMPARE(m_ws->directory(far), m_work);
    // Success and the exists message close the dialog; an invalid name or an errno failure keeps
    // it open with the typed text.
    if (renamed || outcome == QLatin1String("exists")) {
        QTRY_VERIFY(!d);
    } else {
        QVERIFY(d && d->isVisible());
        QCOMPARE(text->text(), to);
    }
}

void TestRenameDirectory::okRenamesTheDirectoryOfNow()
{
    // "second" is empty, which tells it apart from "old" in the tree afterwards.
    const QString second = testsupport::makeDir(m_work, QStringLiteral("second"));
    QPointer<QDialog> d = open(PaneSide::Left);
    QVERIFY(d);
    m_ws->setDirectory(PaneSide::Left, second); // the user moved the pane meanwhile
    const QString to = m_work + QStringLiteral("/renamed");
    retype(control<QLineEdit>(d, "Text1"), to);
    // The label still names "old", yet the tree afterwards shows "second" renamed and "old"
    // untouched. OK therefore acts on the pane's directory at the time of OK, not on the one shown
    // when the dialog opened.
    QCOMPARE(control<QLabel>(d, "Label1")->text(), m_old);
    QTest::keyClick(control<QLineEdit>(d, "Text1"), Qt::Key_Return);

    QCOMPARE(shown(), QList<ShownMessage>());
    QCOMPARE(relativeTree(m_work),
             (QList<QString>{QStringLiteral("old"), QStringLiteral("old/inside.txt"),
                             QStringLiteral("renamed")}));
    QCOMPARE(m_ws->directory(PaneSide::Left), to);
    QTRY_VERIFY(!d);
}

void TestRenameDirectory::reopenShowsTheSameDialog()
{
    QPointer<QDialog> d = open(PaneSide::Left);
    QVERIFY(d);
    auto *text = control<QLineEdit>(d, "Text1");
    retype(text, QStringLiteral("/typed"));
    // Esc and F1 do nothing.
    QTest::keyClick(text, Qt::Key_Escape);
    QTest::keyClick(text, Qt::Key_F1);
    // The pane moves before the reopen, to show that a reopen keeps the earlier label and field.
    m_ws->setDirectory(PaneSide::Left, m_work);

    // Reopening while the dialog is open returns the same dialog and creates no second one.
    QCOMPARE(open(PaneSide::Left), d.data());
    QCOMPARE(owner().findChildren<QDialog *>(QStringLiteral("Form15")).size(), 1);
    QCOMPARE(text->text(), QStringLiteral("/typed"));
    QCOMPARE(control<QLabel>(d, "Label1")->text(), m_old);

    // After Command2 the dialog can no longer be found, and the next open builds a new one filled
    // from the pane's current directory.
    QTest::mouseClick(control<QPushButton>(d, "Command2"), Qt::LeftButton);
    QVERIFY(!openDialog(owner(), "Form15"));
    QDialog *fresh = open(PaneSide::Left);
    QVERIFY(fresh && fresh != d);
    QCOMPARE(control<QLineEdit>(fresh, "Text1")->text(), m_work);
    QCOMPARE(control<QLabel>(fresh, "Label1")->text(), m_work);
    // The old dialog goes away later, so the check retries until the guarded pointer clears.
    QTRY_VERIFY(!d);
    QCOMPARE(shown(), QList<ShownMessage>());
    // Nothing was renamed along the way.
    QCOMPARE(relativeTree(m_work),
             (QList<QString>{QStringLiteral("old"), QStringLiteral("old/inside.txt")}));
}

QTEST_MAIN(TestRenameDirectory)
#include "tst_renamedirectory.moc"
