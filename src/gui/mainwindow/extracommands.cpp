// Commands beyond the designed table: move and trash of files, copy of paths, go to a
// folder, the file details tooltip and the list popups from the keyboard. Every item is
// appended after the designed items of its menu, on keys the design leaves free.
#include "core/platform/entrydetails.h"
#include "core/platform/namecodec.h"
#include "gui/fileops/operations.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/filelistbox.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolTip>

#include <atomic>
#include <memory>
#include <thread>

using panes::PaneSide;

namespace mainwindow {

namespace {

// The tooltip of a file list entry.
QString detailsText(const platform::EntryDetails &d)
{
    // A failed read gives an empty text, which the tooltip callback takes as a sign to show
    // nothing.
    if (d.error != 0)
        return {};
    const QLocale locale;
    QStringList lines;
    // The size uses the locale's digit grouping; for example, 1234567 becomes 1,234,567 in an
    // English locale.
    lines << QStringLiteral("サイズ：") + locale.toString(d.status.size) + QStringLiteral("bytes");
    // Only the seconds field of the modified time is used.
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(d.status.modified.seconds);
    lines << QStringLiteral("更新日時：") + locale.toString(modified, QLocale::ShortFormat);
    lines << QStringLiteral("属性：") +
                 platform::permissionText(d.status.kind, d.status.permissions);
    lines << QStringLiteral("所有者：") + d.owner + QStringLiteral("　グループ：") + d.group;
    // The link target arrives as raw bytes and is decoded before it is shown.
    if (d.status.kind == platform::EntryKind::Symlink)
        lines << QStringLiteral("リンク先：") +
                     platform::displayName(platform::decodeName(d.linkTarget));
    return lines.join(QLatin1Char('\n'));
}

// Reads the details of the entry under the pointer on a thread of its own and shows them
// when they come: a hung share holds that thread, never the window. At most a few reads
// wait per list; the answer to an older hover than the latest is dropped.
class DetailsTips : public QObject
{
public:
    DetailsTips(panes::FileListBox *list, QObject *parent) : QObject(parent), m_list(list)
    {
        // The filter sits on the viewport, because that is where tooltip events for the list's
        // items arrive.
        list->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every other event, and tooltips of other objects, pass on untouched.
        if (event->type() != QEvent::ToolTip || watched != m_list->viewport())
            return false;
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_list->indexAt(help->pos());
        // Over empty space any old tip is hidden, and the event is consumed so that no default tip
        // appears.
        if (!index.isValid()) {
            QToolTip::hideText();
            return true;
        }
        const int row = index.row();
        // The path is built on the window thread from the list's folder, with a slash added unless
        // the folder already ends in one. For example, "/home" and "a.txt" give "/home/a.txt",
        // while "/" gives "/a.txt". It is then encoded to bytes for the read.
        const QByteArray path = platform::encodeName(
            m_list->path() +
            (m_list->path().endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
            m_list->entry(row));
        // Every hover bumps the generation, even one that starts no read, so a later hover always
        // voids the answer to an earlier one.
        const int generation = ++m_state->generation;
        // While MaxWaiting reads are outstanding, no thread starts; the event is still consumed,
        // so this hover shows no tip.
        if (m_state->waiting.load() >= MaxWaiting)
            return true;
        // Counted before the thread starts, so two quick hovers cannot both slip under the limit.
        m_state->waiting.fetch_add(1);
        const QPoint globalPos = help->globalPos();
        // Becomes null if the list is destroyed before the answer comes; the queued lambda checks
        // this.
        QPointer<panes::FileListBox> list(m_list);
        // The thread holds its own shared_ptr to State, so the counters outlive DetailsTips if the
        // read hangs past it. The thread is detached, so nothing waits for it.
        std::thread([state = m_state, path, generation, globalPos, list, row] {
            const platform::EntryDetails details = platform::readEntryDetails(path);
            // Released when the read returns, so a hung read keeps its slot until it ends.
            state->waiting.fetch_sub(1);
            // Queued to qApp so that the tooltip is shown on the window thread.
            QMetaObject::invokeMethod(
                qApp,
                [state, details, generation, globalPos, list, row] {
                    // Drops the answer if the list is gone or a newer hover has happened since
                    // this read began.
                    if (!list || state->generation.load() != generation)
                        return;
                    const QString text = detailsText(details);
                    if (text.isEmpty())
                        return;
                    // The tip is tied to the row's rectangle, so Qt hides it once the pointer
                    // leaves that row.
                    QToolTip::showText(globalPos, text, list->viewport(),
                                       list->visualRect(list->model()->index(row, 0)));
                },
                Qt::QueuedConnection);
        }).detach();
        return true;
    }

private:
    // The most reads that may wait at once for one list.
    static constexpr int MaxWaiting = 3;
    struct State
    {
        // The number of the latest hover; it is compared against the generation each read
        // captured.
        std::atomic<int> generation{0};
        std::atomic<int> waiting{0};
    };
    panes::FileListBox *m_list;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The Menu key and Shift+F10 in a directory or file list open its popup at the
// highlighted entry, as the right button does at the pointer.
class KeyboardPopups : public QObject
{
public:
    KeyboardPopups(QAbstractItemView *list, QMenu *popup, QObject *parent)
        : QObject(parent), m_list(list), m_popup(popup)
    {
        // The filter sits on the list itself, where its key presses arrive.
        list->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ContextMenu) {
            // Answered by the key itself below.
            return static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        const bool menuKey = key->key() == Qt::Key_Menu && mods == Qt::NoModifier;
        const bool shiftF10 = key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier;
        if (!menuKey && !shiftF10)
            return false;
        // The popup goes under the current item; with no current item, or one scrolled out of
        // view, it opens at the viewport's top-left corner.
        QRect place = m_list->visualRect(m_list->currentIndex());
        if (!place.isValid() || !m_list->viewport()->rect().intersects(place))
            place = QRect(QPoint(0, 0), QSize(1, 1));
        m_popup->popup(m_list->viewport()->mapToGlobal(place.bottomLeft()));
        return true;
    }

private:
    QAbstractItemView *m_list;
    QMenu *m_popup;
};

} // namespace

void MainWindow::createExtraCommands()
{
    const auto L = PaneSide::Left;
    const auto R = PaneSide::Right;
    // Extra items report their own object name to commandStarted, unlike table items, whose names
    // come from handlerName.
    const auto run = [this](const char *name, void (*op)(fileops::Workspace &, PaneSide),
                            PaneSide side) {
        Q_EMIT commandStarted(QLatin1String(name));
        op(*this, side);
    };
    const auto menu = [this](const char *name) {
        // Found by object name among the menu bar's children, so createCommands must already have
        // made these menus; popupMenu has the same need.
        return menuBar()->findChild<QMenu *>(QLatin1String(name));
    };
    const auto addItem = [&](QMenu *into, const char *name, const QString &caption,
                             const QKeySequence &key, void (*op)(fileops::Workspace &, PaneSide),
                             PaneSide side) {
        QAction *action = into->addAction(caption);
        action->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WindowShortcut);
            m_accelerators.append(key);
        }
        // run, name, op and side are copied into the connection; name keeps only the pointer,
        // which is why every caller passes a string literal.
        connect(action, &QAction::triggered, this, [=] { run(name, op, side); });
        m_commands.insert(QLatin1String(name), action);
    };
    // An empty sequence makes addItem skip the shortcut, leaving the key to the menu-bar item.
    const QKeySequence none;
    const auto ctrlShift = [](Qt::Key key) { return QKeySequence(Qt::CTRL | Qt::SHIFT | key); };

    QMenu *edit = menu("edit");
    addItem(edit, "lmovefiles", QStringLiteral("Ｌファイル移動（→）"), QKeySequence(Qt::Key_F6),
            fileops::moveSelectedFiles, L);
    addItem(edit, "ltrash", QStringLiteral("Ｌごみ箱へ移動"), QKeySequence(Qt::Key_F8),
            fileops::trashSelectedFiles, L);
    addItem(edit, "lcopypath", QStringLiteral("Ｌパスをコピー"), ctrlShift(Qt::Key_C),
            fileops::copySelectedPaths, L);
    QMenu *ledit = menu("ledit");
    addItem(ledit, "rmovefiles", QStringLiteral("Ｒファイル移動（←）"),
            QKeySequence(Qt::SHIFT | Qt::Key_F6), fileops::moveSelectedFiles, R);
    addItem(ledit, "rtrash", QStringLiteral("Ｒごみ箱へ移動"), QKeySequence(Qt::SHIFT | Qt::Key_F8),
            fileops::trashSelectedFiles, R);
    addItem(ledit, "rcopypath", QStringLiteral("Ｒパスをコピー"), ctrlShift(Qt::Key_V),
            fileops::copySelectedPaths, R);
    addItem(menu("lmove"), "lgoto", QStringLiteral("Ｌフォルダ指定..."),
            QKeySequence(Qt::CTRL | Qt::Key_L), fileops::showGoToFolderDialog, L);
    addItem(menu("rmove"), "rgoto", QStringLiteral("Ｒフォルダ指定..."), ctrlShift(Qt::Key_L),
            fileops::showGoToFolderDialog, R);

    // The file popups run the same commands (their shortcuts belong to the menu items).
    QMenu *mfile = popupMenu(QStringLiteral("mfile"));
    addItem(mfile, "mlmovefiles", QStringLiteral("Ｌファイル移動（→）"), none,
            fileops::moveSelectedFiles, L);
    addItem(mfile, "mltrash", QStringLiteral("Ｌごみ箱へ移動"), none, fileops::trashSelectedFiles,
            L);
    addItem(mfile, "mlcopypath", QStringLiteral("Ｌパスをコピー"), none, fileops::copySelectedPaths,
            L);
    QMenu *mrfile = popupMenu(QStringLiteral("mrfile"));
    addItem(mrfile, "mrmovefiles", QStringLiteral("Ｒファイル移動（←）"), none,
            fileops::moveSelectedFiles, R);
    addItem(mrfile, "mrtrash", QStringLiteral("Ｒごみ箱へ移動"), none, fileops::trashSelectedFiles,
            R);
    addItem(mrfile, "mrcopypath", QStringLiteral("Ｒパスをコピー"), none,
            fileops::copySelectedPaths, R);

    // Parented to the window, so these filters live exactly as long as it does.
    new KeyboardPopups(m_left.file, mfile, this);
    new KeyboardPopups(m_right.file, mrfile, this);
    new KeyboardPopups(m_left.dir, popupMenu(QStringLiteral("lcdi")), this);
    new KeyboardPopups(m_right.dir, popupMenu(QStringLiteral("rcdi")), this);
    // One per file list; each keeps its own read limit and hover generation.
    new DetailsTips(m_left.file, this);
    new DetailsTips(m_right.file, this);
}

} // namespace mainwindow
