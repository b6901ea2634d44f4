#pragma once

#include "core/platform/drives.h"

#include <QList>

namespace fileops {

class Workspace;

// The drives the two panes show, each once (left first): a run's worker reads their
// figures so that the disk panels need no query of their own.
QList<platform::Drive> drivesOfPanes(Workspace &ws);

} // namespace fileops
