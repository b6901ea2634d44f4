#include "gui/panes/filelistmodel.h"

#include "core/files/nameorder.h"
#include "core/platform/namecodec.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace panes {

namespace {

bool sameName(const platform::DirListing &a, const platform::DirListing::Entry &x,
              const platform::DirListing &b, const platform::DirListing::Entry &y)
{
    return x.length == y.length && std::memcmp(a.nameData(x), b.nameData(y), x.length) == 0;
}

// Pairs the entries of a new listing of a directory with those of the last one. readdir
// keeps the order of the entries both have, so one walk over both, looking a few entries
// ahead where they differ, finds them. Fills oldToNew (-1 for an entry gone) and added
// (entries of the new listing without a partner); false when the listings differ in more
// places than a walk should look at, where sorting afresh is the better way.
bool pairListings(const platform::DirListing &before, const platform::DirListing &now,
                  std::vector<std::int32_t> &oldToNew, std::vector<std::uint32_t> &added)
{
    constexpr std::size_t Window = 8;       // entries looked ahead on both sides together
    constexpr std::size_t MaxSkipped = 256; // entries gone or new before giving up
    const std::size_t n0 = before.entries.size();
    const std::size_t n1 = now.entries.size();
    oldToNew.assign(n0, -1);
    added.clear();
    std::size_t i = 0, j = 0, skipped = 0;
    const auto same = [&](std::size_t x, std::size_t y) {
        return sameName(before, before.entries[x], now, now.entries[y]);
    };
    while (i < n0 && j < n1) {
        if (same(i, j)) {
            oldToNew[i++] = static_cast<std::int32_t>(j++);
            continue;
        }
        // The nearest place where the two agree again: di entries gone, dj new.
        std::size_t di = 0, dj = 0;
        bool found = false;
        for (std::size_t d = 1; d <= Window && !found; ++d) {
            for (std::size_t k = 0; k <= d && !found; ++k) {
                if (i + k < n0 && j + d - k < n1 && same(i + k, j + d - k)) {
                    di = k;
                    dj = d - k;
                    found = true;
                }
            }
        }
        if (!found)
            return false;
        for (std::size_t k = 0; k < dj; ++k)
            added.push_back(static_cast<std::uint32_t>(j + k));
        i += di;
        j += dj;
        skipped += di + dj;
        if (skipped > MaxSkipped)
            return false;
    }
    skipped += (n0 - i) + (n1 - j);
    while (j < n1)
        added.push_back(static_cast<std::uint32_t>(j++));
    return skipped <= MaxSkipped;
}

int openBatches = 0;

using Rows = FileListModel::Rows;

// Whether an entry of listing is a file that matches pattern, the test being kept.
std::function<bool(std::uint32_t)> filesUnder(const platform::DirListing &listing,
                                              files::NamePattern pattern)
{
    return [&listing, pattern = std::move(pattern)](std::uint32_t i) {
        const auto &e = listing.entries[i];
        return e.type == platform::EntryType::File &&
               pattern.matchesBytes(listing.nameData(e), e.length);
    };
}

// The files of a listing that match pattern, in the lists' order.
std::shared_ptr<const Rows> sortedFiles(const platform::DirListing &listing,
                                        const files::NamePattern &pattern)
{
    return std::make_shared<const Rows>(
        files::NameOrder(listing).sortedEntries(filesUnder(listing, pattern)));
}

// Rows made already, as a batch holds rows that may still be being made.
std::shared_future<std::shared_ptr<const Rows>> ready(std::shared_ptr<const Rows> rows)
{
    std::promise<std::shared_ptr<const Rows>> made;
    made.set_value(std::move(rows));
    return made.get_future().share();
}

// What the open batch has read and sorted, for the other lists of it.
struct BatchShare
{
    struct Listing
    {
        QString dir;
        std::shared_ptr<const platform::DirListing> listing;
    };
    struct Sorted
    {
        std::shared_ptr<const platform::DirListing> listing; // kept, so no other takes its place
        QString pattern;
        std::shared_future<std::shared_ptr<const Rows>> rows;
    };
    std::vector<Listing> listings;
    std::vector<Sorted> sorted;

    std::shared_ptr<const Rows> rowsOf(const platform::DirListing *listing,
                                       const QString &pattern) const
    {
        for (const Sorted &s : sorted) {
            if (s.listing.get() == listing && s.pattern == pattern)
                return s.rows.get();
        }
        return nullptr;
    }
};

BatchShare &batchShare()
{
    static BatchShare share;
    return share;
}

const std::shared_ptr<const Rows> &noRows()
{
    static const std::shared_ptr<const Rows> none = std::make_shared<const Rows>();
    return none;
}

// The models that changed while a batch was open, to be brought up to date when it closes.
std::vector<QPointer<FileListModel>> &waitingModels()
{
    static std::vector<QPointer<FileListModel>> models;
    return models;
}

} // namespace

FileListModel::ListingBatch::ListingBatch()
{
    ++openBatches;
}

FileListModel::ListingBatch::~ListingBatch()
{
    if (openBatches > 1) {
        --openBatches;
        return;
    }
    // Still open while the waiting models read, so that they share.
    std::vector<QPointer<FileListModel>> models;
    models.swap(waitingModels());
    for (const QPointer<FileListModel> &model : models) {
        if (model)
            model->update();
    }
    --openBatches;
    batchShare() = BatchShare();
}

bool FileListModel::ListingBatch::isOpen()
{
    return openBatches > 0;
}

void FileListModel::ListingBatch::offer(const QString &dir,
                                        std::shared_ptr<const platform::DirListing> listing,
                                        const QString &pattern,
                                        std::shared_future<std::shared_ptr<const Rows>> rows)
{
    if (openBatches == 0 || !listing)
        return;
    BatchShare &share = batchShare();
    share.listings.push_back({dir, listing});
    if (!pattern.isEmpty() && rows.valid())
        share.sorted.push_back({std::move(listing), pattern, std::move(rows)});
}

std::function<bool(std::uint32_t)> FileListModel::filesUnder(const platform::DirListing &listing,
                                                             const QString &pattern)
{
    return panes::filesUnder(listing, files::NamePattern(pattern));
}

std::shared_ptr<const platform::DirListing> FileListModel::sharedListing(const QString &dir)
{
    if (openBatches > 0) {
        for (const BatchShare::Listing &l : batchShare().listings) {
            if (l.dir == dir)
                return l.listing;
        }
    }
    return nullptr;
}

std::shared_ptr<const platform::DirListing> FileListModel::readDirectory(const QString &dir,
                                                                         int *error)
{
    if (std::shared_ptr<const platform::DirListing> shared = sharedListing(dir))
        return shared;
    BatchShare &share = batchShare();
    auto listing = std::make_shared<platform::DirListing>();
    if (!platform::listDirectory(dir, listing.get(), error))
        return nullptr;
    if (openBatches > 0)
        share.listings.push_back({dir, listing});
    return listing;
}

// A read on a thread of its own. The model waits for it only when it settles; a dropped
// one ends unseen.
struct FileListModel::PendingRead
{
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    FolderRead result;
    FileListModel *owner = nullptr; // cleared under the mutex when dropped
};

FileListModel::FolderRead FileListModel::readFolder(const QString &dir, const QString &pattern)
{
    FolderRead read{dir, pattern, nullptr, noRows(), 0};
    auto listing = std::make_shared<platform::DirListing>();
    Rows rows;
    if (!files::listSorted(dir, listing.get(), filesUnder(*listing, pattern), &rows, &read.error))
        return read;
    read.rows = std::make_shared<const Rows>(std::move(rows));
    read.listing = std::move(listing);
    return read;
}

FileListModel::FileListModel(const QString &dir, QObject *parent)
    : QAbstractListModel(parent), m_dir(dir), m_readDue(true),
      m_listing(std::make_shared<const platform::DirListing>()), m_rows(noRows())
{
}

FileListModel::~FileListModel()
{
    dropPending();
}

bool FileListModel::dropPending()
{
    if (!m_pending)
        return false;
    {
        const std::lock_guard<std::mutex> lock(m_pending->mutex);
        m_pending->owner = nullptr;
    }
    m_pending.reset();
    return true;
}

void FileListModel::reloadInBackground()
{
    // Inside a batch the read is shared; one that is due anyway is made as it would be.
    if (openBatches > 0 || m_readDue || m_filterDue) {
        reload();
        return;
    }
    dropPending();
    auto pending = std::make_shared<PendingRead>();
    pending->owner = this;
    m_pending = pending;
    std::thread([pending, dir = m_dir, pattern = m_patternText] {
        FolderRead read = readFolder(dir, pattern);
        const std::lock_guard<std::mutex> lock(pending->mutex);
        pending->result = std::move(read);
        pending->done = true;
        pending->doneChanged.notify_all();
        if (pending->owner) {
            QMetaObject::invokeMethod(
                pending->owner,
                [owner = pending->owner, pending] {
                    if (owner->m_pending == pending)
                        owner->settle();
                },
                Qt::QueuedConnection);
        }
    }).detach();
}

void FileListModel::settle()
{
    if (!m_pending)
        return;
    const std::shared_ptr<PendingRead> pending = std::move(m_pending);
    FolderRead read;
    {
        std::unique_lock<std::mutex> lock(pending->mutex);
        pending->doneChanged.wait(lock, [&] { return pending->done; });
        pending->owner = nullptr;
        read = std::move(pending->result);
    }
    if (!read.listing) // an unreadable directory lists nothing
        read.listing = std::make_shared<const platform::DirListing>();
    take(read);
}

bool FileListModel::adopt(const FolderRead &read)
{
    if (m_pending || m_readDue || m_filterDue || read.dir != m_dir ||
        read.pattern != m_patternText || !read.listing)
        return false;
    take(read);
    return true;
}

void FileListModel::take(const FolderRead &read)
{
    beginResetModel();
    m_listing = read.listing;
    m_rows = read.rows ? read.rows : noRows();
    m_listedDir = read.dir;
    m_readDue = false;
    m_filterDue = false;
    endResetModel();
}

std::shared_ptr<const platform::DirListing> FileListModel::listing() const
{
    update();
    return m_listing;
}

std::int64_t FileListModel::entryOfRow(int row) const
{
    update();
    if (row < 0 || row >= static_cast<int>(m_rows->size()))
        return -1;
    return (*m_rows)[static_cast<std::size_t>(row)];
}

void FileListModel::setDirectory(const QString &dir)
{
    dropPending();
    beginResetModel();
    m_dir = dir;
    m_readDue = true;
    endResetModel();
    readLater();
}

void FileListModel::reload()
{
    dropPending();
    beginResetModel();
    m_readDue = true;
    endResetModel();
    readLater();
}

void FileListModel::setPattern(const QString &pattern)
{
    // The read that was on its way is still owed.
    const bool readOwed = dropPending();
    beginResetModel();
    m_readDue = m_readDue || readOwed;
    m_patternText = pattern;
    m_pattern = files::NamePattern(pattern);
    m_filterDue = true;
    endResetModel();
    readLater();
}

void FileListModel::readLater()
{
    auto &waiting = waitingModels();
    if (openBatches == 0) {
        update();
    } else if (std::find(waiting.cbegin(), waiting.cend(), this) == waiting.cend()) {
        waiting.emplace_back(this);
    }
}

QString FileListModel::name(int row) const
{
    update();
    if (row < 0 || row >= static_cast<int>(m_rows->size()))
        return QString();
    return m_listing->name(m_listing->entries[(*m_rows)[static_cast<std::size_t>(row)]]);
}

platform::ListedNames FileListModel::listedNames(const std::vector<int> &rows) const
{
    update();
    platform::ListedNames names{m_listing, {}};
    names.entries.reserve(rows.size());
    for (int row : rows) {
        if (row >= 0 && row < static_cast<int>(m_rows->size()))
            names.entries.push_back((*m_rows)[static_cast<std::size_t>(row)]);
    }
    return names;
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    update();
    return static_cast<int>(m_rows->size());
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    update();
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows->size()))
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return platform::displayName(name(index.row()));
    return QVariant();
}

void FileListModel::update() const
{
    if (m_readDue) {
        m_readDue = false;
        const bool newHere = m_filterDue || m_listedDir != m_dir;
        if (newHere && !sharedListing(m_dir)) {
            // A folder this list has not shown under this pattern: its files are sorted as
            // it is read, and the batch's other lists may take both.
            const FolderRead read = readFolder(m_dir, m_patternText);
            // An unreadable directory lists nothing, and is not handed on: another list
            // reads it again and learns why.
            if (read.listing)
                ListingBatch::offer(m_dir, read.listing, m_patternText, ready(read.rows));
            m_listing =
                read.listing ? read.listing : std::make_shared<const platform::DirListing>();
            m_rows = read.rows;
            m_listedDir = m_dir;
            m_filterDue = false;
            return;
        }
        std::shared_ptr<const platform::DirListing> fresh = readDirectory(m_dir);
        if (!fresh) // an unreadable directory lists nothing
            fresh = std::make_shared<const platform::DirListing>();
        // The same directory under the same pattern: the last order mostly still holds.
        const bool again = !m_filterDue && m_listedDir == m_dir;
        if (!(again && (fresh == m_listing || reorder(*fresh))))
            m_filterDue = true;
        m_listing = std::move(fresh);
        m_listedDir = m_dir;
    }
    if (m_filterDue) {
        m_filterDue = false;
        if (std::shared_ptr<const Rows> rows =
                batchShare().rowsOf(m_listing.get(), m_patternText)) {
            m_rows = std::move(rows);
        } else {
            rebuild();
            if (openBatches > 0)
                batchShare().sorted.push_back({m_listing, m_patternText, ready(m_rows)});
        }
    }
}

bool FileListModel::matchesIn(const platform::DirListing &listing,
                              const platform::DirListing::Entry &e) const
{
    return m_pattern.matchesBytes(listing.nameData(e), e.length);
}

void FileListModel::rebuild() const
{
    m_rows = sortedFiles(*m_listing, m_pattern);
}

bool FileListModel::reorder(const platform::DirListing &fresh) const
{
    std::vector<std::int32_t> oldToNew;
    std::vector<std::uint32_t> added;
    if (!pairListings(*m_listing, fresh, oldToNew, added))
        return false;
    // An entry kept its name but may have changed its kind (a link now pointing elsewhere).
    for (std::size_t i = 0; i < oldToNew.size(); ++i) {
        const std::int32_t j = oldToNew[i];
        if (j >= 0 && m_listing->entries[i].type != platform::EntryType::File &&
            fresh.entries[static_cast<std::size_t>(j)].type == platform::EntryType::File)
            added.push_back(static_cast<std::uint32_t>(j));
    }

    // The rows still shown keep their order; only the new ones need a place.
    std::vector<std::uint32_t> kept;
    kept.reserve(m_rows->size());
    for (std::uint32_t row : *m_rows) {
        const std::int32_t j = oldToNew[row];
        if (j >= 0 && fresh.entries[static_cast<std::size_t>(j)].type == platform::EntryType::File)
            kept.push_back(static_cast<std::uint32_t>(j));
    }
    files::NameOrder order(fresh);
    std::vector<files::NameOrder::Key> newKeys;
    for (std::uint32_t j : added) {
        const auto &e = fresh.entries[j];
        if (e.type == platform::EntryType::File && matchesIn(fresh, e))
            newKeys.push_back(order.key(j));
    }
    order.sort(newKeys);

    std::vector<std::uint32_t> rows;
    rows.reserve(kept.size() + newKeys.size());
    auto from = kept.cbegin();
    for (const files::NameOrder::Key &key : newKeys) {
        const auto at = std::partition_point(
            from, kept.cend(), [&](std::uint32_t j) { return order.less(order.key(j), key); });
        rows.insert(rows.end(), from, at);
        rows.push_back(key.entry);
        from = at;
    }
    rows.insert(rows.end(), from, kept.cend());
    m_rows = std::make_shared<const Rows>(std::move(rows));
    return true;
}

} // namespace panes
