#pragma once

#include "core/settings/settingsrecord.h"
#include "core/settings/settingsstore.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace settings {

// The settings dialog Form2: three tabs of the record's settings, OK and キャンセル. It
// changes nothing while open; OK stores every value through SaveSettings and closes,
// キャンセル and the close button close without storing. A window of its own, not modal,
// deleted when closed; its owner deletes it but it is not stacked on the owner, so its
// folder browser blocks this dialog alone. Enter and Escape press no button. Controls carry their
// own names as object names (SSTab1, Check1, Check3..skipSplash, Option1, Option2, Label1, Text1,
// Command1..Command3).
class SettingsDialog : public QWidget
{
    Q_OBJECT

public:
    // record must outlive the dialog; owner (may be null) owns it as a child window.
    SettingsDialog(SettingsRecord &record, QWidget *owner);

    // Checks every box that the record has checked, leaving the others as they are, then
    // selects the record's option, if any, and puts its path into Label1 or Text1.
    void copyRecordIn();
    // What OK hands to SaveSettings: a grey box counts as unchecked.
    DialogValues values() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void onOption1Toggled(bool selected);
    void onOption2Toggled(bool selected);
    void onBrowse();
    void onOk();

    SettingsRecord &m_record;
    QTabWidget *m_tabs = nullptr;
    QCheckBox *m_check1 = nullptr;
    QCheckBox *m_check3 = nullptr;
    QCheckBox *m_check4 = nullptr;
    QCheckBox *m_check5 = nullptr;
    QCheckBox *m_check6 = nullptr;
    QCheckBox *m_check7 = nullptr;
    QRadioButton *m_option1 = nullptr;
    QRadioButton *m_option2 = nullptr;
    QLabel *m_label1 = nullptr;
    QLineEdit *m_text1 = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_command3 = nullptr;
};

// The settings command: shows the one settings dialog, making it when none is open and
// bringing it to the front otherwise, then copies record into it (copyRecordIn).
SettingsDialog *showSettingsDialog(SettingsRecord &record, QWidget *owner);

} // namespace settings
