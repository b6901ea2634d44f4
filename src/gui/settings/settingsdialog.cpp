#include "gui/settings/settingsdialog.h"

#include "core/platform/fsops.h"
#include "core/settings/desktopfolder.h"
#include "core/settings/settingsstore.h"
#include "gui/settings/savefailure.h"
#include "gui/widgets/accessibility.h"
#include "gui/widgets/folderbrowser.h"
#include "gui/widgets/look.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/singleinstance.h"
#include "gui/widgets/windowplace.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QWindow>

#include <vector>

namespace settings {

namespace {

// A tab page whose controls are placed in the coordinates of the whole tab container, as
// the window's layout gives them, though the page itself starts below the tab row.
class TabPage : public QWidget
{
public:
    explicit TabPage(QTabWidget *container) : m_container(container) {}

    void place(QWidget *control, double left, double top, double width, double height)
    {
        control->setParent(this);
        m_places.push_back({control, widgets::twipsRect(left, top, width, height)});
        relayout();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        relayout();
    }
    void moveEvent(QMoveEvent *event) override
    {
        QWidget::moveEvent(event);
        relayout();
    }
    void showEvent(QShowEvent *event) override
    {
        relayout();
        QWidget::showEvent(event);
    }

private:
    void relayout()
    {
        const QPoint offset =
            m_container->isAncestorOf(this) ? mapTo(m_container, QPoint(0, 0)) : QPoint();
        for (const auto &[control, rect] : m_places)
            control->setGeometry(rect.translated(-offset));
    }

    struct Placed
    {
        QWidget *control = nullptr;
        QRect rect;
    };
    QTabWidget *m_container = nullptr;
    std::vector<Placed> m_places;
};

// The check boxes: object name, caption and the record's member, then their tab and place.
// Rows go in the record's order, in which the dialog fills and reads them; each tab's boxes
// are made in the order of its rows. A dormant box is never seen and never changed, but
// carries the record's value through OK.
struct CheckBoxRow
{
    const char *name = "";
    const char *caption = "";
    bool SettingsRecord::*member = nullptr;
    int tab = 0;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool dormant = false;
};

constexpr int GeneralTab = 0;
constexpr int DeletingTab = 1;
constexpr int DesktopTab = 2;

constexpr std::array<CheckBoxRow, 6> CheckBoxes{{
    {"Check1", "削除時確認メッセージを表示させない", &SettingsRecord::deleteWithoutConfirmation,
     DeletingTab, 240, 840, 4215, 255, false},
    {"Check3", "フォルダの中にファイルがあってもフォルダごと削除する（開発中）",
     &SettingsRecord::deleteFoldersWithContents, DeletingTab, 240, 1320, 4095, 495, true},
    {"Check4", "ファイルをごみ箱に捨てる（開発中）", &SettingsRecord::moveToTrash, DeletingTab, 240,
     2040, 4215, 255, true},
    {"Check5", "フォルダ選択をシングルクリックで行う", &SettingsRecord::singleClickOpensDirectory,
     GeneralTab, 240, 840, 3975, 255, false},
    {"Check6", "終了時に現在のフォームの位置を保存する", &SettingsRecord::rememberWindowPosition,
     GeneralTab, 240, 1320, 4215, 375, false},
    {"Check7", "起動時タイトルを表示させない", &SettingsRecord::skipSplash, GeneralTab, 240, 1800,
     4095, 495, false},
}};

// A box for every check setting, in the order the store reads and writes them.
constexpr bool followsCheckSettings()
{
    if (CheckBoxes.size() != CheckSettings.size())
        return false;
    for (size_t i = 0; i < CheckBoxes.size(); ++i) {
        if (CheckBoxes[i].member != CheckSettings[i].member)
            return false;
    }
    return true;
}
static_assert(followsCheckSettings());

QCheckBox *checkBox(const CheckBoxRow &row)
{
    auto *box = new QCheckBox(QString::fromUtf8(row.caption));
    box->setObjectName(QLatin1String(row.name));
    box->setFont(widgets::pGothicFont(9.75, true));
    return box;
}

// A button that Enter and Escape leave alone: only a click or Space presses it.
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

// A plain window with a dialog's frame, not a dialog: on X11 a dialog without a transient
// parent is made transient for the whole program, so its modal folder browser would hold
// the main window as well.
SettingsDialog::SettingsDialog(SettingsRecord &record, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_record(record)
{
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("設定"));
    widgets::setAccessibleWindowRole(this, QAccessible::Dialog);
    setFixedSize(widgets::twipsToPixels(5640), widgets::twipsToPixels(2955));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    widgets::placeInTwips(m_tabs, 0, 0, 4575, 2895);
    const std::array<TabPage *, 3> pages{new TabPage(m_tabs), new TabPage(m_tabs),
                                         new TabPage(m_tabs)};
    m_tabs->addTab(pages[GeneralTab], QStringLiteral("通常設定"));
    m_tabs->addTab(pages[DeletingTab], QStringLiteral("削除設定"));
    m_tabs->addTab(pages[DesktopTab], QStringLiteral("ﾃﾞｽｸﾄｯﾌﾟの変更"));

    std::vector<QWidget *> captioned;
    for (const int tab : {GeneralTab, DeletingTab}) {
        for (size_t i = 0; i < CheckBoxes.size(); ++i) {
            const CheckBoxRow &row = CheckBoxes[i];
            if (row.tab != tab)
                continue;
            QCheckBox *box = checkBox(row);
            pages[tab]->place(box, row.left, row.top, row.width, row.height);
            if (row.dormant) {
                box->setTristate(true);
                box->setCheckState(Qt::PartiallyChecked);
                box->setEnabled(false);
                box->hide();
            } else {
                captioned.push_back(box);
            }
            m_checkBoxes[i] = box;
        }
    }

    TabPage *desktop = pages[DesktopTab];
    m_systemFolderOption = new QRadioButton;
    m_systemFolderOption->setObjectName(QStringLiteral("Option1"));
    desktop->place(m_systemFolderOption, 120, 480, 4215, 495);
    m_customFolderOption = new QRadioButton(QStringLiteral("以下のフォルダを使用"));
    m_customFolderOption->setObjectName(QStringLiteral("Option2"));
    desktop->place(m_customFolderOption, 120, 1080, 4335, 495);
    m_folderLabel = new QLabel;
    m_folderLabel->setObjectName(QStringLiteral("Label1"));
    m_folderLabel->setTextFormat(Qt::PlainText);
    desktop->place(m_folderLabel, 360, 1560, 3975, 375);
    m_folderEdit = new QLineEdit;
    m_folderEdit->setObjectName(QStringLiteral("Text1"));
    desktop->place(m_folderEdit, 360, 1560, 3975, 270);
    m_folderEdit->setAccessibleName(QStringLiteral("使用するフォルダ"));
    m_folderEdit->hide();
    // Its caption is the option above it.
    widgets::tieToCaption(*m_folderEdit, m_customFolderOption->text());
    m_browseButton = button(nullptr, "Command3", QStringLiteral("参照"));
    desktop->place(m_browseButton, 360, 1920, 855, 375);

    m_okButton = button(this, "Command1", QStringLiteral("OK"));
    widgets::placeInTwips(m_okButton, 4680, 240, 855, 495);
    m_cancelButton = button(this, "Command2", QStringLiteral("キャンセル"));
    widgets::placeInTwips(m_cancelButton, 4680, 840, 855, 495);

    captioned.insert(captioned.end(),
                     {m_customFolderOption, m_browseButton, m_okButton, m_cancelButton});
    for (QWidget *widget : captioned)
        widgets::fitCaption(widget);

    connect(m_systemFolderOption, &QRadioButton::toggled, this,
            &SettingsDialog::onSystemFolderToggled);
    connect(m_customFolderOption, &QRadioButton::toggled, this,
            &SettingsDialog::onCustomFolderToggled);
    connect(m_browseButton, &QPushButton::clicked, this, &SettingsDialog::onBrowse);
    connect(m_okButton, &QPushButton::clicked, this, &SettingsDialog::onOk);
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::close);

    // Load handling. A "&" in the folder is text, not an access key.
    QString caption = systemDesktopFolder() + QStringLiteral("を使用");
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    m_systemFolderOption->setText(caption);
    // A folder too long for the option is cut off there: the whole of it in a tooltip.
    if (m_systemFolderOption->sizeHint().width() > m_systemFolderOption->width())
        m_systemFolderOption->setToolTip(systemDesktopFolder());
    if (!m_systemFolderOption->isChecked() && !m_customFolderOption->isChecked())
        m_systemFolderOption->setChecked(true);

    widgets::centreOnScreen(*this, owner ? owner->screen() : nullptr);
}

void SettingsDialog::copyRecordIn()
{
    for (size_t i = 0; i < CheckBoxes.size(); ++i) {
        if (m_record.*CheckBoxes[i].member)
            m_checkBoxes[i]->setCheckState(Qt::Checked);
    }
    if (m_record.desktopIsSystemFolder) {
        m_systemFolderOption->setChecked(true);
        m_folderLabel->setText(m_record.customDesktopFolder);
    } else if (m_record.desktopIsCustomFolder) {
        m_customFolderOption->setChecked(true);
        m_folderEdit->setText(m_record.customDesktopFolder);
    }
}

SettingsRecord SettingsDialog::chosenSettings() const
{
    SettingsRecord chosen;
    for (size_t i = 0; i < CheckBoxes.size(); ++i)
        chosen.*CheckBoxes[i].member = m_checkBoxes[i]->checkState() == Qt::Checked;
    chosen.desktopIsSystemFolder = m_systemFolderOption->isChecked();
    chosen.desktopIsCustomFolder = m_customFolderOption->isChecked();
    chosen.customDesktopFolder = m_folderEdit->text();
    return chosen;
}

// The path moves with the choice between the read-only label and the editable box.
void SettingsDialog::onSystemFolderToggled(bool selected)
{
    if (!selected)
        return;
    m_folderLabel->setText(m_folderEdit->text());
    m_folderEdit->hide();
    m_folderLabel->show();
    m_browseButton->hide();
}

void SettingsDialog::onCustomFolderToggled(bool selected)
{
    if (!selected)
        return;
    m_folderEdit->setText(m_folderLabel->text());
    m_folderEdit->show();
    m_folderLabel->hide();
    m_browseButton->show();
}

void SettingsDialog::onBrowse()
{
    // A cancelled choice empties the box too.
    m_folderEdit->setText(
        widgets::browseForFolder(this, QStringLiteral("フォルダを選択してください"), QString()));
}

void SettingsDialog::onOk()
{
    // A character that the name codec turns into NUL would cut the path short on its way to
    // the system and the file; anything else is stored as typed.
    if (m_customFolderOption->isChecked() && !platform::isValidPath(m_folderEdit->text())) {
        widgets::reportInvalidName(this, m_folderEdit->text());
        return;
    }
    const WriteResult saved = saveSettings(m_record, chosenSettings());
    close();
    // The record holds the new values either way; the user learns they will not outlast
    // this run.
    reportSaveFailure(parentWidget(), saved);
}

void SettingsDialog::showEvent(QShowEvent *event)
{
    // A window of its own beside the owner, not one stacked on it: the folder browser,
    // modal to this dialog, then leaves the owner usable, as a modal window blocks the
    // windows it stands on too.
    if (QWindow *window = windowHandle())
        window->setTransientParent(nullptr);
    QWidget::showEvent(event);
}

SettingsDialog *showSettingsDialog(SettingsRecord &record, QWidget *owner)
{
    return widgets::showSingleInstance<SettingsDialog>(
        owner, QStringLiteral("Form2"),
        [&record, owner] { return new SettingsDialog(record, owner); },
        [](SettingsDialog &dialog) { dialog.copyRecordIn(); });
}

} // namespace settings
