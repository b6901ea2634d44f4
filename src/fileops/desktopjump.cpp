#include "fileops/operations.h"

namespace fileops {

// Not built yet: the command is present and does nothing.
void desktopJump(Workspace &, panes::PaneSide)
{
}

} // namespace fileops
