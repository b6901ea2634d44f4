#pragma once

#include "core/files/selectionruns.h"
#include "gui/panes/paneside.h"

namespace fileops {

class Workspace;

// The values a run over side's selected files is given, taken from the window when it
// starts: both folders (the target is the other side's), the selected names as listed and
// the mount points of the drives both panes show (the mount table read once).
files::SelectionJob selectionJob(Workspace &ws, panes::PaneSide side);

} // namespace fileops
