#pragma once

#include "core/platform/fs.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace panes {

// The folder the panes open on: the working directory, or, when it cannot be listed (one
// may enter it but not read it), the nearest folder above it that can be.
struct StartFolder
{
    QString asked;  // the working directory
    QString folder; // the folder the lists show
    int error = 0;  // why asked could not be listed (an errno value); 0 when it could
    std::shared_ptr<const platform::DirListing> listing; // the whole listing of folder
    // The rows of its files under a new file list's first pattern, sorted on the read's
    // thread after the listing is handed over, while the window is being built.
    std::shared_future<std::shared_ptr<const std::vector<std::uint32_t>>> files;
};

// Reads the start folder on a thread of its own, so that a working directory on a share
// that does not answer holds no window: the constructor waits at most wait for it. A read
// that takes longer goes on, and ready() comes on this object's thread when it ends.
class StartFolderRead : public QObject
{
    Q_OBJECT

public:
    StartFolderRead(std::chrono::milliseconds wait, QObject *parent = nullptr);
    ~StartFolderRead() override;

    // The folder when it has been read, else nothing.
    std::optional<StartFolder> result() const;

Q_SIGNALS:
    // The read that outlasted the wait has ended.
    void ready(const panes::StartFolder &folder);

private:
    struct Shared;
    void poll();

    std::shared_ptr<Shared> m_shared;
    QTimer m_poll;
};

} // namespace panes
