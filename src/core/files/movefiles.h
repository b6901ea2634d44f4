#pragma once

#include "core/files/copyprogress.h"
#include "core/platform/filecopy.h"
#include "core/platform/fs.h"

#include <QByteArray>

// Moving selected files from one folder into another. On one file system each file is
// renamed (never over an existing name); across two it is copied as the file copy copies
// (linked in only when whole, holes and modes kept), the copy synced to the disk, and only
// then is the source removed. A failure or a Cancel at any point leaves every file wholly at
// its source or wholly at its target.
namespace files {

class MoveEvents
{
public:
    virtual ~MoveEvents() = default;
    // The target folder has an entry of that name: the file stays where it is and the run
    // goes on.
    virtual void targetExists(qsizetype index) = 0;
    // The file is now in the target folder.
    virtual void moved(qsizetype index) = 0;
};

enum class MoveEnd
{
    Normal,
    Failed,
    Cancelled
};

struct MoveRunResult
{
    MoveEnd end = MoveEnd::Normal;
    qsizetype index = -1; // the file the run ended on
    // What failed: the copy's outcome and errno; targetSide tells whether the path that
    // failed is the target's (else the source's).
    platform::CopyResult failure;
    bool targetSide = false;
};

// Moves the entries names (as listed) of the folder sourcePath into the folder targetPath,
// in order, on the calling thread. progress gets the bytes of the files first and then the
// figures as they go, and carries the Cancel; events are called on this thread as each file
// is done.
MoveRunResult moveFiles(const QByteArray &sourcePath, const QByteArray &targetPath,
                        const platform::ListedNames &names, CopyProgress &progress,
                        MoveEvents &events);

} // namespace files
