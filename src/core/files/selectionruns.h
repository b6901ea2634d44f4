#pragma once

#include "core/platform/drives.h"
#include "core/platform/fs.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace files {

class CopyProgress;

// The copy and the delete of the files selected in a pane, as engines that run on the
// calling thread (a worker) and know nothing of the window. They are given values, write
// their figures into a CopyProgress and tell what happens through SelectionEvents, in the
// order it happens; whoever runs them shows it.

// The figures of the two panes' drives, read by the run after each file. A side without a
// drive, or whose drive cannot be queried, has none.
struct PaneFigures
{
    std::optional<platform::DiskSpace> left;
    std::optional<platform::DiskSpace> right;

    bool known() const { return left && right; }
};

// What a run is to do, in values taken when it starts. The names are what was listed and
// selected then, in list order; the folders are opened once, so that a folder swapped for
// a link to another while the run goes on still gets the rest of the run, and nothing
// goes anywhere else.
struct SelectionJob
{
    QString sourceDirectory;
    QString targetDirectory; // the copy only
    platform::ListedNames names;
    // The mount points of the drives the two panes show; empty for a side without one.
    QString leftDrive;
    QString rightDrive;
    // The delete asks before each file (SelectionEvents::confirmDelete).
    bool confirmEach = false;
};

// Why a file of a run failed. The core tells the kind; the window words it.
enum class SelectionFailure : std::uint8_t
{
    FullDisk,     // the copy ran out of space (ENOSPC, EDQUOT, EFBIG); path is the source
    NotRegular,   // the source is a directory, fifo, socket or device; path is the source
    CannotRead,   // the source could not be opened or read; path is the source
    CannotWrite,  // the target could not be made or written; path is the target
    CannotDelete, // a delete failed; path is the file
};

// What a run tells, called on the run's thread one at a time, in the run's order; the run
// waits for each call to return.
class SelectionEvents
{
public:
    virtual ~SelectionEvents() = default;

    // The copy found an entry of the file's name (any kind: a hidden file, a directory, a
    // link, or the source itself) in the target; the file is passed over. name is bare.
    virtual void targetExists(const QString &name) = 0;
    // The delete asks whether path is to go.
    virtual bool confirmDelete(const QString &path) = 0;
    // A file failed (error is errno, 0 for NotRegular). A copy ends with it; a delete
    // goes on with the next file.
    virtual void failed(SelectionFailure kind, const QString &path, int error) = 0;
    // A file was copied or deleted; figures are the panes' drives after it. Returning
    // false ends the run (RunEnd::Stopped).
    virtual bool fileDone(const PaneFigures &figures) = 0;
};

enum class RunEnd : std::uint8_t
{
    Done,      // every file was handled
    Failed,    // a copy failed (SelectionEvents::failed told which)
    Stopped,   // fileDone asked to stop after a file
    Cancelled, // progress asked to cancel
};

struct RunResult
{
    RunEnd end = RunEnd::Done;
    // The source path of the file the run ended on: the one that failed or was handled
    // last (Failed, Stopped, a copy's Done) or the first not handled (Cancelled).
    QString path;
    // A copy that is Done reads the panes' figures once more at its end.
    PaneFigures figures;
};

// Copies the selected files of job.sourceDirectory into job.targetDirectory under their
// own names, never over or into an existing entry. progress gets the count and bytes of
// the files, the name being copied and the bytes done; its cancelRequested is read between
// files and chunks.
RunResult copySelection(const SelectionJob &job, CopyProgress &progress, SelectionEvents &events);

// Deletes the selected files of job.sourceDirectory, asking first for each when
// job.confirmEach. A file that cannot go is told and the next is offered. progress gets
// the count of the files (no bytes) and the name being handled.
RunResult deleteSelection(const SelectionJob &job, CopyProgress &progress, SelectionEvents &events);

} // namespace files
