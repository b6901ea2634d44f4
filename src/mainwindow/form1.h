#pragma once

#include "fileops/workspace.h"
#include "panes/pane.h"
#include "settings/settingsrecord.h"

#include <QMainWindow>

class QComboBox;
class QLabel;
class QStatusBar;
class QToolButton;

namespace panes {
class DriveListBox;
class DirListBox;
class FileListBox;
} // namespace panes

namespace mainwindow {

// A solid line control of the window (the separator under the menu bar).
class LineControl : public QWidget
{
    Q_OBJECT

public:
    LineControl(const QColor &color, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

// The main window: two panes side by side, the middle buttons, the status bar.
// Controls carry the design's names as object names.
class Form1 : public QMainWindow, public fileops::Workspace
{
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    panes::Pane &pane(panes::PaneSide side) override;
    settings::SettingsRecord &record() override { return m_record; }
    bool UpdateDiskStatus(panes::PaneSide side) override;
    QWidget *ownerWindow() override { return this; }
    QStatusBar *statusBar1() const { return m_statusBar; }
    QLabel *statusPanel(int number) const; // 1 to 4

    // The hidden selected-file fields.
    QString txtfilename;
    QString txtfilename2;

    // Lays the controls out for the present size of the area below the menu bar.
    void layoutControls();

Q_SIGNALS:
    // Help menu entries; the application shell answers them.
    void helpContentsRequested();
    void aboutRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createControls();
    void setTabOrder();

    QWidget *m_client = nullptr;
    panes::Pane m_left;
    panes::Pane m_right;
    QToolButton *m_dcopy = nullptr;
    QToolButton *m_command4 = nullptr;
    QToolButton *m_command5 = nullptr;
    QToolButton *m_dcopy2 = nullptr;
    LineControl *m_line1 = nullptr;
    LineControl *m_line2 = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_panels[4] = {};
    settings::SettingsRecord m_record;
};

} // namespace mainwindow
