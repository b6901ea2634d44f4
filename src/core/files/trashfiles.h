#pragma once

#include "core/files/copyprogress.h"
#include "core/platform/fs.h"

#include <QByteArray>

// Moving selected files of one folder into the desktop's trash (platform/trash.h), one
// after the other. A file that cannot be trashed stays where it is; it is told and the run
// goes on.
namespace files {

class TrashEvents
{
public:
    virtual ~TrashEvents() = default;
    // Asked before each file: false leaves it where it is.
    virtual bool confirm(qsizetype index) = 0;
    virtual void trashed(qsizetype index) = 0;
    // The file could not be trashed (errno); it is where it was.
    virtual void failed(qsizetype index, int error) = 0;
};

// Trashes the entries names (as listed) of the folder folderPath (absolute), in order, on
// the calling thread, each with the time it goes as its deletion date. Stops before the
// next file when progress asks for a Cancel.
void trashFiles(const QByteArray &folderPath, const platform::ListedNames &names,
                CopyProgress &progress, TrashEvents &events);

} // namespace files
