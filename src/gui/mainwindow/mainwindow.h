#pragma once

#include "core/platform/drives.h"
#include "core/settings/settingsrecord.h"
#include "gui/fileops/workspace.h"
#include "gui/mainwindow/commandtable.h"
#include "gui/panes/pane.h"

#include <QHash>
#include <QKeySequence>
#include <QMainWindow>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QStatusBar;
class QToolButton;

namespace files {
class LengthTotal;
}

namespace platform {
class MountWatcher;
}

namespace panes {
class LiveListing;
class DriveListBox;
class DirListBox;
class FileListBox;
struct StartFolder;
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
class MainWindow : public QMainWindow, public fileops::Workspace
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // One side's controls.
    panes::Pane &pane(panes::PaneSide side);

    // The workspace of the file operations, on the pane controls.
    QString directory(panes::PaneSide side) override;
    platform::ListedNames selectedNames(panes::PaneSide side) override;
    QString selectedFile(panes::PaneSide side) override;
    void setSelectedFile(panes::PaneSide side, const QString &name) override;
    QString drive(panes::PaneSide side) override;
    void refreshFiles(panes::PaneSide side) override;
    void refreshDirectories(panes::PaneSide side) override;
    bool showDirectory(panes::PaneSide side, const QString &path) override;
    bool selectDrive(panes::PaneSide side, const QString &driveText) override;
    settings::SettingsRecord &record() override { return m_record; }
    bool updateDiskStatus(panes::PaneSide side) override;
    bool showDiskFigures(panes::PaneSide side,
                         const std::optional<platform::DiskSpace> &figures) override;
    QWidget *ownerWindow() override { return this; }
    void holdLiveRefresh() override;
    void releaseLiveRefresh() override;

    // What keeps a side's lists as the disk has them.
    panes::LiveListing *liveListing(panes::PaneSide side) const;

    // The window's own bar (object name StatusBar1), laid out below the panes; it hides
    // QMainWindow::statusBar(), which would make a second one.
    QStatusBar *statusBar() const { return m_statusBar; }
    QLabel *statusPanel(int number) const; // 1 to 4

    // Lays the controls out for the present size of the area below the menu bar.
    void layoutControls();

    // Gives control (one of the six list controls) the active colour, the others the
    // inactive one.
    void focusHighlight(QWidget *control);
    // Shows the total size of the files selected in side's file list. A sum that takes
    // longer than SizeTotalWaitMs comes later; the label is greyed until it does.
    void selectedSizeTotal(panes::PaneSide side);
    static constexpr int SizeTotalWaitMs = 50;
    // How long the window waits for its start folder before it shows "/" instead.
    static constexpr int StartWaitMs = 500;

    // The command table: every menu item, popup item and button of one operation runs
    // the same function. An action is reachable by its item name ("lcopy", "mokuji").
    QAction *command(const QString &name) const;
    QMenu *popupMenu(const QString &name) const; // mfile, mrfile, lcdi, rcdi
    // Ends the program at once, with no close handling.
    void endProgram();

Q_SIGNALS:
    // Help menu entries; the application shell answers them.
    void helpContentsRequested();
    void aboutRequested();
    // Raised as each command starts, with the name of its menu item or button handler.
    void commandStarted(const QString &operation);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls(const QString &start);
    void setTabOrder();
    void nameForAssistiveTools();
    void createCommands();
    // The commands beyond the designed table, appended after its items.
    void createExtraCommands();
    void connectPaneEvents(panes::PaneSide side);
    void load();

    // Handlers of the pane controls' events.
    void onDriveChange(panes::PaneSide side);
    void onDirChange(panes::PaneSide side);
    void onFilterChange(panes::PaneSide side);
    void onFilterClick(panes::PaneSide side);
    bool onFilterKeyDown(panes::PaneSide side, int keyCode); // true: consumed
    void onListKeyDown(QWidget *control, int &keyCode);
    void onListMouseDown(QWidget *control, Qt::MouseButton button, const QPoint &pos);
    void openHighlightedDirectory(panes::PaneSide side);
    void showSizeTotal(panes::PaneSide side, qint64 total);
    // The total of the side's selection again, after its files changed on the disk; the
    // selected-file field stays as it is.
    void recomputeSizeTotal(panes::PaneSide side);
    // Shows the total length of names, read off the window's thread, in the size caption.
    void requestSizeTotal(panes::PaneSide side, platform::ListedNames names);
    // The side's folder went away from outside: the pane goes to parent as a user would.
    void onFolderGone(panes::PaneSide side, const QString &parent);
    void reportOpenFailure(const QString &path, int error);
    // The start folder came after the window: the panes go there.
    void onStartFolderRead(const panes::StartFolder &start);

    // Appends a command's action to its menu (the menu bar when it names none).
    void addCommand(const CommandRow &row);
    // The menu or popup of that object name, made from its row when first asked for.
    QMenu *commandMenu(const char *name);
    // Runs what a command entry or button runs, on side.
    void runOperation(Operation operation, panes::PaneSide side);
    // Volumes (volumes.cpp): the drive lists follow what is mounted, and a pane whose volume
    // goes away goes to the nearest folder above its mount point.
    void watchVolumes();
    void onMountsChanged();
    // The unmount command of each pane, appended to its move menu.
    void createVolumeCommands();
    void unmountPaneDrive(panes::PaneSide side);
    void updateUnmountCommands();

    void focusJump(QWidget *target);
    void showSettingsDialog();

    QWidget *m_client = nullptr;
    panes::Pane m_left;
    panes::Pane m_right;
    // The hidden selected-file fields: the file last chosen in each file list.
    QString m_leftSelectedFile;  // txtfilename
    QString m_rightSelectedFile; // txtfilename2
    files::LengthTotal *m_leftTotal = nullptr;
    files::LengthTotal *m_rightTotal = nullptr;
    panes::LiveListing *m_leftLive = nullptr;
    panes::LiveListing *m_rightLive = nullptr;
    QToolButton *m_copyDirRight = nullptr;
    QToolButton *m_copyFilesRight = nullptr;
    QToolButton *m_copyFilesLeft = nullptr;
    QToolButton *m_copyDirLeft = nullptr;
    LineControl *m_line1 = nullptr;
    LineControl *m_line2 = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_panels[4] = {};
    settings::SettingsRecord m_record;
    QHash<QString, QAction *> m_commands;
    QHash<QString, QMenu *> m_popups;
    QHash<QString, QMenu *> m_menus;    // of the menu bar
    QList<QKeySequence> m_accelerators; // keys the window takes back from its controls
    platform::MountWatcher *m_mountWatcher = nullptr;
    QList<platform::Drive> m_volumes; // the drives when the mount table was last read
};

} // namespace mainwindow
