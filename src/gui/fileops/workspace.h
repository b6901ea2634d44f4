#pragma once

#include "core/settings/settingsrecord.h"
#include "gui/panes/pane.h"

class QWidget;

namespace fileops {

// What an operation needs of the main window: its panes, the settings record, the
// disk-usage panels and a window to own questions. The main window implements it.
class Workspace
{
public:
    virtual ~Workspace() = default;
    virtual panes::Pane &pane(panes::PaneSide side) = 0;
    virtual settings::SettingsRecord &record() = 0;
    // Fills the side's two status panels; false when the drive cannot be queried,
    // leaving the panels as they were.
    virtual bool updateDiskStatus(panes::PaneSide side) = 0;
    // Whether updateDiskStatus(side) would fill the panels now. Asked by a run on its
    // worker thread while the window is held: as long as the answer is yes, the run hands
    // the panel updates to the window's thread without waiting for each one.
    virtual bool diskStatusReadable(panes::PaneSide side) = 0;
    virtual QWidget *ownerWindow() = 0;
};

} // namespace fileops
