#include "gui/settings/settingsdialog.h"

#include "core/platform/fsops.h"
#include "core/settings/desktopfolder.h"
#include "gui/settings/savefailure.h"
#include "gui/widgets/accessibility.h"
#include "gui/widgets/folderbrowser.h"
#include "gui/widgets/look.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/windowplace.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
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

QCheckBox *checkBox(const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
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

QPointer<SettingsDialog> &openDialog()
{
    static QPointer<SettingsDialog> dialog;
    return dialog;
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
    auto *general = new TabPage(m_tabs);
    auto *deleting = new TabPage(m_tabs);
    auto *desktop = new TabPage(m_tabs);
    m_tabs->addTab(general, QStringLiteral("通常設定"));
    m_tabs->addTab(deleting, QStringLiteral("削除設定"));
    m_tabs->addTab(desktop, QStringLiteral("ﾃﾞｽｸﾄｯﾌﾟの変更"));

    m_check5 = checkBox("Check5", QStringLiteral("フォルダ選択をシングルクリックで行う"));
    general->place(m_check5, 240, 840, 3975, 255);
    m_check6 = checkBox("Check6", QStringLiteral("終了時に現在のフォームの位置を保存する"));
    general->place(m_check6, 240, 1320, 4215, 375);
    m_check7 = checkBox("Check7", QStringLiteral("起動時タイトルを表示させない"));
    general->place(m_check7, 240, 1800, 4095, 495);

    m_check1 = checkBox("Check1", QStringLiteral("削除時確認メッセージを表示させない"));
    deleting->place(m_check1, 240, 840, 4215, 255);
    // The dormant settings: never seen, never changed, but carried through OK.
    m_check3 = checkBox(
        "Check3", QStringLiteral("フォルダの中にファイルがあってもフォルダごと削除する（開発中）"));
    deleting->place(m_check3, 240, 1320, 4095, 495);
    m_check4 = checkBox("Check4", QStringLiteral("ファイルをごみ箱に捨てる（開発中）"));
    deleting->place(m_check4, 240, 2040, 4215, 255);
    for (QCheckBox *dormant : {m_check3, m_check4}) {
        dormant->setTristate(true);
        dormant->setCheckState(Qt::PartiallyChecked);
        dormant->setEnabled(false);
        dormant->hide();
    }

    m_option1 = new QRadioButton;
    m_option1->setObjectName(QStringLiteral("Option1"));
    desktop->place(m_option1, 120, 480, 4215, 495);
    m_option2 = new QRadioButton(QStringLiteral("以下のフォルダを使用"));
    m_option2->setObjectName(QStringLiteral("Option2"));
    desktop->place(m_option2, 120, 1080, 4335, 495);
    m_label1 = new QLabel;
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setTextFormat(Qt::PlainText);
    desktop->place(m_label1, 360, 1560, 3975, 375);
    m_text1 = new QLineEdit;
    m_text1->setObjectName(QStringLiteral("Text1"));
    desktop->place(m_text1, 360, 1560, 3975, 270);
    m_text1->setAccessibleName(QStringLiteral("使用するフォルダ"));
    m_text1->hide();
    m_command3 = button(nullptr, "Command3", QStringLiteral("参照"));
    desktop->place(m_command3, 360, 1920, 855, 375);

    m_command1 = button(this, "Command1", QStringLiteral("OK"));
    widgets::placeInTwips(m_command1, 4680, 240, 855, 495);
    m_command2 = button(this, "Command2", QStringLiteral("キャンセル"));
    widgets::placeInTwips(m_command2, 4680, 840, 855, 495);

    for (QWidget *captioned : std::initializer_list<QWidget *>{
             m_check5, m_check6, m_check7, m_check1, m_option2, m_command3, m_command1, m_command2})
        widgets::fitCaption(captioned);

    connect(m_option1, &QRadioButton::toggled, this, &SettingsDialog::onOption1Toggled);
    connect(m_option2, &QRadioButton::toggled, this, &SettingsDialog::onOption2Toggled);
    connect(m_command3, &QPushButton::clicked, this, &SettingsDialog::onBrowse);
    connect(m_command1, &QPushButton::clicked, this, &SettingsDialog::onOk);
    connect(m_command2, &QPushButton::clicked, this, &QWidget::close);

    // Load handling. A "&" in the folder is text, not an access key.
    QString caption = systemDesktopFolder() + QStringLiteral("を使用");
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    m_option1->setText(caption);
    if (!m_option1->isChecked() && !m_option2->isChecked())
        m_option1->setChecked(true);

    widgets::centreOnScreen(*this, owner ? owner->screen() : nullptr);
}

void SettingsDialog::copyRecordIn()
{
    const std::pair<bool, QCheckBox *> boxes[] = {{m_record.deleteWithoutConfirmation, m_check1},
                                                  {m_record.dormantCheck3, m_check3},
                                                  {m_record.dormantCheck4, m_check4},
                                                  {m_record.singleClickOpensDirectory, m_check5},
                                                  {m_record.rememberWindowPosition, m_check6},
                                                  {m_record.skipSplash, m_check7}};
    for (const auto &[checked, box] : boxes) {
        if (checked)
            box->setCheckState(Qt::Checked);
    }
    if (m_record.desktopIsSystemFolder) {
        m_option1->setChecked(true);
        m_label1->setText(m_record.customDesktopFolder);
    } else if (m_record.desktopIsCustomFolder) {
        m_option2->setChecked(true);
        m_text1->setText(m_record.customDesktopFolder);
    }
}

DialogValues SettingsDialog::values() const
{
    DialogValues v;
    v.deleteWithoutConfirmation = m_check1->checkState() == Qt::Checked;
    v.dormantCheck3 = m_check3->checkState() == Qt::Checked;
    v.dormantCheck4 = m_check4->checkState() == Qt::Checked;
    v.singleClickOpensDirectory = m_check5->checkState() == Qt::Checked;
    v.rememberWindowPosition = m_check6->checkState() == Qt::Checked;
    v.skipSplash = m_check7->checkState() == Qt::Checked;
    v.desktopIsSystemFolder = m_option1->isChecked();
    v.desktopIsCustomFolder = m_option2->isChecked();
    v.desktopFolderText = m_text1->text();
    return v;
}

// The path moves with the choice between the read-only label and the editable box.
void SettingsDialog::onOption1Toggled(bool selected)
{
    if (!selected)
        return;
    m_label1->setText(m_text1->text());
    m_text1->hide();
    m_label1->show();
    m_command3->hide();
}

void SettingsDialog::onOption2Toggled(bool selected)
{
    if (!selected)
        return;
    m_text1->setText(m_label1->text());
    m_text1->show();
    m_label1->hide();
    m_command3->show();
}

void SettingsDialog::onBrowse()
{
    // A cancelled choice empties the box too.
    m_text1->setText(
        widgets::browseForFolder(this, QStringLiteral("フォルダを選択してください"), QString()));
}

void SettingsDialog::onOk()
{
    // A character that the name codec turns into NUL would cut the path short on its way to
    // the system and the file; anything else is stored as typed.
    if (m_option2->isChecked() && !platform::isValidPath(m_text1->text())) {
        widgets::reportInvalidName(this, m_text1->text());
        return;
    }
    const WriteResult saved = saveSettings(m_record, values());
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

void SettingsDialog::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Gone for the settings command at once, though deleted only by the event loop.
    if (event->isAccepted() && openDialog() == this)
        openDialog() = nullptr;
}

SettingsDialog *showSettingsDialog(SettingsRecord &record, QWidget *owner)
{
    QPointer<SettingsDialog> &dialog = openDialog();
    if (!dialog) {
        dialog = new SettingsDialog(record, owner);
        dialog->copyRecordIn();
        dialog->show();
        return dialog;
    }
    dialog->copyRecordIn();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

} // namespace settings
