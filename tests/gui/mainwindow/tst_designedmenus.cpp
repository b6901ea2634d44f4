// The designed menus and popups keep their items, in their order, with their captions and
// shortcuts, first in each menu: whatever is added comes after them.
#include "gui/mainwindow/mainwindow.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <memory>

using mainwindow::MainWindow;

namespace {

// One designed entry: its object name, its caption and its shortcut text. For a "-" caption only
// the name and the separator flag are checked. An empty key means the action must have an empty
// shortcut.
struct Item
{
    const char *name;
    const char *caption; // "-" for a separator
    const char *key;
};

// A designed menu in table order. When popup is true the menu is fetched through popupMenu() and
// left out of the menu-bar check. Otherwise it is found as a child QMenu by name.
struct Menu
{
    const char *name;
    const char *caption;
    bool popup;
    std::vector<Item> items;
};

// Built once on first call and returned by reference, so the data rows can hold plain indices into
// it. The order of menus and of items is the order the tests demand.
const std::vector<Menu> &designedMenus()
{
    static const std::vector<Menu> menus{
        {"file",
         "Ｌファイル(&L)",
         false,
         {{"filedel", "Ｌファイル削除", "Ctrl+F"},
          {"dirdel", "Ｌディレクトリ削除", "Ctrl+D"},
          {"line", "-", ""},
          {"end", "終了", ""}}},
        {"rfile",
         "Ｒファイル(&R)",
         false,
         {{"rfiledel", "Ｒファイル削除", "Ctrl+R"}, {"rdirdel", "Ｒディレクトリ削除", "Ctrl+T"}}},
        {"edit",
         "Ｌ編集(&E)",
         false,
         {{"lcopy", "Ｌコピー（→）", "Ctrl+C"},
          {"ldicopy", "Ｌディレクトリコピー(D→)", "Ctrl+E"},
          {"mddir", "Ｌディレクトリ作成", "Ctrl+A"},
          {"lname", "Ｌファイル名変更", "Ctrl+Q"},
          {"ldirname", "Ｌディレクトリ名変更", "Ctrl+S"}}},
        {"ledit",
         "Ｒ編集(&D)",
         false,
         {{"r2copy", "Ｒコピー（←）", "Ctrl+V"},
          {"rdicopy", "Rディレクトリコピー(←D)", "Ctrl+N"},
          {"rdiredit", "Ｒディレクトリ作成", "Ctrl+J"},
          {"rname", "Ｒファイル名変更", "Ctrl+U"},
          {"rdirname", "Ｒディレクトリ名変更", "Ctrl+K"}}},
        {"lmove",
         "Ｌ移動(&M)",
         false,
         {{"exmove", "Ｌ拡張子へ移動", "F2"},
          {"drvmove", "Ｌドライブへ移動", "F3"},
          {"dirmove", "Ｌディレクトリへ移動", "F4"},
          {"filemove", "Ｌファイルへ移動", "F5"}}},
        {"rmove",
         "Ｒ移動(&O)",
         false,
         {{"rexmove", "R拡張子へ移動", "Shift+F2"},
          {"rdrvmove", "Rドライブへ移動", "Shift+F3"},
          {"rdirmove", "Ｒディレクトリへ移動", "Shift+F4"},
          {"rfilemove", "Rファイルへ移動", "Shift+F5"}}},
        {"help",
         "ヘルプ(&H)",
         false,
         {{"mokuji", "目次", "F1"}, {"sen", "-", ""}, {"vajyon", "バージョン情報", ""}}},
        {"mfile",
         "左クリック（Lファイル）",
         true,
         {{"rrcopy", "Lファイルコピー(→)", ""},
          {"mlchange", "Lファイル名変更", ""},
          {"rrfile", "Lファイル削除", ""}}},
        {"mrfile",
         "右クリック（Rファイル）",
         true,
         {{"mrcopy", "Rファイルコピー(←)", ""},
          {"mrchange", "Rファイル名変更", ""},
          {"mrdel", "Rファイル削除", ""}}},
        {"lcdi",
         "左クリック（Ldir）",
         true,
         {{"lcldicopy", "Lディレクトリコピー（D→）", ""},
          {"lclmd", "Lディレクトリ作成", ""},
          {"lcldina", "Lディレクトリ名変更", ""},
          {"lcldide", "Lディレクトリ削除", ""}}},
        {"rcdi",
         "右クリック（Rファイル）",
         true,
         {{"rcldicopy", "Rディレクトリコピー（←D）", ""},
          {"rclmd", "Rディレクトリ作成", ""},
          {"rcldina", "Rディレクトリ名変更", ""},
          {"rcldide", "Rディレクトリ削除", ""}}},
    };
    return menus;
}

} // namespace

// Each test runs against a fresh MainWindow built in init() and destroyed in cleanup().
class TestDesignedMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void menuBarOrder();
    void designedItemsComeFirst_data();
    void designedItemsComeFirst();
    void designedKeysAreNotTaken();

private:
    std::unique_ptr<MainWindow> m_form;
};

// Recording starts before the window is built, so anything recorded during construction is caught
// too.
void TestDesignedMenus::init()
{
    widgets::TestSeam::startRecording();
    m_form = std::make_unique<MainWindow>();
}

// Teardown runs in the reverse order of init(): the window goes first, then recording stops.
void TestDesignedMenus::cleanup()
{
    m_form.reset();
    widgets::TestSeam::stopRecording();
}

// Collects the menu-bar captions in shown order and compares them with the table's non-popup
// menus. The settings entry is put in right after "rmove". That gives 7 table menus plus 1, so the
// first 8 bar captions are compared, and any entries after them are allowed.
void TestDesignedMenus::menuBarOrder()
{
    QStringList captions;
    for (QAction *action : m_form->menuBar()->actions())
        captions << action->text();
    QStringList expected;
    for (const Menu &menu : designedMenus()) {
        if (menu.popup)
            continue;
        expected << QString::fromUtf8(menu.caption);
        if (qstrcmp(menu.name, "rmove") == 0)
            expected << QStringLiteral("設定(&S)"); // an entry with no drop-down
    }
    // The designed entries first, in order.
    QCOMPARE(captions.mid(0, expected.size()), expected);
}

void TestDesignedMenus::designedItemsComeFirst_data()
{
    // One row per menu, named after the menu, carrying its index into the table. That is 11 rows
    // in all, popups included.
    QTest::addColumn<int>("menu");
    for (std::size_t i = 0; i < designedMenus().size(); ++i)
        QTest::newRow(designedMenus()[i].name) << int(i);
}

// Checks the title, then the first N actions by position against the N designed items. The size
// check comes first so that at() never reads past the end; actions after the designed ones are not
// looked at here.
void TestDesignedMenus::designedItemsComeFirst()
{
    QFETCH(int, menu);
    const Menu &designed = designedMenus()[std::size_t(menu)];
    const QString name = QString::fromLatin1(designed.name);
    QMenu *shown = designed.popup ? m_form->popupMenu(name) : m_form->findChild<QMenu *>(name);
    QVERIFY(shown);
    QCOMPARE(shown->title(), QString::fromUtf8(designed.caption));
    const QList<QAction *> actions = shown->actions();
    QVERIFY(actions.size() >= qsizetype(designed.items.size()));
    for (std::size_t i = 0; i < designed.items.size(); ++i) {
        const Item &item = designed.items[i];
        QAction *action = actions.at(qsizetype(i));
        QCOMPARE(action->objectName(), QString::fromLatin1(item.name));
        if (qstrcmp(item.caption, "-") == 0) {
            QVERIFY(action->isSeparator());
            continue;
        }
        QCOMPARE(action->text(), QString::fromUtf8(item.caption));
        // An empty key builds an empty QKeySequence, so an item with "" passes only if its action
        // has no shortcut.
        QCOMPARE(action->shortcut(), QKeySequence(QString::fromLatin1(item.key)));
    }
}

// Gathers the names of every designed item and each non-empty designed key across all menus. Then
// it walks every QAction under the window. Designed actions and actions without a shortcut are
// skipped. Any other action whose shortcut equals a designed one fails, with its object name as
// the message.
void TestDesignedMenus::designedKeysAreNotTaken()
{
    // No item beyond the designed ones uses a designed shortcut or a designed name.
    QSet<QString> designedNames;
    QList<QKeySequence> designedKeys;
    for (const Menu &menu : designedMenus()) {
        for (const Item &item : menu.items) {
            designedNames.insert(QString::fromLatin1(item.name));
            // Only non-empty keys go in, so an empty sequence never counts as a designed key.
            if (*item.key)
                designedKeys << QKeySequence(QString::fromLatin1(item.key));
        }
    }
    for (QAction *action : m_form->findChildren<QAction *>()) {
        if (designedNames.contains(action->objectName()) || action->shortcut().isEmpty())
            continue;
        QVERIFY2(!designedKeys.contains(action->shortcut()), qPrintable(action->objectName()));
    }
}

QTEST_MAIN(TestDesignedMenus)
#include "tst_designedmenus.moc"
