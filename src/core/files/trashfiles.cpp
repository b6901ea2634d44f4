/*
 * Moves each listed entry of one folder into the trash in order. Each entry is confirmed through
 * TrashEvents first, and its result is reported by index.
 */
#include "core/files/trashfiles.h"

#include "core/platform/trash.h"

#include <QDateTime>

namespace files {

void trashFiles(const QByteArray &folderPath, const platform::ListedNames &names,
                CopyProgress &progress, TrashEvents &events)
{
    // The slash is added only when missing, so a root "/" does not become "//".
    const QByteArray prefix = folderPath.endsWith('/') ? folderPath : folderPath + '/';
    for (std::size_t i = 0; i < names.entries.size(); ++i) {
        const auto index = static_cast<qsizetype>(i);
        if (progress.cancelRequested.load())
            return;
        progress.currentIndex.store(index);
        const bool confirmed = events.confirm(index);
        // The entry is counted before its answer is acted on, so a declined entry still advances
        // filesDone.
        progress.filesDone.fetch_add(1);
        if (!confirmed)
            continue;
        platform::TrashedEntry trashed;
        // Each entry gets the time of its own move as its deletion date; trashed is filled but not
        // read here.
        if (const int error = platform::moveToTrash(prefix + names.encoded(i),
                                                    QDateTime::currentDateTime(), &trashed))
            events.failed(index, error);
        else
            events.trashed(index);
    }
}

} // namespace files
