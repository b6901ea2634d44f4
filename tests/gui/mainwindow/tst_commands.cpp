/*
 * Checks the main window's command layer: the menu bar captions, each menu item's name, caption,
 * shortcut and menu, the four right-click popups and the six tool buttons. Triggering any of these
 * must emit commandStarted exactly once with the expected operation name. Further tests cover
 * keyboard routing: shortcuts beat a focused filter box, function keys move focus, and Alt access
 * keys open menus. Keys typed in another window must not reach the main window's commands, and the
 * "end" command must quit the event loop without closing any window. init() starts TestSeam
 * recording and builds, shows and activates a fresh MainWindow for each row; cleanup() destroys it
 * and then stops recording, so no state crosses rows.
 */
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/drivelistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using mainwindow::MainWindow;
using panes::PaneSide;

class TestCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void menuBar();
    void items_data();
    void items();
    void popups_data();
    void popups();
    void buttons_data();
    void buttons();
    void buttonsTakeEnterAndSpace_data();
    void buttonsTakeEnterAndSpace();
    void shortcutsWinOverControls_data();
    void shortcutsWinOverControls();
    void focusJumps_data();
    void focusJumps();
    void accessKeysOpenMenus_data();
    void accessKeysOpenMenus();
    void settingsHasNoDropDown();
    void shortcutsBelongToTheMainWindowOnly();
    void exitEndsAtOnceWithoutClosing();

private:
    // Owned per row: created in init() and reset in cleanup().
    std::unique_ptr<MainWindow> m_form;
};

void TestCommands::init()
{
    // Recording starts before the window is built and stops only after cleanup() has destroyed it.
    widgets::TestSeam::startRecording();
    m_form = std::make_unique<MainWindow>();
    m_form->show();
    // The keyboard tests need the main window active; qWaitForWindowActive fails the row if
    // activation never arrives.
    QApplication::setActiveWindow(m_form.get());
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestCommands::cleanup()
{
    m_form.reset();
    widgets::TestSeam::stopRecording();
}

void TestCommands::menuBar()
{
    QStringList captions;
    for (QAction *action : m_form->menuBar()->actions())
        captions << action->text();
    // Eight entries in this order; each & marks the access key (L, R, E, D, M, O, S, H) that
    // accessKeysOpenMenus and settingsHasNoDropDown press.
    QCOMPARE(captions, (QStringList{u"Ｌファイル(&L)"_s, u"Ｒファイル(&R)"_s, u"Ｌ編集(&E)"_s,
                                    u"Ｒ編集(&D)"_s, u"Ｌ移動(&M)"_s, u"Ｒ移動(&O)"_s,
                                    u"設定(&S)"_s, u"ヘルプ(&H)"_s}));
    // Separators stand where the table has them.
    const QList<QAction *> file = m_form->findChild<QMenu *>(QStringLiteral("file"))->actions();
    // The three "file" items in items_data plus one separator at index 2 make four entries.
    QCOMPARE(file.size(), 4);
    QVERIFY(file.at(2)->isSeparator());
    const QList<QAction *> help = m_form->findChild<QMenu *>(QStringLiteral("help"))->actions();
    // The two "help" items plus a separator in the middle make three.
    QCOMPARE(help.size(), 3);
    QVERIFY(help.at(1)->isSeparator());
}

void TestCommands::items_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("operation");
    // Builds a key sequence from portable text, e.g. "Shift+F2".
    const auto k = [](const char *s) { return QKeySequence(QString::fromLatin1(s)); };
    QTest::newRow("filedel") << "file"
                             << "filedel"
                             << "Ｌファイル削除" << k("Ctrl+F") << "filedel";
    QTest::newRow("dirdel") << "file"
                            << "dirdel"
                            << "Ｌディレクトリ削除" << k("Ctrl+D") << "dirdel";
    // "end" has no shortcut and no operation, so items() stops before triggering it; triggering it
    // would end the event loop, as exitEndsAtOnceWithoutClosing shows.
    QTest::newRow("end") << "file"
                         << "end"
                         << "終了" << QKeySequence() << "";
    QTest::newRow("rfiledel") << "rfile"
                              << "rfiledel"
                              << "Ｒファイル削除" << k("Ctrl+R") << "rfiledel";
    QTest::newRow("rdirdel") << "rfile"
                             << "rdirdel"
                             << "Ｒディレクトリ削除" << k("Ctrl+T") << "rdirdel";
    // An operation name need not match its action: lcopy reports Command4, the same operation as
    // the Command4 tool button.
    QTest::newRow("lcopy") << "edit"
                           << "lcopy"
                           << "Ｌコピー（→）" << k("Ctrl+C") << "Command4";
    QTest::newRow("ldicopy") << "edit"
                             << "ldicopy"
                             << "Ｌディレクトリコピー(D→)" << k("Ctrl+E") << "dcopy";
    QTest::newRow("mddir") << "edit"
                           << "mddir"
                           << "Ｌディレクトリ作成" << k("Ctrl+A") << "mddir";
    QTest::newRow("lname") << "edit"
                           << "lname"
                           << "Ｌファイル名変更" << k("Ctrl+Q") << "lname";
    QTest::newRow("ldirname") << "edit"
                              << "ldirname"
                              << "Ｌディレクトリ名変更" << k("Ctrl+S") << "ldirname";
    QTest::newRow("r2copy") << "ledit"
                            << "r2copy"
                            << "Ｒコピー（←）" << k("Ctrl+V") << "Command5";
    QTest::newRow("rdicopy") << "ledit"
                             << "rdicopy"
                             << "Rディレクトリコピー(←D)" << k("Ctrl+N") << "dcopy2";
    QTest::newRow("rdiredit") << "ledit"
                              << "rdiredit"
                              << "Ｒディレクトリ作成" << k("Ctrl+J") << "rdiredit";
    QTest::newRow("rname") << "ledit"
                           << "rname"
                           << "Ｒファイル名変更" << k("Ctrl+U") << "rname";
    QTest::newRow("rdirname") << "ledit"
                              << "rdirname"
                              << "Ｒディレクトリ名変更" << k("Ctrl+K") << "rdirname";
    // The move items have shortcuts but no operation; their keys move focus instead (see
    // focusJumps), so items() does not trigger them.
    QTest::newRow("exmove") << "lmove"
                            << "exmove"
                            << "Ｌ拡張子へ移動" << k("F2") << "";
    QTest::newRow("drvmove") << "lmove"
                             << "drvmove"
                             << "Ｌドライブへ移動" << k("F3") << "";
    QTest::newRow("dirmove") << "lmove"
                             << "dirmove"
                             << "Ｌディレクトリへ移動" << k("F4") << "";
    QTest::newRow("filemove") << "lmove"
                              << "filemove"
                              << "Ｌファイルへ移動" << k("F5") << "";
    QTest::newRow("rexmove") << "rmove"
                             << "rexmove"
                             << "R拡張子へ移動" << k("Shift+F2") << "";
    QTest::newRow("rdrvmove") << "rmove"
                              << "rdrvmove"
                              << "Rドライブへ移動" << k("Shift+F3") << "";
    QTest::newRow("rdirmove") << "rmove"
                              << "rdirmove"
                              << "Ｒディレクトリへ移動" << k("Shift+F4") << "";
    QTest::newRow("rfilemove") << "rmove"
                               << "rfilemove"
                               << "Rファイルへ移動" << k("Shift+F5") << "";
    QTest::newRow("mokuji") << "help"
                            << "mokuji"
                            << "目次" << k("F1") << "mokuji";
    QTest::newRow("vajyon") << "help"
                            << "vajyon"
                            << "バージョン情報" << QKeySequence() << "vajyon";
}

void TestCommands::items()
{
    QFETCH(QString, menu);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, key);
    QFETCH(QString, operation);
    // Looks the action up by its object name; a null result fails the row before any other check.
    QAction *action = m_form->command(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), key);
    // The menu is found by object name, and the action must be one of its items.
    QVERIFY(m_form->findChild<QMenu *>(menu)->actions().contains(action));
    // Rows without an operation end after the static checks; "end" is also stopped by name.
    if (operation.isEmpty() || name == QLatin1String("end"))
        return;
    // The spy is made just before the trigger, so exactly this trigger's emission is counted;
    // argument 0 is the operation name.
    QSignalSpy started(m_form.get(), &MainWindow::commandStarted);
    action->trigger();
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.at(0).at(0).toString(), operation);
}

void TestCommands::popups_data()
{
    QTest::addColumn<QString>("popup");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("operations");
    // Popup items reuse the menu-bar operations: mfile's three items report Command4, lname and
    // filedel, as lcopy, lname and filedel do.
    QTest::newRow("mfile") << "mfile"
                           << "左クリック（Lファイル）"
                           << QStringList{u"rrcopy"_s, u"mlchange"_s, u"rrfile"_s}
                           << QStringList{u"Lファイルコピー(→)"_s, u"Lファイル名変更"_s,
                                          u"Lファイル削除"_s}
                           << QStringList{u"Command4"_s, u"lname"_s, u"filedel"_s};
    QTest::newRow("mrfile") << "mrfile"
                            << "右クリック（Rファイル）"
                            << QStringList{u"mrcopy"_s, u"mrchange"_s, u"mrdel"_s}
                            << QStringList{u"Rファイルコピー(←)"_s, u"Rファイル名変更"_s,
                                           u"Rファイル削除"_s}
                            << QStringList{u"Command5"_s, u"rname"_s, u"rfiledel"_s};
    QTest::newRow("lcdi") << "lcdi"
                          << "左クリック（Ldir）"
                          << QStringList{u"lcldicopy"_s, u"lclmd"_s, u"lcldina"_s, u"lcldide"_s}
                          << QStringList{u"Lディレクトリコピー（D→）"_s, u"Lディレクトリ作成"_s,
                                         u"Lディレクトリ名変更"_s, u"Lディレクトリ削除"_s}
                          << QStringList{u"dcopy"_s, u"mddir"_s, u"ldirname"_s, u"dirdel"_s};
    QTest::newRow("rcdi") << "rcdi"
                          << "右クリック（Rファイル）"
                          << QStringList{u"rcldicopy"_s, u"rclmd"_s, u"rcldina"_s, u"rcldide"_s}
                          << QStringList{u"Rディレクトリコピー（←D）"_s, u"Rディレクトリ作成"_s,
                                         u"Rディレクトリ名変更"_s, u"Rディレクトリ削除"_s}
                          << QStringList{u"dcopy2"_s, u"rdiredit"_s, u"rdirname"_s, u"rdirdel"_s};
}

void TestCommands::popups()
{
    QFETCH(QString, popup);
    QFETCH(QString, title);
    QFETCH(QStringList, names);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, operations);
    // A null popup for this name fails the row.
    QMenu *menu = m_form->popupMenu(popup);
    QVERIFY(menu);
    QCOMPARE(menu->title(), title);
    // Popups exist only as context menus and must not appear on the menu bar.
    QVERIFY(!m_form->menuBar()->actions().contains(menu->menuAction()));
    // The designed items first; additions may follow them.
    const QList<QAction *> actions = menu->actions();
    QVERIFY(actions.size() >= names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(actions.at(i)->objectName(), names.at(i));
        QCOMPARE(actions.at(i)->text(), captions.at(i));
        // No designed popup item may carry a shortcut, even where the menu-bar item with the same
        // operation has one (Command4 is Ctrl+C there).
        QVERIFY(actions.at(i)->shortcut().isEmpty());
        // A new spy per item, so each item's single emission is checked on its own.
        QSignalSpy started(m_form.get(), &MainWindow::commandStarted);
        actions.at(i)->trigger();
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.at(0).at(0).toString(), operations.at(i));
    }
}

void TestCommands::buttons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("operation");
    QTest::newRow("Command4") << "Command4"
                              << "Ctr+CでL→Rにコピー"
                              << "Command4";
    QTest::newRow("dcopy") << "dcopy"
                           << "Ctr+EでL→Rにディレクトリコピー"
                           << "dcopy";
    QTest::newRow("Command5") << "Command5"
                              << "Ctrl+VでL←Rにコピー"
                              << "Command5";
    QTest::newRow("dcopy2") << "dcopy2"
                            << "Ctrl+NでL←Rにディレクトリコピー"
                            << "dcopy2";
    // The two desktop buttons have empty tooltips.
    QTest::newRow("desktop1") << "desktop1"
                              << ""
                              << "desktop1";
    QTest::newRow("desktop2") << "desktop2"
                              << ""
                              << "desktop2";
}

void TestCommands::buttons()
{
    QFETCH(QString, button);
    QFETCH(QString, tooltip);
    QFETCH(QString, operation);
    auto *b = m_form->findChild<QToolButton *>(button);
    QVERIFY(b);
    QCOMPARE(b->toolTip(), tooltip);
    // A button must show only its icon: either it has no text, or its style is icon-only.
    QVERIFY(b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly);
    QSignalSpy started(m_form.get(), &MainWindow::commandStarted);
    // A real mouse click rather than trigger(), so the button's own press-and-release path runs.
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.at(0).at(0).toString(), operation);
}

void TestCommands::buttonsTakeEnterAndSpace_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("presses");
    // presses is the expected emission count: 1 for Return, keypad Enter and Space, 0 for
    // Shift+Return.
    const struct
    {
        const char *name;
        int key;
        int modifiers;
        int presses;
    } keys[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, 1},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"Space", Qt::Key_Space, Qt::NoModifier, 1},
        {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, 0},
    };
    // Six buttons times four keys give 24 rows, named like "dcopy, Space".
    for (const char *button : {"Command4", "dcopy", "Command5", "dcopy2", "desktop1", "desktop2"})
        for (const auto &k : keys)
            QTest::addRow("%s, %s", button, k.name)
                << QString::fromLatin1(button) << k.key << k.modifiers << k.presses;
}

// The focused button is pressed by Enter as by Space, once per key.
void TestCommands::buttonsTakeEnterAndSpace()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, presses);
    auto *b = m_form->findChild<QToolButton *>(button);
    QVERIFY(b);
    b->setFocus();
    // Focus may only settle through the event loop, so this retries until it does.
    QTRY_VERIFY(b->hasFocus());
    QSignalSpy started(m_form.get(), &MainWindow::commandStarted);
    // The key goes straight to the focused button.
    QTest::keyClick(b, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(started.size(), presses);
    // When the key counts, the operation equals the button's object name, as every row of
    // buttons_data has it.
    if (presses)
        QCOMPARE(started.at(0).at(0).toString(), button);
}

void TestCommands::shortcutsWinOverControls_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("operation");
    const auto k = [](const char *s) { return QKeySequence(QString::fromLatin1(s)); };
    // Ctrl+C, Ctrl+V and Ctrl+A are standard line-edit keys (copy, paste, select all), yet in a
    // filter box each must still run its command.
    QTest::newRow("Ctrl+C in Combo1") << "Combo1" << k("Ctrl+C") << "Command4";
    QTest::newRow("Ctrl+V in Combo2") << "Combo2" << k("Ctrl+V") << "Command5";
    QTest::newRow("Ctrl+A in Combo1") << "Combo1" << k("Ctrl+A") << "mddir";
    QTest::newRow("Ctrl+E in Combo2") << "Combo2" << k("Ctrl+E") << "dcopy";
    QTest::newRow("Ctrl+K in Combo1") << "Combo1" << k("Ctrl+K") << "rdirname";
    QTest::newRow("Ctrl+U in Combo1") << "Combo1" << k("Ctrl+U") << "rname";
    QTest::newRow("Ctrl+A in File1") << "File1" << k("Ctrl+A") << "mddir";
    QTest::newRow("Ctrl+C in File2") << "File2" << k("Ctrl+C") << "Command4";
    QTest::newRow("Ctrl+N in Dir1") << "Dir1" << k("Ctrl+N") << "dcopy2";
    QTest::newRow("F1 in Drive2") << "Drive2" << k("F1") << "mokuji";
    QTest::newRow("Ctrl+F in Combo2") << "Combo2" << k("Ctrl+F") << "filedel";
}

void TestCommands::shortcutsWinOverControls()
{
    QFETCH(QString, focus);
    QFETCH(QKeySequence, key);
    QFETCH(QString, operation);
    auto *target = m_form->findChild<QWidget *>(focus);
    // Only an editable combo box counts as a filter; any other target is treated as a plain widget
    // and its text is not checked.
    auto *filter = qobject_cast<QComboBox *>(target);
    if (filter && !filter->isEditable())
        filter = nullptr;
    if (filter)
        filter->lineEdit()->selectAll();
    const QString textBefore = filter ? filter->currentText() : QString();
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    // Keys arrive where a user's keys arrive: at the focus widget (a filter box itself).
    QWidget *receiver = QApplication::focusWidget();
    QSignalSpy started(m_form.get(), &MainWindow::commandStarted);
    // Sent as a full key sequence to the widget that actually holds focus.
    QTest::keySequence(receiver, key);
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.at(0).at(0).toString(), operation);
    if (filter)
        QCOMPARE(filter->currentText(), textBefore); // the line edit did not act on it
}

void TestCommands::focusJumps_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("target");
    const auto k = [](const char *s) { return QKeySequence(QString::fromLatin1(s)); };
    QTest::newRow("F2") << k("F2") << "Combo1";
    QTest::newRow("F3") << k("F3") << "Drive1";
    QTest::newRow("F4") << k("F4") << "Dir1";
    QTest::newRow("F5") << k("F5") << "File1";
    QTest::newRow("Shift+F2") << k("Shift+F2") << "Combo2";
    QTest::newRow("Shift+F3") << k("Shift+F3") << "Drive2";
    QTest::newRow("Shift+F4") << k("Shift+F4") << "Dir2";
    QTest::newRow("Shift+F5") << k("Shift+F5") << "File2";
}

void TestCommands::focusJumps()
{
    QFETCH(QKeySequence, key);
    QFETCH(QString, target);
    // Starts on the other side's file list so the key must really move focus: targets ending in 1
    // start from File2, the rest from File1, e.g. F5 moves from File2 to File1.
    QWidget *start = m_form->findChild<QWidget *>(
        target.endsWith(QLatin1Char('1')) ? QStringLiteral("File2") : QStringLiteral("File1"));
    start->setFocus();
    QTRY_VERIFY(start->hasFocus());
    QTest::keySequence(start, key);
    // The focused widget may be an unnamed inner child, such as the line edit inside an editable
    // combo box, so its parent's name is compared then.
    QTRY_COMPARE(QApplication::focusWidget()->objectName().isEmpty()
                     ? QApplication::focusWidget()->parentWidget()->objectName()
                     : QApplication::focusWidget()->objectName(),
                 target);
}

void TestCommands::accessKeysOpenMenus_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("menu");
    // Seven menus with drop-downs; Alt+S is left out because the settings entry opens no menu and
    // is tested on its own.
    QTest::newRow("Alt+L") << int(Qt::Key_L) << "file";
    QTest::newRow("Alt+R") << int(Qt::Key_R) << "rfile";
    QTest::newRow("Alt+E") << int(Qt::Key_E) << "edit";
    QTest::newRow("Alt+D") << int(Qt::Key_D) << "ledit";
    QTest::newRow("Alt+M") << int(Qt::Key_M) << "lmove";
    QTest::newRow("Alt+O") << int(Qt::Key_O) << "rmove";
    QTest::newRow("Alt+H") << int(Qt::Key_H) << "help";
}

void TestCommands::accessKeysOpenMenus()
{
    QFETCH(int, key);
    QFETCH(QString, menu);
    // Focus sits in a filter box, so the Alt key has to reach the menu bar past a text field.
    auto *filter = m_form->findChild<QComboBox *>(QStringLiteral("Combo1"));
    filter->setFocus();
    QTRY_VERIFY(filter->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
    auto *opened = m_form->findChild<QMenu *>(menu);
    // The menu opens through the event loop, so this retries until it is visible; it is closed
    // again before cleanup() destroys the window.
    QTRY_VERIFY(opened->isVisible());
    opened->close();
}

void TestCommands::settingsHasNoDropDown()
{
    // "settei" is a menu-bar action without a menu: clicking it runs a command at once.
    QAction *settei = m_form->command(QStringLiteral("settei"));
    QVERIFY(settei);
    QCOMPARE(settei->text(), QStringLiteral("設定(&S)"));
    QVERIFY(!settei->menu());
    QVERIFY(settei->shortcut().isEmpty());
    QVERIFY(m_form->menuBar()->actions().contains(settei));
    QSignalSpy started(m_form.get(), &MainWindow::commandStarted);
    // Clicks the centre of the action's cell on the menu bar.
    QTest::mouseClick(m_form->menuBar(), Qt::LeftButton, {},
                      m_form->menuBar()->actionGeometry(settei).center());
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.at(0).at(0).toString(), QStringLiteral("settei"));
    // Its access key runs it too.
    QTest::keyClick(m_form->findChild<QWidget *>(QStringLiteral("File1")), Qt::Key_S,
                    Qt::AltModifier);
    // Same spy, so the count grows to 2; the access key is handled through the event loop, hence
    // the retry.
    QTRY_COMPARE(started.size(), 2);
    QCOMPARE(started.at(1).at(0).toString(), QStringLiteral("settei"));
}

void TestCommands::shortcutsBelongToTheMainWindowOnly()
{
    // A separate top-level window with a line edit is made active; Ctrl+C and F1, which the main
    // window binds to lcopy and mokuji, are typed there.
    QWidget other;
    auto *edit = new QLineEdit(&other);
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    edit->setFocus();
    QSignalSpy started(m_form.get(), &MainWindow::commandStarted);
    QTest::keySequence(edit, QKeySequence(QStringLiteral("Ctrl+C")));
    QTest::keySequence(edit, QKeySequence(QStringLiteral("F1")));
    // Neither key may reach the main window's commands while another window is active.
    QCOMPARE(started.size(), 0);
}

void TestCommands::exitEndsAtOnceWithoutClosing()
{
    // A second top-level window stands in for any other open window; the filter counts Close
    // events on it and on the main window.
    QWidget dialog;
    dialog.show();
    class CloseWatch : public QObject
    {
    public:
        int closes = 0;

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Close)
                ++closes;
            // Returns false, so the watched events still reach their targets.
            return false;
        }
    } watch;
    m_form->installEventFilter(&watch);
    dialog.installEventFilter(&watch);
    // Queued with a zero timer, so the trigger runs inside the exec() call below.
    QTimer::singleShot(0, m_form.get(),
                       [this] { m_form->command(QStringLiteral("end"))->trigger(); });
    // If "end" does not quit within 5000 ms, the failsafe makes exec() return 99, failing the
    // comparison instead of hanging.
    QTimer failsafe;
    failsafe.setSingleShot(true);
    connect(&failsafe, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    failsafe.start(5000);
    // A return of 0 shows that "end" ended the event loop itself.
    QCOMPARE(QCoreApplication::exec(), 0);
    // Both windows end up hidden, yet neither received a Close event.
    QVERIFY(!m_form->isVisible());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(watch.closes, 0);
}

// Builds the QApplication the widgets need and runs every private slot above.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
