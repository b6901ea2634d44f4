#include "gui/panes/startfolder.h"

#include "core/files/nameorder.h"
#include "gui/panes/filelistmodel.h"

#include <QDir>

#include <condition_variable>
#include <functional>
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

// Reads the start folder, or the nearest listable folder above it, and hands it over as
// soon as it is listed; its files under the lists' first pattern are sorted after that,
// their keys made while the folder was read.
void readStartFolder(const std::function<void(const StartFolder &)> &hand)
{
    StartFolder start;
    start.asked = QDir::cleanPath(platform::currentDirectory());
    std::promise<std::shared_ptr<const FileListModel::Rows>> files;
    start.files = files.get_future().share();
    QString dir = start.asked;
    for (;;) {
        auto listing = std::make_shared<platform::DirListing>();
        FileListModel::Rows rows;
        int error = 0;
        const auto listed = [&] {
            start.folder = dir;
            start.listing = listing;
            hand(start);
        };
        if (files::listSorted(dir, listing.get(),
                              FileListModel::filesUnder(*listing, FileListModel::firstPattern()),
                              &rows, &error, listed)) {
            files.set_value(std::make_shared<const FileListModel::Rows>(std::move(rows)));
            return;
        }
        if (dir == start.asked)
            start.error = error;
        if (dir == QLatin1String("/")) {
            // Nothing above it: the lists show it empty.
            start.folder = dir;
            start.listing = std::make_shared<platform::DirListing>();
            hand(start);
            files.set_value(std::make_shared<const FileListModel::Rows>());
            return;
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
        readStartFolder([&shared](const StartFolder &folder) {
            const std::lock_guard lock(shared->mutex);
            shared->folder = folder;
            shared->done.notify_all();
        });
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
