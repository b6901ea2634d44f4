#include "gui/fileops/selectionjob.h"

#include "core/platform/drives.h"
#include "gui/fileops/workspace.h"

namespace fileops {

using panes::PaneSide;

files::SelectionJob selectionJob(Workspace &ws, PaneSide side)
{
    files::SelectionJob job;
    job.sourceDirectory = ws.directory(side);
    job.targetDirectory = ws.directory(panes::opposite(side));
    // What was listed and selected when the run began: the lists are not read again
    // during the run.
    job.names = ws.selectedNames(side);
    // The mount table is read once for the run; the worker reads the figures.
    const QList<platform::Drive> drives = platform::drives();
    const auto mountPointOf = [&](const QString &text) {
        for (const platform::Drive &drive : drives)
            if (drive.text() == text)
                return drive.mountPoint;
        return QString();
    };
    job.leftDrive = mountPointOf(ws.drive(PaneSide::Left));
    job.rightDrive = mountPointOf(ws.drive(PaneSide::Right));
    return job;
}

} // namespace fileops
