#pragma once

#include "core/platform/drives.h"

#include <QComboBox>

namespace panes {

// The drive list: a combo box of drive texts ("/ [vda]"). Drive is the current drive
// text; setting it to a drive text or to any absolute path selects that drive and
// raises change() at once when the drive differs from the one shown.
class DriveListBox : public QComboBox
{
    Q_OBJECT

public:
    // Starts on the drive of start, the working directory when empty.
    explicit DriveListBox(QWidget *parent = nullptr, const QString &start = QString());

    QString drive() const;
    // Returns false, changing nothing, when the text names no drive.
    bool setDrive(const QString &textOrPath);
    // Shows drive as the current one without raising change(): the list follows the folder
    // its pane shows. Returns whether the drive shown changed.
    bool showDrive(const platform::Drive &drive);
    // Reads the mounted drives again, keeping the current one.
    void refreshDrives();
    // The mounted volumes changed: reads them again now, or when the list closes if it is
    // dropped down, so that no row moves under the user's pointer.
    void followMounts();

    void showPopup() override;
    void hidePopup() override;

    void setBackColor(const QColor &color);

Q_SIGNALS:
    void change();
    void gotFocus();
    void keyDown(int &keyCode, Qt::KeyboardModifiers shift);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void onActivated(int index);
    // The row of a drive text, read into the list first when it is not there yet.
    int rowOf(const QString &text);

    QString m_shown; // the drive text last shown, to tell a real change
    bool m_refreshOnClose = false;
};

} // namespace panes
