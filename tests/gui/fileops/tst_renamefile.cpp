/*
 * Drives the rename-file command for both panes through its dialog (Form13 on the left, Form14 on
 * the right), on top of NameDialogFixture. init makes a.txt of 3 bytes in the work directory,
 * shows that directory in both panes and puts a.txt in each pane's selected-file field. open runs
 * the command and returns the dialog found under the owner window, or null when none opened. The
 * tests check refusal with an empty field and the fixed layout in twips. They also check each
 * outcome of OK on the tree, the selection and the pane refreshes, which file a late OK renames,
 * and the reuse of an open dialog.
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
using testsupport::submitName;
using testsupport::type;
using widgets::ShownMessage;
using widgets::twipsRect;
using widgets::TestSeam::queueAnswer;
using widgets::TestSeam::shown;

namespace {

const char *dialogName(PaneSide side)
{
    return side == PaneSide::Left ? "Form13" : "Form14";
}

// Every entry under root with its size (directories as "/"), sorted.
QList<QString> tree(const QString &root)
{
    QList<QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString size =
            it.fileInfo().isDir() ? QStringLiteral("/") : QString::number(it.fileInfo().size());
        // mid(root.size() + 1) drops the root and its separator, so a directory d under root is
        // listed as "d /".
        entries.append(path.mid(root.size() + 1) + QLatin1Char(' ') + size);
    }
    entries.sort();
    return entries;
}

const ShownMessage NoSelection{QStringLiteral("ファイルを選択してください"), 48,
                               QStringLiteral("選択エラー")};
// This caption ends with a space, so comparisons must keep it exactly.
const ShownMessage Taken{QStringLiteral("移動先に同じファイルがあります"), 0,
                         QStringLiteral("移動エラー ")};

// Expected box when the rename call itself fails: "from → to", a new line, the fixed text and the
// platform text for the errno, with 48 and the rename caption.
ShownMessage failure(const QString &from, const QString &to, int error)
{
    return {from + QStringLiteral(" → ") + to +
                QStringLiteral("\nファイル名を変更できませんでした：") + platform::errorText(error),
            48, QStringLiteral("ファイル名変更エラー")};
}

} // namespace

class TestRenameFile : public QObject, protected testsupport::NameDialogFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void refusedWithoutSelection_data();
    void refusedWithoutSelection();
    void looks_data();
    void looks();
    void ok_data();
    void ok();
    void okRenamesTheFileSelectedNow();
    void okWithTheFieldEmptied();
    void reopenShowsTheSameDialog();

private:
    QDialog *open(PaneSide side);
    QString m_work;
};

void TestRenameFile::init()
{
    QVERIFY(startFixture());
    m_work = m_tmp->path();
    testsupport::makeFile(m_work, QStringLiteral("a.txt"), 3);
    showInBothPanes(m_work);
    // Both fields name a.txt, so either pane can open the dialog without further setup.
    for (const PaneSide side : {PaneSide::Left, PaneSide::Right})
        m_ws->setSelectedFile(side, QStringLiteral("a.txt"));
}

void TestRenameFile::cleanup()
{
    endFixture();
}

QDialog *TestRenameFile::open(PaneSide side)
{
    fileops::renameFileCommand(*m_ws, side);
    return openDialog(owner(), dialogName(side));
}

void TestRenameFile::refusedWithoutSelection_data()
{
    QTest::addColumn<PaneSide>("side");
    QTest::newRow("left") << PaneSide::Left;
    QTest::newRow("right") << PaneSide::Right;
}

void TestRenameFile::refusedWithoutSelection()
{
    QFETCH(PaneSide, side);
    // An empty field means no file is selected, and the command refuses before building the
    // dialog.
    m_ws->setSelectedFile(side, QString());
    QVERIFY(!open(side));
    QCOMPARE(shown(), QList<ShownMessage>{NoSelection});
    QVERIFY(!owner().findChild<QDialog *>(QLatin1String(dialogName(side))));
}

void TestRenameFile::looks_data()
{
    QTest::addColumn<PaneSide>("side");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("window"); // client area and its place on the screen, in twips
    QTest::addColumn<int>("textTop");
    QTest::addColumn<int>("buttonTop");
    // The right dialog places the field and the buttons 120 twips lower than the left one: 1320
    // against 1200, and 1800 against 1680.
    QTest::newRow("Form13") << PaneSide::Left << "Ｌファイル名変更" << QRect(5490, 4770, 4440, 2610)
                            << 1200 << 1680;
    QTest::newRow("Form14") << PaneSide::Right << "Ｒファイル名変更"
                            << QRect(5370, 4770, 4335, 2760) << 1320 << 1800;
}

void TestRenameFile::looks()
{
    QFETCH(PaneSide, side);
    QFETCH(QString, caption);
    QFETCH(QRect, window);
    QFETCH(int, textTop);
    QFETCH(int, buttonTop);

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
    // The label shows the selected file's full path, while the field starts empty, unlike in the
    // directory dialog.
    QCOMPARE(c.current->text(), m_work + QStringLiteral("/a.txt"));
    QCOMPARE(c.prompt->text(), QStringLiteral("ファイル名："));
    QCOMPARE(c.prompt->geometry(), twipsRect(360, 960, 1095, 255));
    QCOMPARE(c.text->text(), QString());
    testsupport::checkNameBoxGeometry(c, twipsRect(360, textTop, 3615, 270));
    QCOMPARE(c.ok->geometry(), twipsRect(720, buttonTop, 975, 735));
    QCOMPARE(c.cancel->geometry(), twipsRect(2760, buttonTop, 975, 735));

    RUN_CHECKS(checkTabCycle({c.text, c.ok, c.cancel}));
    QCOMPARE(shown(), QList<ShownMessage>());
}

void TestRenameFile::ok_data()
{
    QTest::addColumn<PaneSide>("side");
    QTest::addColumn<QString>("taken"); // an entry made beforehand: "file x", "dir x" or ""
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");         // the key pressed in Text1, or 0 for a click on OK
    QTest::addColumn<QString>("outcome"); // "renamed", "taken", "failed" or "invalid"

    const int enter = Qt::Key_Return;
    QTest::newRow("free name, Enter") << PaneSide::Left << ""
                                      << "b.txt" << enter << "renamed";
    QTest::newRow("right, Japanese name, click") << PaneSide::Right << ""
                                                 << "新しい名前.txt" << 0 << "renamed";
    QTest::newRow("right, keypad Enter") << PaneSide::Right << ""
                                         << "c" << int(Qt::Key_Enter) << "renamed";
    // Typing the current name counts as taken, just like the name of another visible file.
    QTest::newRow("same name") << PaneSide::Left << ""
                               << "a.txt" << enter << "taken";
    QTest::newRow("name of another file") << PaneSide::Right << "file b.txt"
                                          << "b.txt" << enter << "taken";
    // A hidden file or a directory of the typed name passes the taken check, and the rename itself
    // then fails with EEXIST.
    QTest::newRow("name of a hidden file") << PaneSide::Left << "file .secret"
                                           << ".secret" << enter << "failed";
    QTest::newRow("name of a directory") << PaneSide::Right << "dir d"
                                         << "d" << 0 << "failed";
    QTest::newRow("empty name") << PaneSide::Left << ""
                                << "" << enter << "invalid";
    QTest::newRow("dot") << PaneSide::Left << ""
                         << "." << enter << "invalid";
    QTest::newRow("dot dot") << PaneSide::Right << ""
                             << ".." << 0 << "invalid";
    // Even with directory d present, a name containing a separator is invalid, so the file is
    // never moved into d.
    QTest::newRow("separator") << PaneSide::Left << "dir d"
                               << "d/x.txt" << enter << "invalid";
    // Characters that the name codec turns into "/" and NUL.
    QTest::newRow("escaped separator")
        << PaneSide::Left << "" << QString::fromUcs4(U"..\U0010FEAFout") << enter << "invalid";
    QTest::newRow("escaped null") << PaneSide::Right << ""
                                  << QString::fromUcs4(U"new\U0010FE80.txt") << 0 << "invalid";
}

void TestRenameFile::ok()
{
    QFETCH(PaneSide, side);
    QFETCH(QString, taken);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, outcome);

    testsupport::makeEntry(m_work, taken, 7);
    const PaneSide far = panes::opposite(side);
    // The other pane's field gets a different name, so the test can see that it is left alone.
    m_ws->setSelectedFile(far, QStringLiteral("far.txt"));
    const QList<QString> before = tree(m_work);

    QPointer<QDialog> d = open(side);
    QVERIFY(d);
    auto *text = control<QLineEdit>(d, "Text1");
    type(text, typed);
    queueAnswer(1);
    submitName(d, key);

    const QString from = m_work + QStringLiteral("/a.txt");
    // The failure message names this target, e.g. m_work + "/d" for the directory row.
    const QString to = m_work + QLatin1Char('/') + typed;
    QList<ShownMessage> expected;
    if (outcome == QLatin1String("taken"))
        expected = {Taken};
    else if (outcome == QLatin1String("failed"))
        expected = {failure(from, to, EEXIST)};
    else if (outcome == QLatin1String("invalid"))
        expected = {invalidNameMessage(typed)};
    QCOMPARE(shown(), expected);
    QStringList actions;
    for (const ShownMessage &m : expected)
        actions.append(QStringLiteral("message: ") + m.text);

    const bool renamed = outcome == QLatin1String("renamed");
    QList<QString> after = before;
    if (renamed) {
        // On success the "a.txt 3" entry becomes the typed name with the same size, e.g. "b.txt
        // 3", and the list is sorted again.
        after.replace(after.indexOf(QStringLiteral("a.txt 3")), typed + QStringLiteral(" 3"));
        after.sort();
    }
    QCOMPARE(tree(m_work), after);
    // The field follows the renamed file, while the other pane's field keeps its own name.
    QCOMPARE(m_ws->selectedFile(side), renamed ? typed : QStringLiteral("a.txt"));
    QCOMPARE(m_ws->selectedFile(far), QStringLiteral("far.txt"));
    // Both file lists are read again, the other pane's first.
    if (renamed)
        actions << QStringLiteral("refreshFiles(%1)").arg(testsupport::sideLetter(far))
                << QStringLiteral("refreshFiles(%1)").arg(testsupport::sideLetter(side));
    QCOMPARE(m_ws->actions(), actions);
    // A taken name closes the dialog; a failure or an invalid name keeps it open.
    if (renamed || outcome == QLatin1String("taken")) {
        QTRY_VERIFY(!d);
    } else {
        QVERIFY(d && d->isVisible());
        // The field keeps the typed text, so the user can correct it.
        QCOMPARE(text->text(), typed);
    }
}

void TestRenameFile::okRenamesTheFileSelectedNow()
{
    testsupport::makeFile(m_work, QStringLiteral("b.txt"), 5);
    QPointer<QDialog> d = open(PaneSide::Left);
    QVERIFY(d);
    // the user clicked another file meanwhile
    m_ws->setSelectedFile(PaneSide::Left, QStringLiteral("b.txt"));
    type(control<QLineEdit>(d, "Text1"), QStringLiteral("c.txt"));
    // The label still shows a.txt, yet the tree afterwards shows that b.txt, with its 5 bytes,
    // became c.txt. OK renames the file named in the field at the time of OK.
    QCOMPARE(control<QLabel>(d, "Label1")->text(), m_work + QStringLiteral("/a.txt"));
    QTest::keyClick(control<QLineEdit>(d, "Text1"), Qt::Key_Return);

    QCOMPARE(shown(), QList<ShownMessage>());
    QCOMPARE(tree(m_work), (QList<QString>{QStringLiteral("a.txt 3"), QStringLiteral("c.txt 5")}));
    QCOMPARE(m_ws->selectedFile(PaneSide::Left), QStringLiteral("c.txt"));
    QTRY_VERIFY(!d);
}

void TestRenameFile::okWithTheFieldEmptied()
{
    const QString sub = testsupport::makeDir(m_work, QStringLiteral("sub"));
    QPointer<QDialog> d = open(PaneSide::Right);
    QVERIFY(d);
    // A change of directory empties the field while the dialog is open.
    m_ws->setDirectory(PaneSide::Right, sub);
    m_ws->setSelectedFile(PaneSide::Right, QString());
    // The snapshot is taken after the directory change and the creation of "sub", so only the
    // effect of OK is compared.
    const QList<QString> before = tree(m_work);
    type(control<QLineEdit>(d, "Text1"), QStringLiteral("x"));
    QTest::keyClick(control<QLineEdit>(d, "Text1"), Qt::Key_Return);

    // With the field emptied, OK gives the no-selection message, renames nothing and leaves the
    // dialog open.
    QCOMPARE(shown(), QList<ShownMessage>{NoSelection});
    QCOMPARE(tree(m_work), before);
    QVERIFY(d && d->isVisible());
}

void TestRenameFile::reopenShowsTheSameDialog()
{
    QPointer<QDialog> d = open(PaneSide::Right);
    QVERIFY(d);
    auto *text = control<QLineEdit>(d, "Text1");
    type(text, QStringLiteral("typed"));
    // Esc and F1 do nothing.
    QTest::keyClick(text, Qt::Key_Escape);
    QTest::keyClick(text, Qt::Key_F1);
    m_ws->setSelectedFile(PaneSide::Right, QStringLiteral("other.txt"));

    // Reopening returns the open dialog with its typed text and first label, ignoring the new
    // selection.
    QCOMPARE(open(PaneSide::Right), d.data());
    QCOMPARE(owner().findChildren<QDialog *>(QStringLiteral("Form14")).size(), 1);
    QCOMPARE(text->text(), QStringLiteral("typed"));
    QCOMPARE(control<QLabel>(d, "Label1")->text(), m_work + QStringLiteral("/a.txt"));

    // Once Command2 has removed the dialog, a new open builds a fresh one with an empty field and
    // the current selection, other.txt, in its label, even though no such file exists.
    QTest::mouseClick(control<QPushButton>(d, "Command2"), Qt::LeftButton);
    QVERIFY(!openDialog(owner(), "Form14"));
    QDialog *fresh = open(PaneSide::Right);
    QVERIFY(fresh && fresh != d);
    QCOMPARE(control<QLineEdit>(fresh, "Text1")->text(), QString());
    QCOMPARE(control<QLabel>(fresh, "Label1")->text(), m_work + QStringLiteral("/other.txt"));
    QTRY_VERIFY(!d);
    QCOMPARE(shown(), QList<ShownMessage>());
    // a.txt is still the only entry.
    QCOMPARE(tree(m_work), QList<QString>{QStringLiteral("a.txt 3")});
}

QTEST_MAIN(TestRenameFile)
#include "tst_renamefile.moc"
