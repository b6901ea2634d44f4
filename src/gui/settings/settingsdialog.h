#pragma once

#include "core/settings/settingsrecord.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace settings {

// The settings dialog Form2: three tabs of the record's settings, OK and キャンセル. It
// changes nothing while open; OK stores every value through saveSettings and closes,
// キャンセル and the close button close without storing. A window of its own, not modal,
// deleted when closed; its owner deletes it but it is not stacked on the owner, so its
// folder browser blocks this dialog alone. Enter and Escape press no button. Controls carry
// the design's names as object names (SSTab1, Check1, Check3 to Check7, Option1, Option2,
// Label1, Text1, Command1 to Command3).
class SettingsDialog : public QWidget
{
    Q_OBJECT

public:
    // record must outlive the dialog; owner (may be null) owns it as a child window.
    SettingsDialog(SettingsRecord &record, QWidget *owner);

    // Checks every box that the record has checked, leaving the others as they are, then
    // selects the record's option, if any, and puts its path into Label1 or Text1.
    void copyRecordIn();
    // What OK hands to saveSettings: a grey box counts as unchecked, and the folder is the
    // text of Text1.
    SettingsRecord chosenSettings() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onSystemFolderToggled(bool selected);
    void onCustomFolderToggled(bool selected);
    void onBrowse();
    void onOk();

    SettingsRecord &m_record;
    QTabWidget *m_tabs = nullptr;
    std::array<QCheckBox *, CheckSettings.size()> m_checkBoxes{}; // one a row of CheckBoxes
    QRadioButton *m_systemFolderOption = nullptr;
    QRadioButton *m_customFolderOption = nullptr;
    QLabel *m_folderLabel = nullptr;   // the path while the system folder is chosen
    QLineEdit *m_folderEdit = nullptr; // the path while the custom folder is chosen
    QPushButton *m_browseButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

// The settings command: shows the one settings dialog of owner, making it when none is open
// and bringing it to the front otherwise, and copies record into it (copyRecordIn) before it
// shows.
SettingsDialog *showSettingsDialog(SettingsRecord &record, QWidget *owner);

} // namespace settings
