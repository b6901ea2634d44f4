#pragma once

#include "core/platform/drives.h"
#include "core/platform/fs.h"
#include "core/settings/settingsrecord.h"
#include "gui/panes/paneside.h"

#include <QStringList>

class QWidget;

namespace fileops {

// What an operation needs of the main window, in values: each side's directory, the
// names selected in its file list, its selected-file field and drive, the actions that
// bring its lists up to date or move it, the disk-usage panels, the settings record
// and a window to own questions. The main window implements it on its controls; tests
// give a fake that records the actions in order. Every call is for the window's thread: a
// run's worker never calls it, it is given values when the run starts and hands values
// back (see JobRunner).
class Workspace
{
public:
    virtual ~Workspace() = default;

    // The side's directory, as its directory list shows it.
    virtual QString directory(panes::PaneSide side) = 0;
    // The names selected in the side's file list, in list order, as its listing holds
    // them: a run over many files decodes them on its worker, not on the window's thread.
    virtual platform::ListedNames selectedNames(panes::PaneSide side) = 0;
    // The side's selected-file field: a bare name, or empty when no file is chosen.
    virtual QString selectedFile(panes::PaneSide side) = 0;
    virtual void setSelectedFile(panes::PaneSide side, const QString &name) = 0;
    // The text of the drive the side's drive list shows ("/ [root]").
    virtual QString drive(panes::PaneSide side) = 0;

    // Reads the side's file list, or its directory list, again from the disk.
    virtual void refreshFiles(panes::PaneSide side) = 0;
    virtual void refreshDirectories(panes::PaneSide side) = 0;
    // Moves the side to path (a directory, a drive text or a path followed by "/..");
    // the file list follows. False when it cannot be shown: the side stays where it is.
    virtual bool showDirectory(panes::PaneSide side, const QString &path) = 0;
    // Changes the side's drive as the user does; false, changing nothing, when the text
    // names no drive.
    virtual bool selectDrive(panes::PaneSide side, const QString &driveText) = 0;

    virtual settings::SettingsRecord &record() = 0;
    // Fills the side's two status panels; false when the drive cannot be queried,
    // leaving the panels as they were.
    virtual bool updateDiskStatus(panes::PaneSide side) = 0;
    // Fills the side's two status panels from figures a run read on its worker; false,
    // leaving the panels as they were, when there are none.
    virtual bool showDiskFigures(panes::PaneSide side,
                                 const std::optional<platform::DiskSpace> &figures) = 0;
    virtual QWidget *ownerWindow() = 0;

    // While one of the program's own runs goes on, the panes do not follow the disk by
    // themselves; after the last release each reads its folder once if it changed
    // meanwhile. Holds nest. A workspace without live panes does nothing.
    virtual void holdLiveRefresh();
    virtual void releaseLiveRefresh();

    // files::dirWithSeparator of the side's directory followed directly by name.
    QString filePath(panes::PaneSide side, const QString &name);
};

// Holds the panes' own re-reads for its lifetime: made as a run begins, ended after the
// run's own refreshes.
class LiveRefreshHold
{
public:
    explicit LiveRefreshHold(Workspace &ws);
    ~LiveRefreshHold();
    LiveRefreshHold(const LiveRefreshHold &) = delete;
    LiveRefreshHold &operator=(const LiveRefreshHold &) = delete;

private:
    Workspace &m_ws;
};

} // namespace fileops
