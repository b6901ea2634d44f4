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

using panes::PaneSide;

namespace mainwindow {

void MainWindow::createCommands()
{
    const auto L = PaneSide::Left;
    const auto R = PaneSide::Right;
    // One function per operation; every entry of that operation calls it.
    const auto copyFiles = [this](PaneSide side) {
        runCommand(side == PaneSide::Left ? QStringLiteral("Command4") : QStringLiteral("Command5"),
                   [this, side] { fileops::copySelectedFiles(*this, side); });
    };
    const auto copyDir = [this](PaneSide side) {
        runCommand(side == PaneSide::Left ? QStringLiteral("dcopy") : QStringLiteral("dcopy2"),
                   [this, side] { fileops::copyDirectoryTree(*this, side); });
    };
    const auto deleteFiles = [this](PaneSide side) {
        runCommand(side == PaneSide::Left ? QStringLiteral("filedel") : QStringLiteral("rfiledel"),
                   [this, side] { fileops::deleteSelectedFiles(*this, side); });
    };
    const auto deleteDir = [this](PaneSide side) {
        runCommand(side == PaneSide::Left ? QStringLiteral("dirdel") : QStringLiteral("rdirdel"),
                   [this, side] { fileops::deleteDirectory(*this, side); });
    };
    const auto makeDir = [this](PaneSide side) {
        runCommand(side == PaneSide::Left ? QStringLiteral("mddir") : QStringLiteral("rdiredit"),
                   [this, side] { fileops::showMakeDirectoryDialog(*this, side); });
    };
    const auto renameFile = [this](PaneSide side) {
        runCommand(side == PaneSide::Left ? QStringLiteral("lname") : QStringLiteral("rname"),
                   [this, side] { fileops::renameFileCommand(*this, side); });
    };
    const auto renameDir = [this](PaneSide side) {
        runCommand(side == PaneSide::Left ? QStringLiteral("ldirname") : QStringLiteral("rdirname"),
                   [this, side] { fileops::renameDirectoryCommand(*this, side); });
    };

    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    const auto addMenu = [&](const char *name, const QString &caption) {
        QMenu *menu = bar->addMenu(caption);
        menu->setObjectName(QLatin1String(name));
        return menu;
    };
    const auto addItem = [&](QMenu *menu, const char *name, const QString &caption,
                             const QKeySequence &key, std::function<void()> op) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WindowShortcut);
            m_accelerators.append(key);
        }
        connect(action, &QAction::triggered, this, [op = std::move(op)] { op(); });
        m_commands.insert(QLatin1String(name), action);
        return action;
    };
    const auto addSeparator = [&](QMenu *menu, const char *name) {
        QAction *separator = menu->addSeparator();
        separator->setObjectName(QLatin1String(name));
    };
    const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };

    QMenu *file = addMenu("file", QStringLiteral("Ｌファイル(&L)"));
    addItem(file, "filedel", QStringLiteral("Ｌファイル削除"), ctrl(Qt::Key_F),
            [=] { deleteFiles(L); });
    addItem(file, "dirdel", QStringLiteral("Ｌディレクトリ削除"), ctrl(Qt::Key_D),
            [=] { deleteDir(L); });
    addSeparator(file, "line");
    addItem(file, "end", QStringLiteral("終了"), QKeySequence(), [this] { endProgram(); });

    QMenu *rfile = addMenu("rfile", QStringLiteral("Ｒファイル(&R)"));
    addItem(rfile, "rfiledel", QStringLiteral("Ｒファイル削除"), ctrl(Qt::Key_R),
            [=] { deleteFiles(R); });
    addItem(rfile, "rdirdel", QStringLiteral("Ｒディレクトリ削除"), ctrl(Qt::Key_T),
            [=] { deleteDir(R); });

    QMenu *edit = addMenu("edit", QStringLiteral("Ｌ編集(&E)"));
    addItem(edit, "lcopy", QStringLiteral("Ｌコピー（→）"), ctrl(Qt::Key_C), [=] { copyFiles(L); });
    addItem(edit, "ldicopy", QStringLiteral("Ｌディレクトリコピー(D→)"), ctrl(Qt::Key_E),
            [=] { copyDir(L); });
    addItem(edit, "mddir", QStringLiteral("Ｌディレクトリ作成"), ctrl(Qt::Key_A),
            [=] { makeDir(L); });
    addItem(edit, "lname", QStringLiteral("Ｌファイル名変更"), ctrl(Qt::Key_Q),
            [=] { renameFile(L); });
    addItem(edit, "ldirname", QStringLiteral("Ｌディレクトリ名変更"), ctrl(Qt::Key_S),
            [=] { renameDir(L); });

    QMenu *ledit = addMenu("ledit", QStringLiteral("Ｒ編集(&D)"));
    addItem(ledit, "r2copy", QStringLiteral("Ｒコピー（←）"), ctrl(Qt::Key_V),
            [=] { copyFiles(R); });
    addItem(ledit, "rdicopy", QStringLiteral("Rディレクトリコピー(←D)"), ctrl(Qt::Key_N),
            [=] { copyDir(R); });
    addItem(ledit, "rdiredit", QStringLiteral("Ｒディレクトリ作成"), ctrl(Qt::Key_J),
            [=] { makeDir(R); });
    addItem(ledit, "rname", QStringLiteral("Ｒファイル名変更"), ctrl(Qt::Key_U),
            [=] { renameFile(R); });
    addItem(ledit, "rdirname", QStringLiteral("Ｒディレクトリ名変更"), ctrl(Qt::Key_K),
            [=] { renameDir(R); });

    const panes::Pane &lp = m_left;
    const panes::Pane &rp = m_right;
    QMenu *lmove = addMenu("lmove", QStringLiteral("Ｌ移動(&M)"));
    addItem(lmove, "exmove", QStringLiteral("Ｌ拡張子へ移動"), QKeySequence(Qt::Key_F2),
            [=, this] { focusJump(lp.filter); });
    addItem(lmove, "drvmove", QStringLiteral("Ｌドライブへ移動"), QKeySequence(Qt::Key_F3),
            [=, this] { focusJump(lp.drive); });
    addItem(lmove, "dirmove", QStringLiteral("Ｌディレクトリへ移動"), QKeySequence(Qt::Key_F4),
            [=, this] { focusJump(lp.dir); });
    addItem(lmove, "filemove", QStringLiteral("Ｌファイルへ移動"), QKeySequence(Qt::Key_F5),
            [=, this] { focusJump(lp.file); });

    QMenu *rmove = addMenu("rmove", QStringLiteral("Ｒ移動(&O)"));
    addItem(rmove, "rexmove", QStringLiteral("R拡張子へ移動"), QKeySequence(Qt::SHIFT | Qt::Key_F2),
            [=, this] { focusJump(rp.filter); });
    addItem(rmove, "rdrvmove", QStringLiteral("Rドライブへ移動"),
            QKeySequence(Qt::SHIFT | Qt::Key_F3), [=, this] { focusJump(rp.drive); });
    addItem(rmove, "rdirmove", QStringLiteral("Ｒディレクトリへ移動"),
            QKeySequence(Qt::SHIFT | Qt::Key_F4), [=, this] { focusJump(rp.dir); });
    addItem(rmove, "rfilemove", QStringLiteral("Rファイルへ移動"),
            QKeySequence(Qt::SHIFT | Qt::Key_F5), [=, this] { focusJump(rp.file); });

    // The menu-bar entry itself is the command: no drop-down.
    QAction *settei = bar->addAction(QStringLiteral("設定(&S)"));
    settei->setObjectName(QStringLiteral("settei"));
    connect(settei, &QAction::triggered, this,
            [this] { runCommand(QStringLiteral("settei"), [this] { showSettingsDialog(); }); });
    m_commands.insert(QStringLiteral("settei"), settei);

    QMenu *help = addMenu("help", QStringLiteral("ヘルプ(&H)"));
    addItem(help, "mokuji", QStringLiteral("目次"), QKeySequence(Qt::Key_F1), [this] {
        runCommand(QStringLiteral("mokuji"), [this] { Q_EMIT helpContentsRequested(); });
    });
    addSeparator(help, "sen");
    addItem(help, "vajyon", QStringLiteral("バージョン情報"), QKeySequence(),
            [this] { runCommand(QStringLiteral("vajyon"), [this] { Q_EMIT aboutRequested(); }); });

    // Popup menus of the pane lists; their own captions are never shown.
    const auto addPopup = [&](const char *name, const QString &caption) {
        auto *menu = new QMenu(caption, this);
        menu->setObjectName(QLatin1String(name));
        m_popups.insert(QLatin1String(name), menu);
        return menu;
    };
    QMenu *mfile = addPopup("mfile", QStringLiteral("左クリック（Lファイル）"));
    addItem(mfile, "rrcopy", QStringLiteral("Lファイルコピー(→)"), QKeySequence(),
            [=] { copyFiles(L); });
    addItem(mfile, "mlchange", QStringLiteral("Lファイル名変更"), QKeySequence(),
            [=] { renameFile(L); });
    addItem(mfile, "rrfile", QStringLiteral("Lファイル削除"), QKeySequence(),
            [=] { deleteFiles(L); });
    QMenu *mrfile = addPopup("mrfile", QStringLiteral("右クリック（Rファイル）"));
    addItem(mrfile, "mrcopy", QStringLiteral("Rファイルコピー(←)"), QKeySequence(),
            [=] { copyFiles(R); });
    addItem(mrfile, "mrchange", QStringLiteral("Rファイル名変更"), QKeySequence(),
            [=] { renameFile(R); });
    addItem(mrfile, "mrdel", QStringLiteral("Rファイル削除"), QKeySequence(),
            [=] { deleteFiles(R); });
    QMenu *lcdi = addPopup("lcdi", QStringLiteral("左クリック（Ldir）"));
    addItem(lcdi, "lcldicopy", QStringLiteral("Lディレクトリコピー（D→）"), QKeySequence(),
            [=] { copyDir(L); });
    addItem(lcdi, "lclmd", QStringLiteral("Lディレクトリ作成"), QKeySequence(),
            [=] { makeDir(L); });
    addItem(lcdi, "lcldina", QStringLiteral("Lディレクトリ名変更"), QKeySequence(),
            [=] { renameDir(L); });
    addItem(lcdi, "lcldide", QStringLiteral("Lディレクトリ削除"), QKeySequence(),
            [=] { deleteDir(L); });
    QMenu *rcdi = addPopup("rcdi", QStringLiteral("右クリック（Rファイル）"));
    addItem(rcdi, "rcldicopy", QStringLiteral("Rディレクトリコピー（←D）"), QKeySequence(),
            [=] { copyDir(R); });
    addItem(rcdi, "rclmd", QStringLiteral("Rディレクトリ作成"), QKeySequence(),
            [=] { makeDir(R); });
    addItem(rcdi, "rcldina", QStringLiteral("Rディレクトリ名変更"), QKeySequence(),
            [=] { renameDir(R); });
    addItem(rcdi, "rcldide", QStringLiteral("Rディレクトリ削除"), QKeySequence(),
            [=] { deleteDir(R); });

    // The buttons.
    connect(m_copyFilesRight, &QAbstractButton::clicked, this, [=] { copyFiles(L); });
    connect(m_copyFilesLeft, &QAbstractButton::clicked, this, [=] { copyFiles(R); });
    connect(m_copyDirRight, &QAbstractButton::clicked, this, [=] { copyDir(L); });
    connect(m_copyDirLeft, &QAbstractButton::clicked, this, [=] { copyDir(R); });
    connect(m_left.desktop, &QAbstractButton::clicked, this, [this] {
        runCommand(QStringLiteral("desktop1"),
                   [this] { fileops::desktopJump(*this, PaneSide::Left); });
    });
    connect(m_right.desktop, &QAbstractButton::clicked, this, [this] {
        runCommand(QStringLiteral("desktop2"),
                   [this] { fileops::desktopJump(*this, PaneSide::Right); });
    });

    // Line edits and item views claim some of these keys (Ctrl+C, Ctrl+A, ...) before the
    // window's shortcuts see them; the window takes them back.
    qApp->installEventFilter(this);
}

QAction *MainWindow::command(const QString &name) const
{
    return m_commands.value(name);
}

QMenu *MainWindow::popupMenu(const QString &name) const
{
    return m_popups.value(name);
}

void MainWindow::runCommand(const QString &operation, const std::function<void()> &body)
{
    Q_EMIT commandStarted(operation);
    body();
}

void MainWindow::focusJump(QWidget *target)
{
    if (!isVisible())
        show();
    if (isMinimized())
        showNormal(); // a minimised window cannot take the focus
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
    QCoreApplication::exit(0);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize) {
        // The area below the menu bar can change without the window doing so (a menu
        // bar that wraps); the controls follow the area itself.
        layoutControls();
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget != this && widget->window() == this) {
            auto *key = static_cast<QKeyEvent *>(event);
            const QKeySequence pressed(key->keyCombination());
            if (m_accelerators.contains(pressed)) {
                // Left unaccepted, the key goes to the window's shortcut.
                event->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace mainwindow
