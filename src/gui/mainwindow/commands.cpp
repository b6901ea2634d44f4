// The command table of the main window: menu bar, shortcuts, popup menus, buttons.
#include "gui/mainwindow/mainwindow.h"

#include "gui/fileops/operations.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/drivelistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/settings/settingsdialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <algorithm>
#include <iterator>

using panes::PaneSide;

namespace mainwindow {

namespace {

// Short aliases that keep each table row on one line.
constexpr auto L = PaneSide::Left;
constexpr auto R = PaneSide::Right;
// Packs a modifier and a key into the int a CommandRow stores; addCommand turns it back into a
// QKeySequence.
constexpr int ctrl(Qt::Key key)
{
    return (Qt::CTRL | key).toCombined();
}
constexpr int shift(Qt::Key key)
{
    return (Qt::SHIFT | key).toCombined();
}
// A key with no modifier, such as the F-keys of the move menus.
constexpr int plain(Qt::Key key)
{
    return QKeyCombination(key).toCombined();
}

// The menus of the menu bar and the popups of the pane lists.
constexpr MenuRow Menus[] = {
    {"file", "Ｌファイル(&L)", false},
    {"rfile", "Ｒファイル(&R)", false},
    {"edit", "Ｌ編集(&E)", false},
    {"ledit", "Ｒ編集(&D)", false},
    {"lmove", "Ｌ移動(&M)", false},
    {"rmove", "Ｒ移動(&O)", false},
    {"help", "ヘルプ(&H)", false},
    {"mfile", "左クリック（Lファイル）", true},
    {"mrfile", "右クリック（Rファイル）", true},
    {"lcdi", "左クリック（Ldir）", true},
    {"rcdi", "右クリック（Rファイル）", true},
};

using enum Operation;

// Rows are in menu order. addCommand appends each action to its menu in turn, and commandMenu
// makes a menu when its first row arrives. The bar therefore shows file, rfile, edit, ledit, lmove
// and rmove, then the settei entry, then help. Separator rows carry no key and make only a line.
constexpr CommandRow Commands[] = {
    {"filedel", "file", "Ｌファイル削除", ctrl(Qt::Key_F), DeleteFiles, L},
    {"dirdel", "file", "Ｌディレクトリ削除", ctrl(Qt::Key_D), DeleteDirectory, L},
    {"line", "file", "", 0, Separator, L},
    {"end", "file", "終了", 0, End, L},

    {"rfiledel", "rfile", "Ｒファイル削除", ctrl(Qt::Key_R), DeleteFiles, R},
    {"rdirdel", "rfile", "Ｒディレクトリ削除", ctrl(Qt::Key_T), DeleteDirectory, R},

    {"lcopy", "edit", "Ｌコピー（→）", ctrl(Qt::Key_C), CopyFiles, L},
    {"ldicopy", "edit", "Ｌディレクトリコピー(D→)", ctrl(Qt::Key_E), CopyDirectory, L},
    {"mddir", "edit", "Ｌディレクトリ作成", ctrl(Qt::Key_A), MakeDirectory, L},
    {"lname", "edit", "Ｌファイル名変更", ctrl(Qt::Key_Q), RenameFile, L},
    {"ldirname", "edit", "Ｌディレクトリ名変更", ctrl(Qt::Key_S), RenameDirectory, L},

    {"r2copy", "ledit", "Ｒコピー（←）", ctrl(Qt::Key_V), CopyFiles, R},
    {"rdicopy", "ledit", "Rディレクトリコピー(←D)", ctrl(Qt::Key_N), CopyDirectory, R},
    {"rdiredit", "ledit", "Ｒディレクトリ作成", ctrl(Qt::Key_J), MakeDirectory, R},
    {"rname", "ledit", "Ｒファイル名変更", ctrl(Qt::Key_U), RenameFile, R},
    {"rdirname", "ledit", "Ｒディレクトリ名変更", ctrl(Qt::Key_K), RenameDirectory, R},

    {"exmove", "lmove", "Ｌ拡張子へ移動", plain(Qt::Key_F2), FocusFilter, L},
    {"drvmove", "lmove", "Ｌドライブへ移動", plain(Qt::Key_F3), FocusDrive, L},
    {"dirmove", "lmove", "Ｌディレクトリへ移動", plain(Qt::Key_F4), FocusDirectory, L},
    {"filemove", "lmove", "Ｌファイルへ移動", plain(Qt::Key_F5), FocusFiles, L},

    {"rexmove", "rmove", "R拡張子へ移動", shift(Qt::Key_F2), FocusFilter, R},
    {"rdrvmove", "rmove", "Rドライブへ移動", shift(Qt::Key_F3), FocusDrive, R},
    {"rdirmove", "rmove", "Ｒディレクトリへ移動", shift(Qt::Key_F4), FocusDirectory, R},
    {"rfilemove", "rmove", "Rファイルへ移動", shift(Qt::Key_F5), FocusFiles, R},

    {"settei", "", "設定(&S)", 0, Settings, L},

    {"mokuji", "help", "目次", plain(Qt::Key_F1), HelpContents, L},
    {"sen", "help", "", 0, Separator, L},
    {"vajyon", "help", "バージョン情報", 0, About, L},

    {"rrcopy", "mfile", "Lファイルコピー(→)", 0, CopyFiles, L},
    {"mlchange", "mfile", "Lファイル名変更", 0, RenameFile, L},
    {"rrfile", "mfile", "Lファイル削除", 0, DeleteFiles, L},

    {"mrcopy", "mrfile", "Rファイルコピー(←)", 0, CopyFiles, R},
    {"mrchange", "mrfile", "Rファイル名変更", 0, RenameFile, R},
    {"mrdel", "mrfile", "Rファイル削除", 0, DeleteFiles, R},

    {"lcldicopy", "lcdi", "Lディレクトリコピー（D→）", 0, CopyDirectory, L},
    {"lclmd", "lcdi", "Lディレクトリ作成", 0, MakeDirectory, L},
    {"lcldina", "lcdi", "Lディレクトリ名変更", 0, RenameDirectory, L},
    {"lcldide", "lcdi", "Lディレクトリ削除", 0, DeleteDirectory, L},

    {"rcldicopy", "rcdi", "Rディレクトリコピー（←D）", 0, CopyDirectory, R},
    {"rclmd", "rcdi", "Rディレクトリ作成", 0, MakeDirectory, R},
    {"rcldina", "rcdi", "Rディレクトリ名変更", 0, RenameDirectory, R},
    {"rcldide", "rcdi", "Rディレクトリ削除", 0, DeleteDirectory, R},
};

// The name of the handler an operation runs as on a side (the left's or the right's menu
// item or button), as commandStarted reports it; empty for an operation that reports none.
QString handlerName(Operation operation, PaneSide side)
{
    // Only L counts as left; any other side value gets the right's names.
    const bool left = side == L;
    switch (operation) {
    case CopyFiles:
        // The copy commands report names unlike their row names (Command4 rather than lcopy).
        // Because runOperation asks here, a menu item, a popup item and a button for the same
        // operation and side all report one name.
        return left ? QStringLiteral("Command4") : QStringLiteral("Command5");
    case CopyDirectory:
        return left ? QStringLiteral("dcopy") : QStringLiteral("dcopy2");
    case DeleteFiles:
        return left ? QStringLiteral("filedel") : QStringLiteral("rfiledel");
    case DeleteDirectory:
        return left ? QStringLiteral("dirdel") : QStringLiteral("rdirdel");
    case MakeDirectory:
        return left ? QStringLiteral("mddir") : QStringLiteral("rdiredit");
    case RenameFile:
        return left ? QStringLiteral("lname") : QStringLiteral("rname");
    case RenameDirectory:
        return left ? QStringLiteral("ldirname") : QStringLiteral("rdirname");
    case DesktopJump:
        return left ? QStringLiteral("desktop1") : QStringLiteral("desktop2");
    case Settings:
        return QStringLiteral("settei");
    case HelpContents:
        return QStringLiteral("mokuji");
    case About:
        return QStringLiteral("vajyon");
    // These report nothing, so runOperation emits no commandStarted for them.
    case Separator:
    case FocusFilter:
    case FocusDrive:
    case FocusDirectory:
    case FocusFiles:
    case End:
        break;
    }
    return {};
}

} // namespace

void MainWindow::createCommands()
{
    menuBar()->setObjectName(QStringLiteral("menuBar"));
    // Table order fixes both the order of the menus and the order of the entries within each menu.
    for (const CommandRow &row : Commands)
        addCommand(row);

    // The buttons run the operations of the menu items.
    const struct
    {
        // The button, and the operation and side it runs, exactly as a table row would give them.
        QAbstractButton *button;
        Operation operation;
        PaneSide side;
    } buttons[] = {
        {m_copyFilesRight, CopyFiles, L},   {m_copyFilesLeft, CopyFiles, R},
        {m_copyDirRight, CopyDirectory, L}, {m_copyDirLeft, CopyDirectory, R},
        {m_left.desktop, DesktopJump, L},   {m_right.desktop, DesktopJump, R},
    };
    // Each button goes through runOperation, so it emits the same handler name and runs the same
    // code as the menu item for its operation and side. No table row runs DesktopJump, so its
    // buttons are its only trigger here.
    for (const auto &b : buttons)
        connect(b.button, &QAbstractButton::clicked, this,
                [this, op = b.operation, side = b.side] { runOperation(op, side); });

    // Line edits and item views claim some of these keys (Ctrl+C, Ctrl+A, ...) before the
    // window's shortcuts see them; the window takes them back.
    qApp->installEventFilter(this);
}

void MainWindow::addCommand(const CommandRow &row)
{
    const QString name = QLatin1String(row.name);
    // An empty menu string means the action goes on the bar itself, so commandMenu is only asked
    // for named menus.
    QMenu *menu = *row.menu ? commandMenu(row.menu) : nullptr;
    // A separator row needs a named menu; it takes the row's name as its object name and gets no
    // action or connection.
    if (row.operation == Separator) {
        menu->addSeparator()->setObjectName(name);
        return;
    }
    const QString caption = QString::fromUtf8(row.caption);
    QAction *action = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
    action->setObjectName(name);
    // A zero key means no shortcut. Each shortcut is also recorded in m_accelerators, which
    // eventFilter uses to take the key back from child widgets.
    if (row.key) {
        const QKeySequence key(row.key);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        m_accelerators.append(key);
    }
    connect(action, &QAction::triggered, this,
            [this, op = row.operation, side = row.side] { runOperation(op, side); });
    // Registered under the row name so that command(name) finds it.
    m_commands.insert(name, action);
}

QMenu *MainWindow::commandMenu(const char *name)
{
    const QString key = QLatin1String(name);
    // Looks among the bar's menus first and falls back to the popups; a null from both means the
    // menu is not made yet.
    if (QMenu *made = m_menus.value(key, m_popups.value(key)))
        return made;
    // Made when its first entry comes, so the menu bar shows the menus in the order of the
    // rows and an entry of the bar itself ("settei") stands between them.
    const auto row = std::find_if(std::begin(Menus), std::end(Menus),
                                  [name](const MenuRow &m) { return qstrcmp(m.name, name) == 0; });
    // Every menu named in Commands must have a MenuRow; this checks it in debug builds.
    Q_ASSERT(row != std::end(Menus));
    const QString caption = QString::fromUtf8(row->caption);
    // A popup is owned by the window but never added to the bar; bar menus are appended in the
    // order they are first asked for.
    QMenu *menu = row->popup ? new QMenu(caption, this) : menuBar()->addMenu(caption);
    menu->setObjectName(key);
    (row->popup ? m_popups : m_menus).insert(key, menu);
    return menu;
}

void MainWindow::runOperation(Operation operation, PaneSide side)
{
    // The name is emitted before the operation runs, so listeners see it even when the operation
    // only opens a dialog or does nothing.
    const QString handler = handlerName(operation, side);
    if (!handler.isEmpty())
        Q_EMIT commandStarted(handler);
    // Only the Focus cases use p, but it is looked up for every operation.
    panes::Pane &p = pane(side);
    switch (operation) {
    // Separator rows get no action in addCommand, so no menu trigger reaches this case.
    case Separator:
        break;
    case CopyFiles:
        fileops::copySelectedFiles(*this, side);
        break;
    case CopyDirectory:
        fileops::copyDirectoryTree(*this, side);
        break;
    case DeleteFiles:
        fileops::deleteSelectedFiles(*this, side);
        break;
    case DeleteDirectory:
        fileops::deleteDirectory(*this, side);
        break;
    case MakeDirectory:
        fileops::showMakeDirectoryDialog(*this, side);
        break;
    case RenameFile:
        fileops::renameFileCommand(*this, side);
        break;
    case RenameDirectory:
        fileops::renameDirectoryCommand(*this, side);
        break;
    case DesktopJump:
        fileops::desktopJump(*this, side);
        break;
    case FocusFilter:
        focusJump(p.filter);
        break;
    case FocusDrive:
        focusJump(p.drive);
        break;
    case FocusDirectory:
        focusJump(p.dir);
        break;
    case FocusFiles:
        focusJump(p.file);
        break;
    case Settings:
        showSettingsDialog();
        break;
    case HelpContents:
        Q_EMIT helpContentsRequested();
        break;
    case About:
        Q_EMIT aboutRequested();
        break;
    case End:
        endProgram();
        break;
    }
}

QAction *MainWindow::command(const QString &name) const
{
    return m_commands.value(name);
}

QMenu *MainWindow::popupMenu(const QString &name) const
{
    return m_popups.value(name);
}

void MainWindow::focusJump(QWidget *target)
{
    // A widget in a hidden window cannot take the focus, so the window is shown first.
    if (!isVisible())
        show();
    if (isMinimized())
        showNormal(); // a minimised window cannot take the focus
    // ShortcutFocusReason tells the target that the focus came from a key command, not a click or
    // Tab.
    target->setFocus(Qt::ShortcutFocusReason);
}

void MainWindow::showSettingsDialog()
{
    settings::showSettingsDialog(m_record, this);
}

void MainWindow::endProgram()
{
    // No close handling: every window simply goes, and the event loop ends.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
    // Windows are hidden rather than closed, so no close handling runs; exit(0) makes the running
    // event loop return 0.
    QCoreApplication::exit(0);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize) {
        // The area below the menu bar can change without the window doing so (a menu
        // bar that wraps); the controls follow the area itself.
        layoutControls();
        // Returns false so the resize still reaches m_client itself.
        return false;
    }
    // Qt offers ShortcutOverride to the focused widget before matching shortcuts, and a widget
    // that accepts it keeps the key for itself.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Only child widgets inside this window qualify; dialogs and other top-level windows keep
        // their own keys.
        if (widget && widget != this && widget->window() == this) {
            auto *key = static_cast<QKeyEvent *>(event);
            const QKeySequence pressed(key->keyCombination());
            // Only keys that some command uses, as collected by addCommand and
            // createExtraCommands. For example, Ctrl+C in a line edit runs lcopy instead of
            // copying text.
            if (m_accelerators.contains(pressed)) {
                // Left unaccepted, the key goes to the window's shortcut.
                event->ignore();
                return true;
            }
        }
    }
    // Every other event and object is handled as the base class does.
    return QMainWindow::eventFilter(watched, event);
}

} // namespace mainwindow
