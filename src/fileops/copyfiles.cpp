#include "fileops/operations.h"

namespace fileops {

// Not built yet: the command is present and does nothing.
void copySelectedFiles(Workspace &, panes::PaneSide)
{
}

} // namespace fileops
