/*
 * Drives the settings dialog with real mouse and key events and checks its layout, how it loads a
 * SettingsRecord, and what it writes back to the record and the ini file. Each test starts from a
 * default record, a shown owner window, no ini file and no windir variable. initTestCase points
 * the ini file at a temporary directory through IniFileTest. Controls are found by object name
 * through m_dialog, a QPointer that empties itself once the dialog is deleted, so tests wait on it
 * to see OK or closing take effect. While TestSeam records, tests read folder requests and shown
 * messages back from it.
 */
#include "core/settings/inifile.h"
#include "gui/settings/settingsdialog.h"
#include "gui/widgets/folderbrowser.h"
#include "gui/widgets/look.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/dialogs.h"
#include "support/fixture.h"
#include "support/fulldisk.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

using settings::SettingsDialog;
using settings::SettingsRecord;

namespace {

// The boxes, their keys, the record's members and their tab (-1: hidden).
struct BoxRow
{
    const char *name;
    const char *key;
    // Pointer to the record's member, so any row can set or read it as m_record.*member.
    bool SettingsRecord::*member;
    // Tab to click before the box can be reached. A box the dialog keeps hidden has -1 and shows
    // partially checked when its member is false.
    int tab;
};

const std::vector<BoxRow> &boxTable()
{
    // Built once and shared by the data function and the test, so an index means the same box in
    // both.
    static const std::vector<BoxRow> rows{
        {"Check1", "check1", &SettingsRecord::deleteWithoutConfirmation, 1},
        {"Check3", "check3", &SettingsRecord::deleteFoldersWithContents, -1},
        {"Check4", "check4", &SettingsRecord::moveToTrash, -1},
        {"Check5", "check5", &SettingsRecord::singleClickOpensDirectory, 0},
        {"Check6", "check6", &SettingsRecord::rememberWindowPosition, 0},
        {"Check7", "check7", &SettingsRecord::skipSplash, 0},
    };
    return rows;
}

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    SettingsRecord m_record;
    std::unique_ptr<QWidget> m_owner;
    QPointer<SettingsDialog> m_dialog;

    SettingsDialog *show()
    {
        // showSettingsDialog can hand back the dialog that is already open, as
        // showingAgainWhileOpen checks; the pointer is replaced either way.
        m_dialog = settings::showSettingsDialog(m_record, m_owner.get());
        return m_dialog;
    }

    template <typename T> T *control(const char *name) const
    {
        // A missing control is a broken setup, so qFatal ends the whole run instead of failing one
        // case; this also covers a call made after the dialog is gone.
        T *c = m_dialog ? m_dialog->findChild<T *>(QLatin1String(name)) : nullptr;
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    QCheckBox *box(const char *name) const { return control<QCheckBox>(name); }
    QRadioButton *option(int n) const
    {
        // Any n other than 1 gives Option2, which storedOptionComesBack relies on when it passes 3
        // - stored.
        return control<QRadioButton>(n == 1 ? "Option1" : "Option2");
    }
    QLabel *label1() const { return control<QLabel>("Label1"); }
    QLineEdit *text1() const { return control<QLineEdit>("Text1"); }
    QPushButton *button(const char *name) const { return control<QPushButton>(name); }
    QTabWidget *tabs() const { return control<QTabWidget>("SSTab1"); }

    void clickTab(int index) const
    {
        QTabBar *bar = tabs()->tabBar();
        // Clicks the middle of the tab header as a user would, then checks that the page really
        // switched, since a missed click would test the wrong page.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QCOMPARE(tabs()->currentIndex(), index);
    }
    static void click(QAbstractButton *b)
    {
        // Presses 4 pixels in from the left edge at half height, a point inside each button used
        // here whatever its width.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    }

    QString stored(const char *section, const char *key) const
    {
        // The "<absent>" default tells a missing key apart from one stored with an empty value, as
        // okWithEmptyPath needs.
        return settings::readIniString(QLatin1String(section), QLatin1String(key),
                                       QStringLiteral("<absent>"));
    }
    // Assumes the settings file is the name given to setExecutable plus ".ini", in that directory.
    QString iniPath() const { return m_tmp.path() + QStringLiteral("/torvi.ini"); }
    void writeIni(const QByteArray &text) const
    {
        QFile f(iniPath());
        // QVERIFY here returns only from this helper, so a failed open lets the calling test go
        // on.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Puts the settings file in the temporary directory, so no run reads or writes settings
        // anywhere else.
        settings::IniFileTest::setExecutable(m_tmp.path(), QStringLiteral("torvi"));
    }

    void cleanupTestCase() { settings::IniFileTest::reset(); }

    void init()
    {
        // A fresh default record and no ini file, so stored values come only from what the test
        // itself does.
        m_record = SettingsRecord();
        m_owner = std::make_unique<QWidget>();
        m_owner->show();
        QFile::remove(iniPath());
        // With windir unset, the first option's caption falls back to the desktop folder.
        qunsetenv("windir");
        widgets::TestSeam::startRecording();
    }

    void cleanup()
    {
        m_owner.reset(); // takes an open dialog with it
        // Deletion can be deferred, so the test waits until the QPointer clears before the next
        // test shows a new dialog.
        QTRY_VERIFY(!m_dialog);
        widgets::TestSeam::stopRecording();
    }

    void windowAndTabs()
    {
        SettingsDialog *d = show();
        QCOMPARE(d->objectName(), QStringLiteral("Form2"));
        QCOMPARE(d->windowTitle(), QStringLiteral("設定"));
        QVERIFY(d->isWindow());
        QCOMPARE(d->windowModality(), Qt::NonModal);
        // The dialog has a fixed size: no minimize or maximize button, and its minimum and maximum
        // equal its size.
        QVERIFY(
            !(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(d->windowFlags() & Qt::WindowCloseButtonHint);
        const QSize client(widgets::twipsToPixels(5640), widgets::twipsToPixels(2955));
        QCOMPARE(d->size(), client);
        QCOMPARE(d->minimumSize(), client);
        QCOMPARE(d->maximumSize(), client);
        QCOMPARE(tabs()->geometry(), widgets::twipsRect(0, 0, 4575, 2895));
        QCOMPARE(tabs()->count(), 3);
        QCOMPARE(tabs()->tabText(0), QStringLiteral("通常設定"));
        QCOMPARE(tabs()->tabText(1), QStringLiteral("削除設定"));
        QCOMPARE(tabs()->tabText(2), QStringLiteral("ﾃﾞｽｸﾄｯﾌﾟの変更"));
        QCOMPARE(tabs()->currentIndex(), 0);
    }

    // Places of controls on a tab are within the whole tab container, tab row included.
    void controlsAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tab"); // -1: beside the tabs
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<QString>("caption");
        auto row = [](const char *name, int tab, QRect r, const QString &caption) {
            QTest::newRow(name) << QString::fromLatin1(name) << tab << r << caption;
        };
        row("Check5", 0, {240, 840, 3975, 255},
            QStringLiteral("フォルダ選択をシングルクリックで行う"));
        row("Check6", 0, {240, 1320, 4215, 375},
            QStringLiteral("終了時に現在のフォームの位置を保存する"));
        row("Check7", 0, {240, 1800, 4095, 495}, QStringLiteral("起動時タイトルを表示させない"));
        row("Check1", 1, {240, 840, 4215, 255},
            QStringLiteral("削除時確認メッセージを表示させない"));
        row("Check3", 1, {240, 1320, 4095, 495},
            QStringLiteral("フォルダの中にファイルがあってもフォルダごと削除する（開発中）"));
        row("Check4", 1, {240, 2040, 4215, 255},
            QStringLiteral("ファイルをごみ箱に捨てる（開発中）"));
        row("Option1", 2, {120, 480, 4215, 495}, QString());
        row("Option2", 2, {120, 1080, 4335, 495}, QStringLiteral("以下のフォルダを使用"));
        // Label1 and Text1 share one place; which one shows depends on the chosen option.
        row("Label1", 2, {360, 1560, 3975, 375}, QString());
        row("Text1", 2, {360, 1560, 3975, 270}, QString());
        row("Command3", 2, {360, 1920, 855, 375}, QStringLiteral("参照"));
        row("Command1", -1, {4680, 240, 855, 495}, QStringLiteral("OK"));
        row("Command2", -1, {4680, 840, 855, 495}, QStringLiteral("キャンセル"));
    }

    void controlsAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(int, tab);
        QFETCH(QRect, twips);
        QFETCH(QString, caption);
        show();
        // Brings the control's page forward, so the control is measured as the user would see it.
        if (tab >= 0)
            clickTab(tab);
        auto *w = m_dialog->findChild<QWidget *>(name);
        QVERIFY(w);
        // Command1 and Command2 have tab -1, so they are measured from the dialog itself.
        QWidget *container = tab >= 0 ? static_cast<QWidget *>(tabs()) : m_dialog.data();
        const QRect expected =
            widgets::twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
        // mapTo gives the control's top-left corner in container coordinates. That corner and the
        // control's size are compared with the converted twips rectangle, for example 240, 840 for
        // Check5.
        QCOMPARE(QRect(w->mapTo(container, QPoint(0, 0)), w->size()), expected);
        if (tab >= 0)
            QCOMPARE(tabs()->widget(tab)->isAncestorOf(w), true);
        // Rows with an empty caption skip the text check, because Option1 and Label1 get their
        // text at run time.
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && !caption.isEmpty())
            QCOMPARE(b->text(), caption);
        if (auto *check = qobject_cast<QCheckBox *>(w)) {
            QCOMPARE(check->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
            QCOMPARE(check->font().pointSizeF(), 9.75);
            QVERIFY(check->font().bold());
        }
    }

    void optionOneCaption_data()
    {
        QTest::addColumn<QByteArray>("windir");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("toolTip"); // the whole folder, when it does not fit
        // The caption is windir, then one separator, then the fixed suffix.
        QTest::newRow("windir set") << QByteArrayLiteral("/mnt/c/WINDOWS")
                                    << QStringLiteral("/mnt/c/WINDOWS/ﾃﾞｽｸﾄｯﾌﾟを使用") << QString();
        // A trailing separator is not doubled: "/win/" stays "/win/".
        QTest::newRow("windir with separator")
            << QByteArrayLiteral("/win/") << QStringLiteral("/win/ﾃﾞｽｸﾄｯﾌﾟを使用") << QString();
        // The ampersand is doubled, so the caption shows it as a character instead of marking an
        // access key.
        QTest::newRow("an ampersand is no access key")
            << QByteArrayLiteral("/A&B") << QStringLiteral("/A&&B/ﾃﾞｽｸﾄｯﾌﾟを使用") << QString();
        const QString deep = QStringLiteral("/home/someone/projects/二〇二六年/shared folders/"
                                            "client documents/archive/WINDOWS");
        // The caption keeps the full path, and the tooltip repeats the path without the closing
        // words of the caption, so the whole folder can still be read.
        QTest::newRow("a folder too long for the option")
            << deep.toUtf8() << deep + QStringLiteral("/ﾃﾞｽｸﾄｯﾌﾟを使用")
            << deep + QStringLiteral("/ﾃﾞｽｸﾄｯﾌﾟ");
        // With no windir, the QStandardPaths desktop location is used, and the suffix is joined
        // straight on with no separator.
        QTest::newRow("windir not set")
            << QByteArray()
            << QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) +
                   QStringLiteral("を使用")
            << QString();
    }

    void optionOneCaption()
    {
        QFETCH(QByteArray, windir);
        QFETCH(QString, caption);
        // A null value leaves windir unset, as init left it; the variable is set before show
        // builds the caption.
        if (!windir.isNull())
            qputenv("windir", windir);
        QFETCH(QString, toolTip);
        show();
        QCOMPARE(option(1)->text(), caption);
        QCOMPARE(option(1)->toolTip(), toolTip);
    }

    void noStoredSettings()
    {
        show();
        // With a default record, the four visible boxes start unchecked.
        for (const char *name : {"Check1", "Check5", "Check6", "Check7"}) {
            QCOMPARE(box(name)->checkState(), Qt::Unchecked);
            QVERIFY(!box(name)->isHidden());
        }
        // The hidden boxes stand at partially checked while their member is false, and they are
        // disabled as well.
        for (const char *name : {"Check3", "Check4"}) {
            QCOMPARE(box(name)->checkState(), Qt::PartiallyChecked);
            QVERIFY(!box(name)->isEnabled());
            QVERIFY(box(name)->isHidden());
        }
        QVERIFY(option(1)->isChecked());
        QVERIFY(!option(2)->isChecked());
        QCOMPARE(label1()->text(), QString());
        QVERIFY(!label1()->isHidden());
        QVERIFY(text1()->isHidden());
        QVERIFY(button("Command3")->isHidden());
    }

    void storedOptionComesBack_data()
    {
        QTest::addColumn<int>("stored");
        QTest::newRow("option 1") << 1;
        QTest::newRow("option 2") << 2;
    }

    void storedOptionComesBack()
    {
        QFETCH(int, stored);
        // Exactly one of the two flags is set, the same shape the dialog stores.
        m_record.desktopIsSystemFolder = stored == 1;
        m_record.desktopIsCustomFolder = stored == 2;
        m_record.customDesktopFolder = QStringLiteral("/srv/デスク トップ");
        m_record.singleClickOpensDirectory = true;
        show();
        QCOMPARE(box("Check5")->checkState(), Qt::Checked);
        QCOMPARE(box("Check6")->checkState(), Qt::Unchecked);
        QCOMPARE(option(stored)->isChecked(), true);
        // 3 - stored is the other option: 1 gives 2, and 2 gives 1.
        QCOMPARE(option(3 - stored)->isChecked(), false);
        QLabel *label = label1();
        QLineEdit *text = text1();
        // With option 1 the folder shows in the label. With option 2 it shows in the editable box,
        // and the browse button appears beside it.
        QCOMPARE(stored == 1 ? label->text() : text->text(), m_record.customDesktopFolder);
        QCOMPARE(label->isHidden(), stored == 2);
        QCOMPARE(text->isHidden(), stored == 1);
        QCOMPARE(button("Command3")->isHidden(), stored == 1);
    }

    // The path moves with the choice; OK with the first option stores that option alone.
    void pathFollowsTheChoice()
    {
        // The stored winpath is there to show that OK with option 1 leaves it untouched.
        writeIni("[option]\noption=2\nwinpath=/old\n");
        show();
        clickTab(2);
        click(option(2));
        QVERIFY(!text1()->isHidden());
        QTest::keyClicks(text1(), QStringLiteral("/typed"));
        click(option(1));
        // Switching to option 1 carries the typed text into the label, and switching back carries
        // it into the box, so nothing typed is lost between choices.
        QCOMPARE(label1()->text(), QStringLiteral("/typed"));
        QVERIFY(text1()->isHidden());
        QVERIFY(button("Command3")->isHidden());
        click(option(2));
        QCOMPARE(text1()->text(), QStringLiteral("/typed"));
        QVERIFY(label1()->isHidden());
        QVERIFY(!button("Command3")->isHidden());
        click(option(1));
        click(button("Command1"));
        QTRY_VERIFY(!m_dialog);
        QVERIFY(m_record.desktopIsSystemFolder);
        QVERIFY(!m_record.desktopIsCustomFolder);
        // The record drops the folder under option 1, yet the ini keeps "/old", because only the
        // option key is written.
        QCOMPARE(m_record.customDesktopFolder, QString());
        QCOMPARE(stored("option", "option"), QStringLiteral("1"));
        QCOMPARE(stored("option", "winpath"), QStringLiteral("/old"));
    }

    // A screen reader names the folder box with the option above it, its caption; the tab
    // shows no more than before.
    void folderBoxTiedToItsCaption()
    {
        show();
        clickTab(2);
        click(option(2));
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(text1());
        QVERIFY(box);
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("使用するフォルダ"));
        // Exactly one Label relation names the box: the second option.
        const auto labels = box->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name),
                 QStringLiteral("以下のフォルダを使用"));
        QStringList shown;
        // Label1 is hidden under option 2, so no label on the page may be visible.
        for (QLabel *label : tabs()->widget(2)->findChildren<QLabel *>()) {
            if (label->isVisible())
                shown.append(label->objectName());
        }
        QCOMPARE(shown, QStringList());
    }

    void browseFillsTheBox()
    {
        m_record.desktopIsCustomFolder = true;
        m_record.customDesktopFolder = QStringLiteral("/before");
        show();
        clickTab(2);
        // One folder is queued, so the first browse returns it; the second browse finds none
        // queued and acts as a cancel, emptying the box.
        widgets::TestSeam::queueFolder(QStringLiteral("/home/u/chosen"));
        click(button("Command3"));
        QCOMPARE(text1()->text(), QStringLiteral("/home/u/chosen"));
        // Cancelled: nothing comes back, and the box is emptied.
        click(button("Command3"));
        QCOMPARE(text1()->text(), QString());
        // The two requests are equal: the dialog as parent, the same prompt and an empty string,
        // even though the box held a path.
        const widgets::FolderRequest request{m_dialog, QStringLiteral("フォルダを選択してください"),
                                             QString()};
        QCOMPARE(widgets::TestSeam::folderRequests(),
                 (QList<widgets::FolderRequest>{request, request}));
    }

    // The real folder browser, opened from the dialog, blocks the dialog but not its owner:
    // a shortcut of the owner still acts, a click on the dialog's キャンセル does not.
    void browserBlocksTheDialogOnly()
    {
        // Recording is stopped so the real QFileDialog opens; cleanup stops it again without harm.
        widgets::TestSeam::stopRecording();
        auto *selectAll = new QAction(m_owner.get());
        selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
        m_owner->addAction(selectAll);
        QSignalSpy shortcut(selectAll, &QAction::triggered);
        m_record.desktopIsCustomFolder = true;
        SettingsDialog *d = show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        clickTab(2);

        Qt::WindowModality modality = Qt::NonModal;
        bool cancelAnswered = false;
        bool ownerActive = false;
        // The click on Command3 does not return while the browser runs its own event loop. The
        // checks therefore run from this timer, which polls every 10 ms until the browser shows.
        auto *timer = new QTimer(this);
        timer->setInterval(10);
        // The locals captured by reference stay alive, because the lambda runs only inside that
        // nested loop, before click returns.
        connect(timer, &QTimer::timeout, this, [&, timer] {
            auto *browser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!browser || !browser->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            modality = browser->windowModality();
            QPushButton *cancel = button("Command2");
            // The click goes to the dialog's window at the Cancel button's centre, so a window
            // blocked by the browser drops it.
            QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {},
                              cancel->mapTo(d, cancel->rect().center()));
            cancelAnswered = !m_dialog || !m_dialog->isVisible();
            m_owner->activateWindow();
            ownerActive = QTest::qWaitForWindowActive(m_owner.get(), 1000);
            // Ctrl+A sent to the owner must still trigger the owner's action while the browser is
            // open.
            QTest::keyClick(m_owner->windowHandle(), Qt::Key_A, Qt::ControlModifier);
            // Rejecting the browser ends its loop and lets click return to the checks below.
            browser->reject();
        });
        timer->start();
        click(button("Command3"));
        QCOMPARE(modality, Qt::WindowModal);
        QVERIFY(!cancelAnswered);
        QVERIFY(ownerActive);
        QVERIFY(m_dialog && m_dialog->isVisible());
        QCOMPARE(shortcut.count(), 1);
        // The rejected browse empties the box, as the cancel case in browseFillsTheBox does.
        QCOMPARE(text1()->text(), QString());
    }

    void okStoresEverything()
    {
        // Check3 is hidden, so setting this member is the only way to give it a stored 1.
        m_record.deleteFoldersWithContents = true;
        show();
        click(box("Check5"));
        click(box("Check7"));
        clickTab(1);
        click(box("Check1"));
        clickTab(2);
        click(option(2));
        QTest::keyClicks(text1(), QStringLiteral("/data/desk"));
        click(button("Command1"));

        QTRY_VERIFY(!m_dialog);
        QVERIFY(m_record.deleteWithoutConfirmation && m_record.deleteFoldersWithContents &&
                !m_record.moveToTrash && m_record.singleClickOpensDirectory &&
                !m_record.rememberWindowPosition && m_record.skipSplash);
        QVERIFY(!m_record.desktopIsSystemFolder && m_record.desktopIsCustomFolder);
        QCOMPARE(m_record.customDesktopFolder, QStringLiteral("/data/desk"));
        const QStringList keys{stored("check", "check1"),  stored("check", "check3"),
                               stored("check", "check4"),  stored("check", "check5"),
                               stored("check", "check6"),  stored("check", "check7"),
                               stored("option", "option"), stored("option", "winpath")};
        // In key order: Check1 clicked gives 1, Check3 keeps 1, Check4 gives 0, Check5 gives 1,
        // Check6 untouched gives 0, Check7 gives 1, then option 2 and the typed path.
        QCOMPARE(keys.join(QLatin1Char('|')), QStringLiteral("1|1|0|1|0|1|2|/data/desk"));
    }

    // A hidden box keeps a stored "1" and writes "0" otherwise.
    void dormantBoxesCarryTheirValues_data()
    {
        QTest::addColumn<bool>("check3");
        QTest::addColumn<bool>("check4");
        QTest::newRow("3 stored") << true << false;
        QTest::newRow("4 stored") << false << true;
    }

    void dormantBoxesCarryTheirValues()
    {
        QFETCH(bool, check3);
        QFETCH(bool, check4);
        m_record.deleteFoldersWithContents = check3;
        m_record.moveToTrash = check4;
        show();
        // A false member shows as partially checked instead of unchecked, yet it is still written
        // as "0".
        QCOMPARE(box("Check3")->checkState(), check3 ? Qt::Checked : Qt::PartiallyChecked);
        QCOMPARE(box("Check4")->checkState(), check4 ? Qt::Checked : Qt::PartiallyChecked);
        // No wait follows OK: the record and the ini are checked straight away, so OK has written
        // both by the time the click returns.
        click(button("Command1"));
        QCOMPARE(m_record.deleteFoldersWithContents, check3);
        QCOMPARE(m_record.moveToTrash, check4);
        QCOMPARE(stored("check", "check3"), check3 ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(stored("check", "check4"), check4 ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // A full disk: the old file stays byte for byte and the user is told once.
    void okOnFullDiskReportsAndKeepsTheFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // FullDisk tries to back the directory with a filesystem that fill() can exhaust; when it
        // cannot, the test is skipped and the reason reported.
        testsupport::FullDisk full(dir.path());
        if (!full.mounted())
            QSKIP(qPrintable(full.whyNot()));
        settings::IniFileTest::setExecutable(dir.path(), QStringLiteral("torvi"));
        // The guard puts the settings file back in m_tmp and clears the recorded messages even
        // when a check below returns early.
        const auto restore = qScopeGuard([this] {
            widgets::TestSeam::stopRecording();
            widgets::TestSeam::clear();
            settings::IniFileTest::setExecutable(m_tmp.path(), QStringLiteral("torvi"));
        });
        const QString ini = dir.path() + QStringLiteral("/torvi.ini");
        const QByteArray before("[check]\ncheck1=1\n\n[option]\noption=1\nwinpath=/srv\n");
        testsupport::putFile(ini, before);
        // The disk is filled only after the old file is in place, so only the save can fail.
        full.fill();
        widgets::TestSeam::startRecording();

        show();
        click(box("Check5"));
        click(button("Command1"));
        QTRY_VERIFY(!m_dialog);
        QVERIFY(m_record.singleClickOpensDirectory); // kept for this run
        QCOMPARE(testsupport::fileBytes(ini), before);
        // Only the filler and the settings file remain, so the failed save leaves no partial or
        // extra file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("filler"), QStringLiteral("torvi.ini")}));
        // The message holds the file path, a fixed text, and the system's text for ENOSPC decoded
        // from the local encoding.
        const widgets::ShownMessage expected{
            ini + QStringLiteral("\n設定を保存できませんでした：") +
                QString::fromLocal8Bit(std::strerror(ENOSPC)),
            widgets::MbIconExclamation, QStringLiteral("設定保存エラー")};
        QCOMPARE(widgets::TestSeam::shown(), QList<widgets::ShownMessage>{expected});
    }

    // A typed character that the name codec turns into NUL would cut the path short.
    void okRefusesAPathWithNull()
    {
        widgets::TestSeam::startRecording();
        const auto stop = qScopeGuard([] {
            widgets::TestSeam::stopRecording();
            widgets::TestSeam::clear();
        });
        show();
        clickTab(2);
        click(option(2));
        const QString typed = QString::fromUcs4(U"/data/\U0010FE80desk");
        testsupport::type(text1(), typed);
        click(button("Command1"));

        // The refusal shows the path with the NUL written as the escape \x00.
        const widgets::ShownMessage refusal{QStringLiteral("「/data/\\x00desk」は名前に使えません"),
                                            widgets::MbIconExclamation,
                                            QStringLiteral("名前エラー")};
        QCOMPARE(widgets::TestSeam::shown(), QList<widgets::ShownMessage>{refusal});
        // The dialog stays open with the text as typed, the record is unchanged and no ini file is
        // written.
        QVERIFY(m_dialog && m_dialog->isVisible());
        QCOMPARE(text1()->text(), typed);
        QVERIFY(!m_record.desktopIsCustomFolder);
        QVERIFY(!QFileInfo::exists(iniPath()));
    }

    void okWithEmptyPath()
    {
        show();
        clickTab(2);
        click(option(2));
        click(button("Command1"));
        QVERIFY(m_record.desktopIsCustomFolder);
        // An empty path is still written: winpath reads back as empty, not as the "<absent>"
        // default.
        QCOMPARE(stored("option", "option"), QStringLiteral("2"));
        QCOMPARE(stored("option", "winpath"), QString());
    }

    void closingDropsEverything_data()
    {
        QTest::addColumn<bool>("byCancel");
        QTest::newRow("キャンセル") << true;
        QTest::newRow("close button") << false;
    }

    void closingDropsEverything()
    {
        QFETCH(bool, byCancel);
        show();
        click(box("Check6"));
        clickTab(2);
        click(option(2));
        QTest::keyClicks(text1(), QStringLiteral("/x"));
        // Kept in its own QPointer so the old dialog can still be watched after m_dialog moves on
        // to a new one.
        const QPointer<SettingsDialog> closed = m_dialog;
        if (byCancel)
            click(button("Command2"));
        else
            QVERIFY(m_dialog->close());
        // Both ways hide the dialog without touching the record or writing the file.
        QVERIFY(!closed->isVisible());
        QVERIFY(!m_record.rememberWindowPosition && !m_record.desktopIsSystemFolder &&
                !m_record.desktopIsCustomFolder);
        QVERIFY(!QFile::exists(iniPath()));
        // The next opening, even before the closed one is deleted, starts afresh on the
        // first tab.
        show();
        QVERIFY(m_dialog != closed);
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(box("Check6")->checkState(), Qt::Unchecked);
        QVERIFY(option(1)->isChecked());
        QCOMPARE(label1()->text(), QString());
        // The closed dialog is deleted in the end, which its QPointer shows by turning null.
        QTRY_VERIFY(!closed);
    }

    // Choosing the command again re-checks what the record has checked, over the user's
    // unsaved changes, and leaves the other boxes as the user set them.
    void showingAgainWhileOpen()
    {
        m_record.deleteWithoutConfirmation = true;
        m_record.desktopIsCustomFolder = true;
        m_record.customDesktopFolder = QStringLiteral("/rec");
        SettingsDialog *first = show();
        click(box("Check5"));
        clickTab(1);
        click(box("Check1"));
        QCOMPARE(box("Check1")->checkState(), Qt::Unchecked);
        clickTab(2);
        text1()->clear();
        QTest::keyClicks(text1(), QStringLiteral("/mine"));
        click(option(1));

        // The same dialog comes back, still on the tab where the user left it.
        QCOMPARE(show(), first);
        QCOMPARE(tabs()->currentIndex(), 2);
        QCOMPARE(box("Check1")->checkState(), Qt::Checked);
        // Check5 is false in the record, so the user's check survives the re-showing.
        QCOMPARE(box("Check5")->checkState(), Qt::Checked);
        QVERIFY(option(2)->isChecked());
        // The record's option and folder come back over the user's choice of option 1 and the
        // typed "/mine".
        QCOMPARE(text1()->text(), QStringLiteral("/rec"));
        QVERIFY(!text1()->isHidden());
        // No second dialog is created under the owner.
        QCOMPARE(m_owner->findChildren<SettingsDialog *>().size(), 1);
    }

    // Each box shows its own member of the record and OK writes it under its own key; a
    // visible box the user checks reaches its member and key alone.
    void eachBoxCarriesItsSetting_data()
    {
        QTest::addColumn<int>("index"); // place in boxTable()
        // One row for each table entry, named after its box.
        for (int i = 0; i < int(boxTable().size()); ++i)
            QTest::newRow(boxTable()[i].name) << i;
    }

    void eachBoxCarriesItsSetting()
    {
        QFETCH(int, index);
        const BoxRow &row = boxTable()[index];
        // Checks all boxes at once: only the row under test is true in the record and "1" in the
        // file, and every other row is false and "0".
        const auto expectStored = [this, index] {
            for (int i = 0; i < int(boxTable().size()); ++i) {
                QCOMPARE(m_record.*boxTable()[i].member, i == index);
                QCOMPARE(stored("check", boxTable()[i].key),
                         i == index ? QStringLiteral("1") : QStringLiteral("0"));
            }
        };
        m_record.*row.member = true;
        show();
        for (int i = 0; i < int(boxTable().size()); ++i) {
            const BoxRow &other = boxTable()[i];
            // The other boxes show unchecked on a visible tab and partially checked when hidden.
            QCOMPARE(box(other.name)->checkState(),
                     i == index ? Qt::Checked
                                : (other.tab < 0 ? Qt::PartiallyChecked : Qt::Unchecked));
        }
        click(button("Command1"));
        QTRY_VERIFY(!m_dialog);
        expectStored();
        // A QCOMPARE inside the lambda leaves only the lambda, so a failure is looked up here
        // before going on.
        if (QTest::currentTestFailed() || row.tab < 0)
            return; // hidden: the user cannot check it
        // Starts over from a default record and no file, so only the user's click can set the
        // member.
        m_record = SettingsRecord();
        QFile::remove(iniPath());
        show();
        clickTab(row.tab);
        click(box(row.name));
        click(button("Command1"));
        QTRY_VERIFY(!m_dialog);
        expectStored();
    }

    void enterAndEscapePressNothing()
    {
        show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
        // Each button gets focus in turn and receives Return, Enter and Escape.
        for (QWidget *target : {static_cast<QWidget *>(button("Command1")),
                                static_cast<QWidget *>(button("Command2"))}) {
            target->setFocus();
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
                QTest::keyClick(target, key);
        }
        // The dialog is still open and nothing is written, so none of these keys acts as OK or
        // Cancel.
        QVERIFY(m_dialog);
        QVERIFY(m_dialog->isVisible());
        QVERIFY(!QFile::exists(iniPath()));
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
