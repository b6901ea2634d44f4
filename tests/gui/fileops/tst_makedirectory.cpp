/*
 * Tests the make-directory dialog that fileops::showMakeDirectoryDialog opens for a pane: its
 * placement in twips, the label naming the pane's directory, and what OK, Enter, キャンセル, Escape and
 * F1 do. The fixture puts both panes of a fake workspace on the temporary folder. Each test opens
 * the dialog, finds it under owner() by object name, types into it through testsupport helpers and
 * queues answers for the message boxes it will show, then compares the recorded messages and
 * workspace actions with what is on disk. The label keeps the directory the dialog opened in, yet
 * the folder is made in the pane's directory at submit time, and opening again while it is shown
 * returns the same dialog.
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
using testsupport::type;
using widgets::ShownMessage;
using widgets::twipsRect;
using widgets::TestSeam::queueAnswer;
using widgets::TestSeam::shown;

namespace {

// Each pane has a dialog of its own object name, which openDialog looks up; the left and right
// ones may be open together.
const char *dialogName(PaneSide side)
{
    return side == PaneSide::Left ? "Form3" : "Form10";
}

// Asked before the directory is made: answer 6 (Yes) makes it and closes the dialog, 7 (No) leaves
// the dialog open.
const ShownMessage Question{QStringLiteral("ディレクトリ作成してよろしいですか？"), 36,
                            QStringLiteral("ディレクトリー作成")};

// Shown for a name already taken by a file or a directory, with the name as typed rather than the
// full path, and with no question before it.
ShownMessage exists(const QString &typed)
{
    return {typed + QStringLiteral(" はすでにあります"), 48, QStringLiteral("エラー ")};
}

// Shown when creating the directory itself fails, with the full path and the system's text for the
// error number.
ShownMessage failure(const QString &path, int error)
{
    return {path + QStringLiteral("\nディレクトリを作成できませんでした：") +
                platform::errorText(error),
            48, QStringLiteral("ディレクトリ作成エラー")};
}

} // namespace

// The fixture base supplies the workspace m_ws, the temporary folder m_tmp, and owner(), under
// which the dialogs are found.
class TestMakeDirectory : public QObject, protected testsupport::NameDialogFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void looks_data();
    void looks();
    void label_data();
    void label();
    void ok_data();
    void ok();
    void paneMovedWhileOpen();
    void reopenShowsTheSameDialog();
    void escapeAndF1DoNothing();

private:
    // Creates a subfolder of the temporary folder and returns its path.
    QString dir(const char *name) const;
};

void TestMakeDirectory::init()
{
    // Both panes then show the temporary folder, so it is the default label and target for every
    // test.
    QVERIFY(startFixture());
    showInBothPanes(m_tmp->path());
}

void TestMakeDirectory::cleanup()
{
    endFixture();
}

QString TestMakeDirectory::dir(const char *name) const
{
    return testsupport::makeDir(m_tmp->path(), QLatin1String(name));
}

void TestMakeDirectory::looks_data()
{
    QTest::addColumn<PaneSide>("side");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("window"); // client area and its place on the screen, in twips
    QTest::addColumn<QPoint>("label2");
    // The two dialogs differ in caption, in place on the screen and in the prompt's x (240 against
    // 480 twips).
    QTest::newRow("Form3") << PaneSide::Left << "Ｌディレクトリ作成"
                           << QRect(5370, 4170, 4680, 2685) << QPoint(240, 1200);
    QTest::newRow("Form10") << PaneSide::Right << "Ｒディレクトリ作成"
                            << QRect(5445, 4575, 4680, 2655) << QPoint(480, 1200);
}

void TestMakeDirectory::looks()
{
    QFETCH(PaneSide, side);
    QFETCH(QString, caption);
    QFETCH(QRect, window);
    QFETCH(QPoint, label2);

    // Both dialogs may be open at once; each keeps to its own pane.
    fileops::showMakeDirectoryDialog(*m_ws, PaneSide::Left);
    // Both are opened before either is looked up, so the check that follows shows that the second
    // open did not reuse the first dialog.
    fileops::showMakeDirectoryDialog(*m_ws, PaneSide::Right);
    QDialog *d = openDialog(owner(), dialogName(side));
    QVERIFY(d);
    QVERIFY(openDialog(owner(), dialogName(panes::opposite(side))) != d);
    d->activateWindow();
    // The look and tab checks run on an active window, since the tab cycle moves focus inside it.
    QVERIFY(QTest::qWaitForWindowActive(d));

    RUN_CHECKS(checkFixedWindow(d, caption, window));
    // Not modal, so the main window stays usable while the dialog is open.
    QVERIFY(!d->isModal());

    const NameDialogControls c = nameDialogControls(d);
    QVERIFY(c.found());
    RUN_CHECKS(checkNameDialogLook(c));
    QCOMPARE(c.frame->title(), QStringLiteral("現在のディレクトリー"));
    QCOMPARE(c.frame->geometry(), twipsRect(360, 120, 3855, 855));
    QCOMPARE(c.current->parentWidget(), c.frame);
    QCOMPARE(c.current->geometry(), twipsRect(120, 240, 3615, 495));
    QCOMPARE(c.prompt->text(), QStringLiteral("ディレクトリ名を入力："));
    QCOMPARE(c.prompt->geometry(), twipsRect(label2.x(), label2.y(), 2055, 255));
    QCOMPARE(c.text->text(), QString());
    testsupport::checkNameBoxGeometry(c, twipsRect(360, 1440, 3855, 270));
    QCOMPARE(c.ok->geometry(), twipsRect(600, 1920, 1575, 495));
    QCOMPARE(c.cancel->geometry(), twipsRect(2400, 1920, 1575, 495));

    // Text1 first, then the tab order Text1, OK, キャンセル and round again.
    RUN_CHECKS(checkTabCycle({c.text, c.ok, c.cancel}));
    QCOMPARE(shown(), QList<ShownMessage>());
}

void TestMakeDirectory::label_data()
{
    QTest::addColumn<bool>("root");
    QTest::newRow("drive root") << true;
    QTest::newRow("subdirectory") << false;
}

void TestMakeDirectory::label()
{
    QFETCH(bool, root);
    const QString path = root ? QStringLiteral("/") : dir("sub");
    m_ws->setDirectory(PaneSide::Left, path);
    fileops::showMakeDirectoryDialog(*m_ws, PaneSide::Left);
    QDialog *d = openDialog(owner(), "Form3");
    QVERIFY(d);
    // On the drive root the label is "/" alone; in a subfolder a trailing "/" is added, e.g.
    // <tmp>/sub/.
    QCOMPARE(control<QLabel>(d, "Label1")->text(), root ? path : path + QStringLiteral("/"));
}

void TestMakeDirectory::ok_data()
{
    QTest::addColumn<PaneSide>("side");
    QTest::addColumn<QString>("taken"); // an entry made beforehand: "file x", "dir x" or ""
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key"); // the key pressed in Text1, or 0 for a click on OK
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("messages"); // question, exists, failed, invalid in order

    QTest::newRow("Enter, Yes") << PaneSide::Left << ""
                                << "new" << int(Qt::Key_Return) << QList<int>{6} << "question";
    QTest::newRow("right, keypad Enter, Yes")
        << PaneSide::Right << ""
        << "新しいフォルダー" << int(Qt::Key_Enter) << QList<int>{6} << "question";
    QTest::newRow("click, Yes") << PaneSide::Left << ""
                                << "clicked" << 0 << QList<int>{6} << "question";
    QTest::newRow("No keeps the dialog")
        << PaneSide::Left << ""
        << "new" << int(Qt::Key_Return) << QList<int>{7} << "question";
    QTest::newRow("directory of the name")
        << PaneSide::Right << "dir x"
        << "x" << int(Qt::Key_Return) << QList<int>{} << "exists";
    QTest::newRow("file of the name") << PaneSide::Left << "file x"
                                      << "x" << int(Qt::Key_Return) << QList<int>{} << "exists";
    // A leading-dot name passes the taken check, so the question comes first and the creation then
    // fails with EEXIST; the second queued answer goes to that failure message.
    QTest::newRow("hidden file of the name")
        << PaneSide::Left << "file .x"
        << ".x" << int(Qt::Key_Return) << QList<int>{6, 1} << "question failed";
    QTest::newRow("empty name") << PaneSide::Left << ""
                                << "" << int(Qt::Key_Return) << QList<int>{} << "invalid";
    QTest::newRow("dot") << PaneSide::Left << ""
                         << "." << int(Qt::Key_Return) << QList<int>{} << "invalid";
    QTest::newRow("dot dot") << PaneSide::Right << ""
                             << ".." << 0 << QList<int>{} << "invalid";
    // Here "a" exists as a directory, so "a/b" could be made as a path, yet it is still refused as
    // a name.
    QTest::newRow("separator") << PaneSide::Left << "dir a"
                               << "a/b" << int(Qt::Key_Return) << QList<int>{} << "invalid";
    // Characters that the name codec turns into "/" and NUL.
    QTest::newRow("escaped separator")
        << PaneSide::Left << "" << QString::fromUcs4(U"..\U0010FEAFx") << int(Qt::Key_Return)
        << QList<int>{} << "invalid";
    QTest::newRow("escaped null") << PaneSide::Right << ""
                                  << QString::fromUcs4(U"new\U0010FE80.txt") << 0 << QList<int>{}
                                  << "invalid";
}

void TestMakeDirectory::ok()
{
    QFETCH(PaneSide, side);
    QFETCH(QString, taken);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QList<int>, answers);
    QFETCH(QString, messages);

    const QString work = m_tmp->path();
    testsupport::makeEntry(work, taken, 3);
    const QString target = work + QLatin1Char('/') + typed;
    // Snapshot of the tree, so any entry made beyond the expected one shows up in the comparison
    // below.
    const QList<QString> before = relativeTree(work);

    // Answers are queued before the submit, as the message boxes take them in turn as they are
    // shown.
    for (const int a : answers)
        queueAnswer(a);

    fileops::showMakeDirectoryDialog(*m_ws, side);
    QPointer<QDialog> d = openDialog(owner(), dialogName(side));
    QVERIFY(d);
    auto *text = control<QLineEdit>(d, "Text1");
    type(text, typed);
    submitName(d, key);

    QList<ShownMessage> expected;
    // Splitting on blanks turns e.g. "question failed" into two expected messages in that order.
    for (const QString &m : messages.split(QLatin1Char(' '))) {
        if (m == QLatin1String("question"))
            expected.append(Question);
        else if (m == QLatin1String("exists"))
            expected.append(exists(typed));
        else if (m == QLatin1String("failed"))
            expected.append(failure(target, EEXIST));
        else
            expected.append(invalidNameMessage(typed));
    }
    QCOMPARE(shown(), expected);
    // Every shown message is also recorded as a "message: " action, in the same order.
    QStringList actions;
    for (const ShownMessage &m : expected)
        actions.append(QStringLiteral("message: ") + m.text);

    // Only the row whose whole list is "question" with a 6 makes a directory; "question failed"
    // also starts with a Yes, but there the creation fails.
    const bool made = messages == QLatin1String("question") && answers.value(0) == 6;
    QList<QString> after = before;
    if (made) {
        after.append(typed);
        after.sort();
        QVERIFY(platform::isDirectory(target));
    }
    QCOMPARE(relativeTree(work), after);
    if (made) {
        // Both directory lists are read again, the own pane's first; the dialog is gone.
        actions << QStringLiteral("refreshDirectories(%1)").arg(testsupport::sideLetter(side))
                << QStringLiteral("refreshDirectories(%1)")
                       .arg(testsupport::sideLetter(panes::opposite(side)));
        QCOMPARE(m_ws->actions(), actions);
        // The dialog may be destroyed only after control goes back to the event loop, so the check
        // retries until the QPointer is null.
        QTRY_VERIFY(!d);
    } else {
        QCOMPARE(m_ws->actions(), actions);
        // After any refusal or a No the dialog stays open with the typed text, so the name can be
        // changed and sent again.
        QVERIFY(d && d->isVisible());
        QCOMPARE(text->text(), typed);
    }
}

void TestMakeDirectory::paneMovedWhileOpen()
{
    const QString first = dir("first");
    const QString second = dir("second");
    m_ws->setDirectory(PaneSide::Right, first);
    fileops::showMakeDirectoryDialog(*m_ws, PaneSide::Right);
    QPointer<QDialog> d = openDialog(owner(), "Form10");
    QVERIFY(d);
    m_ws->setDirectory(PaneSide::Right, second);
    type(control<QLineEdit>(d, "Text1"), QStringLiteral("made"));
    // The label still names the directory the dialog was opened in, although the pane has moved.
    QCOMPARE(control<QLabel>(d, "Label1")->text(), first + QStringLiteral("/"));
    queueAnswer(6);
    QTest::keyClick(control<QLineEdit>(d, "Text1"), Qt::Key_Return);

    QCOMPARE(shown(), QList<ShownMessage>{Question});
    // The folder is made in the pane's current directory at submit time, not in the one the label
    // shows.
    QVERIFY(platform::isDirectory(second + QStringLiteral("/made")));
    QVERIFY(!platform::pathExists(first + QStringLiteral("/made")));
    QTRY_VERIFY(!d);
}

void TestMakeDirectory::reopenShowsTheSameDialog()
{
    const QString first = dir("first");
    const QString second = dir("second");
    m_ws->setDirectory(PaneSide::Left, first);
    fileops::showMakeDirectoryDialog(*m_ws, PaneSide::Left);
    QPointer<QDialog> d = openDialog(owner(), "Form3");
    QVERIFY(d);
    type(control<QLineEdit>(d, "Text1"), QStringLiteral("typed"));
    m_ws->setDirectory(PaneSide::Left, second);

    fileops::showMakeDirectoryDialog(*m_ws, PaneSide::Left);
    // Opening again while the dialog is shown brings back that same dialog, with its typed text
    // and old label, and adds no second one.
    QCOMPARE(openDialog(owner(), "Form3"), d.data());
    QCOMPARE(owner().findChildren<QDialog *>(QStringLiteral("Form3")).size(), 1);
    QCOMPARE(control<QLineEdit>(d, "Text1")->text(), QStringLiteral("typed"));
    QCOMPARE(control<QLabel>(d, "Label1")->text(), first + QStringLiteral("/"));

    // キャンセル closes and discards it; the next one loads afresh.
    QTest::mouseClick(control<QPushButton>(d, "Command2"), Qt::LeftButton);
    // Once キャンセル is clicked, openDialog no longer finds the dialog, even before the object itself
    // is deleted.
    QVERIFY(!openDialog(owner(), "Form3"));
    fileops::showMakeDirectoryDialog(*m_ws, PaneSide::Left);
    QDialog *fresh = openDialog(owner(), "Form3");
    QVERIFY(fresh);
    QCOMPARE(control<QLineEdit>(fresh, "Text1")->text(), QString());
    // The fresh dialog reads the pane's directory anew, so it shows second.
    QCOMPARE(control<QLabel>(fresh, "Label1")->text(), second + QStringLiteral("/"));
    QTRY_VERIFY(!d);
    QCOMPARE(shown(), QList<ShownMessage>());
    QVERIFY(!platform::pathExists(first + QStringLiteral("/typed")));
    QVERIFY(!platform::pathExists(second + QStringLiteral("/typed")));
}

void TestMakeDirectory::escapeAndF1DoNothing()
{
    fileops::showMakeDirectoryDialog(*m_ws, PaneSide::Right);
    QPointer<QDialog> d = openDialog(owner(), "Form10");
    QVERIFY(d);
    auto *text = control<QLineEdit>(d, "Text1");
    type(text, QStringLiteral("kept"));
    // Escape, in the text box and on the キャンセル button, and F1 neither close the dialog nor clear
    // it.
    QTest::keyClick(text, Qt::Key_Escape);
    QTest::keyClick(text, Qt::Key_F1);
    QTest::keyClick(control<QPushButton>(d, "Command2"), Qt::Key_Escape);
    // Lets any queued close or delete run before the checks, so a dialog closed by a key would
    // show up as gone.
    QTest::qWait(0);
    QVERIFY(d && d->isVisible());
    QCOMPARE(text->text(), QStringLiteral("kept"));
    QCOMPARE(shown(), QList<ShownMessage>());
    QVERIFY(!platform::pathExists(m_tmp->path() + QStringLiteral("/kept")));
}

QTEST_MAIN(TestMakeDirectory)
#include "tst_makedirectory.moc"
