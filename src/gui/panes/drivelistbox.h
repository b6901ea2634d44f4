#pragma once

#include <QComboBox>

namespace panes {

// The drive list: a combo box of drive texts ("/ [vda]"). Drive is the current drive
// text; setting it to a drive text or to any absolute path selects that drive and
// raises change() at once when the drive differs from the one shown.
class DriveListBox : public QComboBox
{
    Q_OBJECT

public:
    explicit DriveListBox(QWidget *parent = nullptr);

    QString drive() const;
    // Returns false, changing nothing, when the text names no drive.
    bool setDrive(const QString &textOrPath);
    // Reads the mounted drives again, keeping the current one.
    void refreshDrives();

    void showPopup() override;

    void setBackColor(const QColor &color);

Q_SIGNALS:
    void change();
    void gotFocus();
    void keyDown(int &keyCode, Qt::KeyboardModifiers shift);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onActivated(int index);

    QString m_shown; // the drive text last shown, to tell a real change
};

} // namespace panes
