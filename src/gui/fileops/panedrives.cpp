/*
 * Collects the drives the left and right panes show. A drive text that resolves to no drive is
 * skipped, and so is a second drive with a mount point already taken.
 */
#include "gui/fileops/panedrives.h"

#include "gui/fileops/workspace.h"

#include <algorithm>

namespace fileops {

QList<platform::Drive> drivesOfPanes(Workspace &ws)
{
    QList<platform::Drive> result;
    for (const panes::PaneSide side : {panes::PaneSide::Left, panes::PaneSide::Right}) {
        const std::optional<platform::Drive> drive = platform::driveByText(ws.drive(side));
        // Because duplicates are judged by mount point, two panes on one drive give a single
        // entry.
        if (drive && std::none_of(result.begin(), result.end(), [&](const platform::Drive &d) {
                return d.mountPoint == drive->mountPoint;
            }))
            result.append(*drive);
    }
    return result;
}

} // namespace fileops
