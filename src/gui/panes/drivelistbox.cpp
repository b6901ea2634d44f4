/*
 * A combo box of drive texts that keeps the drive it shows in m_shown, apart from its rows, so
 * refilling the rows never loses it. refreshDrives rebuilds the rows from platform::drives() and
 * adds m_shown back when its drive is gone. setDrive and a user's pick raise change() only when
 * the text differs; showDrive moves silently. followMounts holds back a refill while the popup is
 * open, and hidePopup performs it afterwards.
 */
#include "gui/panes/drivelistbox.h"

#include "core/platform/drives.h"
#include "gui/panes/keys.h"
#include "gui/panes/listcontrol.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>

namespace panes {

DriveListBox::DriveListBox(QWidget *parent, const QString &start) : QComboBox(parent)
{
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    refreshDrives();
    const auto drive = platform::driveOfPath(start.isEmpty() ? currentWorkingDirectory() : start);
    if (drive) {
        // If the start drive has no row, findText gives -1 and no row is current, though m_shown
        // is still set.
        setCurrentIndex(findText(drive->text()));
        m_shown = drive->text();
    }
    connect(this, &QComboBox::activated, this, &DriveListBox::onActivated);
}

QString DriveListBox::drive() const
{
    return m_shown;
}

bool DriveListBox::setDrive(const QString &textOrPath)
{
    // A drive text is tried first, then the drive holding the path.
    std::optional<platform::Drive> drive = platform::driveByText(textOrPath);
    if (!drive)
        drive = platform::driveOfPath(textOrPath);
    if (!drive)
        return false;
    const QString text = drive->text();
    setCurrentIndex(rowOf(text));
    if (text == m_shown)
        return true;
    m_shown = text;
    Q_EMIT change();
    return true;
}

bool DriveListBox::showDrive(const platform::Drive &drive)
{
    const QString text = drive.text();
    // Returns whether the shown drive changed; nothing is raised either way.
    if (text == m_shown)
        return false;
    setCurrentIndex(rowOf(text));
    m_shown = text;
    return true;
}

int DriveListBox::rowOf(const QString &text)
{
    int index = findText(text);
    if (index < 0) {
        // The drive may have been mounted since the last refill; if it still has no row, one is
        // added for it.
        refreshDrives();
        index = findText(text);
        if (index < 0) {
            addItem(text);
            index = count() - 1;
        }
    }
    return index;
}

void DriveListBox::refreshDrives()
{
    // Keeps the combo's own signals quiet while the rows are cleared and rebuilt.
    const QSignalBlocker blocker(this);
    clear();
    for (const platform::Drive &d : platform::drives())
        addItem(d.text());
    if (!m_shown.isEmpty()) {
        int index = findText(m_shown);
        if (index < 0) {
            // A drive that went away stays shown until the user picks another.
            addItem(m_shown);
            index = count() - 1;
        }
        setCurrentIndex(index);
    }
}

void DriveListBox::showPopup()
{
    // Each opening gets a fresh list, so a pending refill is no longer needed.
    m_refreshOnClose = false;
    refreshDrives();
    QComboBox::showPopup();
}

void DriveListBox::followMounts()
{
    // A visible view means the popup is open; refilling would move rows under the user.
    if (view()->isVisible())
        m_refreshOnClose = true;
    else
        refreshDrives();
}

void DriveListBox::hidePopup()
{
    QComboBox::hidePopup();
    if (!m_refreshOnClose)
        return;
    m_refreshOnClose = false;
    // After the pick the closing list may still report: its rows stay until then.
    QTimer::singleShot(0, this, [this] {
        // The popup may have been opened again before the timer ran.
        if (!view()->isVisible())
            refreshDrives();
    });
}

void DriveListBox::setBackColor(const QColor &color)
{
    setControlBackColor(this, color);
}

void DriveListBox::onActivated(int index)
{
    const QString text = itemText(index);
    // Picking the drive already shown raises nothing.
    if (text == m_shown)
        return;
    m_shown = text;
    Q_EMIT change();
}

void DriveListBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    Q_EMIT gotFocus();
}

void DriveListBox::keyPressEvent(QKeyEvent *event)
{
    if (raiseKeyDown(
            event, [this](int &code, Qt::KeyboardModifiers shift) { Q_EMIT keyDown(code, shift); }))
        return;
    QComboBox::keyPressEvent(event);
}

void DriveListBox::paintEvent(QPaintEvent *)
{
    // The style shades a combo box's face like a button; the directory and file lists are
    // flat in their back colour, and so is this one. Frame and arrow stay the style's.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // Inset by one pixel so the frame drawn above stays; the arrow and label are then drawn over
    // the fill.
    painter.fillRect(rect().adjusted(1, 1, -1, -1), palette().color(QPalette::Button));
    QStyleOption arrow(option);
    arrow.rect =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace panes
