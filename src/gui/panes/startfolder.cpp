#include "gui/panes/startfolder.h"

#include "gui/panes/filelistmodel.h"

#include <QDir>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace panes {

struct StartFolderRead::Shared
{
    std::mutex mutex;
    std::condition_variable done;
    std::optional<StartFolder> folder;
};

namespace {

// How often a read that outlasted the wait is looked at.
constexpr int PollMs = 20;

StartFolder readStartFolder()
{
    StartFolder start;
    start.asked = QDir::cleanPath(platform::currentDirectory());
    QString dir = start.asked;
    for (;;) {
        auto listing = std::make_shared<platform::DirListing>();
        int error = 0;
        if (platform::listDirectory(dir, listing.get(), &error)) {
            start.folder = dir;
            start.listing = std::move(listing);
            return start;
        }
        if (dir == start.asked)
            start.error = error;
        if (dir == QLatin1String("/")) {
            // Nothing above it: the lists show it empty.
            start.folder = dir;
            start.listing = std::make_shared<platform::DirListing>();
            return start;
        }
        const qsizetype slash = dir.lastIndexOf(platform::Separator);
        dir = slash > 0 ? dir.left(slash) : QStringLiteral("/");
    }
}

} // namespace

StartFolderRead::StartFolderRead(std::chrono::milliseconds wait, QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    // Detached: a read held by a dead share may outlive the window.
    std::thread([shared = m_shared] {
        StartFolder folder = readStartFolder();
        std::promise<std::shared_ptr<const FileListModel::Rows>> files;
        folder.files = files.get_future().share();
        const std::shared_ptr<const platform::DirListing> listing = folder.listing;
        {
            const std::lock_guard lock(shared->mutex);
            shared->folder = std::move(folder);
            shared->done.notify_all();
        }
        files.set_value(FileListModel::sortedRows(*listing, FileListModel::firstPattern()));
    }).detach();
    std::unique_lock lock(m_shared->mutex);
    if (m_shared->done.wait_for(lock, wait, [this] { return m_shared->folder.has_value(); }))
        return;
    connect(&m_poll, &QTimer::timeout, this, &StartFolderRead::poll);
    m_poll.start(PollMs);
}

StartFolderRead::~StartFolderRead() = default;

std::optional<StartFolder> StartFolderRead::result() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->folder;
}

void StartFolderRead::poll()
{
    const std::optional<StartFolder> folder = result();
    if (!folder)
        return;
    m_poll.stop();
    Q_EMIT ready(*folder);
}

} // namespace panes
