/*
 * Wraps POSIX file-system calls behind Qt strings, passing every name through the name codec. A
 * directory listing keeps all names back to back in one byte buffer, with an index of offsets and
 * lengths. That room is reserved up front from the directory's own size, and finished batches can
 * be handed to a second thread while reading goes on. Length queries stat lists of names relative
 * to one open folder, given either as strings or as ListedNames pointing into a shared listing.
 * Existence checks run on detached threads, so a hanging file system cannot hold the caller past
 * its wait.
 */
#include "core/platform/fs.h"

#include "core/platform/memory.h"
#include "core/platform/namecodec.h"
#include "core/platform/opendirectory.h"
#include "core/platform/ownedtemporary.h"
#include "core/platform/testseam.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

QString DirListing::name(const Entry &e) const
{
    return decodeName(nameData(e), e.length);
}

namespace {

EntryType typeOfStat(const struct stat &st)
{
    if (S_ISREG(st.st_mode))
        return EntryType::File;
    if (S_ISDIR(st.st_mode))
        return EntryType::Directory;
    return EntryType::Other;
}

// d_type answers most entries without a system call. A symlink, or a file system that reports
// DT_UNKNOWN, is resolved with fstatat, which follows the link, so a link to a folder counts as
// Directory.
EntryType typeAt(int dirFd, const char *name, unsigned char dtype)
{
    switch (dtype) {
    case DT_REG:
        return EntryType::File;
    case DT_DIR:
        return EntryType::Directory;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat st;
        if (fstatat(dirFd, name, &st, 0) != 0)
            return EntryType::Other; // a dangling link
        return typeOfStat(st);
    }
    default:
        return EntryType::Other;
    }
}

bool endsWithSeparator(const QString &path)
{
    return path.endsWith(Separator);
}

QString lastComponent(const QString &path)
{
    // lastIndexOf gives -1 when there is no separator, and the +1 then makes the whole path the
    // last component.
    return path.mid(path.lastIndexOf(Separator) + 1);
}

// Whether dir holds a non-hidden regular file (or, with directories, a directory).
bool directoryHoldsNormalEntry(const QString &dir, bool directories)
{
    // Stops at the first match. A folder that cannot be opened counts as holding nothing.
    DIR *d = opendir(encodeName(dir).constData());
    if (!d)
        return false;
    bool found = false;
    while (const dirent *e = readdir(d)) {
        // A leading dot skips hidden names as well as "." and "..".
        if (e->d_name[0] == '.')
            continue;
        const EntryType t = typeAt(dirfd(d), e->d_name, e->d_type);
        if (t == EntryType::File || (directories && t == EntryType::Directory)) {
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}

bool normalEntryExists(const QString &path, bool directories)
{
    if (path.isEmpty())
        return false;
    // A trailing separator asks about the folder's content rather than the folder itself: "/a/" is
    // true only when /a holds a visible file (or folder). "/a/.x" is false without any system
    // call, because its last component is hidden.
    if (endsWithSeparator(path))
        return directoryHoldsNormalEntry(path, directories);
    if (lastComponent(path).startsWith(QLatin1Char('.')))
        return false;
    struct stat st;
    // stat follows symlinks, so a link to a regular file counts and a dangling link does not.
    if (stat(encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISREG(st.st_mode) || (directories && S_ISDIR(st.st_mode));
}

} // namespace

bool isDotOrDotDot(const char *name)
{
    // name must be NUL-terminated, and at most three bytes are read. ".x" and "..." do not match.
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

namespace {

// Hands the entries of a listing still being read to a second thread, in batches: the
// reader publishes how many are in, and takes the lock the taker holds while it looks at
// them before it moves the buffers to grow them.
class Handoff
{
public:
    using Took = std::function<void(const DirListing &, std::size_t, std::size_t)>;

    // Holds references only, so the listing and the callback must outlive the object. listEntries
    // calls finish, which joins, before either goes away.
    Handoff(const DirListing &listing, const Took &took) : m_listing(listing), m_took(took) {}

    void start()
    {
        m_thread = std::thread([this] { takeAll(); });
    }

    // Entries up to count are in.
    void publish(std::size_t count)
    {
        // The count is set under the mutex so the change and its wakeup pair with the taker's wait
        // predicate.
        const std::lock_guard lock(m_mutex);
        m_published = count;
        m_changed.notify_one();
    }

    // Every entry is in: returns when all have been taken.
    void finish(std::size_t count)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_published = count;
            m_finished = true;
            m_changed.notify_one();
        }
        // finish returns only after the taker's last callback, so the caller may then change or
        // free the listing.
        m_thread.join();
    }

    std::mutex &stable() { return m_stable; }

private:
    void takeAll()
    {
        std::size_t taken = 0;
        for (;;) {
            std::size_t upTo = 0;
            bool last = false;
            {
                std::unique_lock lock(m_mutex);
                // The predicate covers spurious wakeups and a publish made before the wait began.
                m_changed.wait(lock, [&] { return m_published > taken || m_finished; });
                upTo = m_published;
                last = m_finished;
            }
            // The range [taken, upTo) goes out in one call. Several publishes between wakes merge,
            // so publishes at 8192 and 16384 may arrive as a single call for 0..16384.
            if (upTo > taken) {
                // m_stable is held through the whole callback, so the reader cannot reallocate
                // names or entries while the callback reads them.
                const std::lock_guard still(m_stable);
                m_took(m_listing, taken, upTo);
                taken = upTo;
            }
            if (last)
                return;
        }
    }

    const DirListing &m_listing;
    const Took &m_took;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_published = 0;
    bool m_finished = false;
    std::mutex m_stable;
};

// Switched off through the test seam to list without the up-front reservation.
std::atomic<bool> g_sizeFromDirectory{true};

// Entries handed over at once, and the size of a directory (its own st_size) from which a
// second thread takes them while the reading goes on.
constexpr std::size_t HandoffBatch = 8192;
constexpr qint64 HandoffFromSize = qint64(1) << 20;

bool listEntries(const QString &dir, DirListing *out, int *error, bool directoriesOnly,
                 const Handoff::Took *took = nullptr)
{
    // Cleared first so a reused listing starts empty; on failure it stays empty.
    out->names.clear();
    out->entries.clear();
    DIR *d = opendir(encodeName(dir).constData());
    if (!d) {
        if (error)
            *error = errno;
        return false;
    }
    const int fd = dirfd(d);
    // The directory's own size tells roughly how many bytes its names take: room made once
    // spares a big folder the copies of growing by doubling. What is never written costs
    // address space, not memory.
    struct stat self;
    const bool sized = fstat(fd, &self) == 0;
    // Skipped for directory-only listings. For example, a folder whose st_size is 4 MiB reserves 4
    // MiB of name bytes and 4 MiB / 16 = 262144 entries; sizes above 64 MiB are capped there.
    if (!directoriesOnly && sized && self.st_size > 0 && g_sizeFromDirectory) {
        constexpr qint64 MaxHint = qint64(64) << 20;
        const qint64 hint = std::min<qint64>(self.st_size, MaxHint);
        out->names.reserve(static_cast<qsizetype>(hint));
        out->entries.reserve(static_cast<std::size_t>(hint / 16));
        preferHugePages(out->names.constData(), static_cast<std::size_t>(out->names.capacity()));
        preferHugePages(out->entries.data(), out->entries.capacity() * sizeof(DirListing::Entry));
    }
    std::optional<Handoff> handoff;
    // Needs both a callback and a folder whose own size is at least HandoffFromSize. Smaller
    // folders deliver the whole listing in one call after reading.
    if (took && sized && self.st_size >= HandoffFromSize) {
        handoff.emplace(*out, *took);
        handoff->start();
    }
    while (const dirent *e = readdir(d)) {
        if (isDotOrDotDot(e->d_name))
            continue;
        // A copy's unfinished file whose writer was killed goes with the listing.
        if (mayBeOwnedTemporary(e->d_name) && removeIfStaleTemporary(fd, e->d_name))
            continue;
        // d_type says "no directory" for most entries without a stat.
        if (directoriesOnly && e->d_type != DT_DIR && e->d_type != DT_LNK &&
            e->d_type != DT_UNKNOWN)
            continue;
        DirListing::Entry entry;
        entry.type = typeAt(fd, e->d_name, e->d_type);
        if (directoriesOnly && entry.type != EntryType::Directory)
            continue;
        const std::size_t len = std::strlen(e->d_name);
        // The offset is taken before the append, so it points at where this name's bytes begin.
        entry.offset = static_cast<std::uint32_t>(out->names.size());
        entry.length = static_cast<std::uint32_t>(len);
        // Whether this append may move a buffer; the names' count leaves room for the
        // terminating zero.
        const bool moves =
            out->entries.size() == out->entries.capacity() ||
            out->names.size() + static_cast<qsizetype>(len) + 1 >= out->names.capacity();
        // The handoff lock is taken only when this append may reallocate, so ordinary appends pay
        // nothing. The lock is released right after both appends.
        std::unique_lock<std::mutex> still;
        if (handoff && moves)
            still = std::unique_lock(handoff->stable());
        out->names.append(e->d_name, static_cast<qsizetype>(len));
        out->entries.push_back(entry);
        still = {};
        // Publishes at every HandoffBatch entries (8192, 16384, ...); the remainder goes out with
        // finish.
        if (handoff && out->entries.size() % HandoffBatch == 0)
            handoff->publish(out->entries.size());
    }
    closedir(d);
    // With a handoff, finish publishes the tail and waits for the taker. Without one, a given
    // callback receives everything at once, and is not called at all for an empty listing.
    if (handoff)
        handoff->finish(out->entries.size());
    else if (took && !out->entries.empty())
        (*took)(*out, 0, out->entries.size());
    return true;
}

} // namespace

void TestSeam::sizeListingsFromDirectory(bool sized)
{
    g_sizeFromDirectory = sized;
}

bool listDirectory(const QString &dir, DirListing *out, int *error)
{
    return listEntries(dir, out, error, false);
}

bool listDirectoryHanding(
    const QString &dir, DirListing *out,
    const std::function<void(const DirListing &, std::size_t, std::size_t)> &took, int *error)
{
    return listEntries(dir, out, error, false, &took);
}

bool listDirectories(const QString &dir, DirListing *out, int *error)
{
    return listEntries(dir, out, error, true);
}

bool isDirectory(const QString &path)
{
    struct stat st;
    // An empty path is false without a system call. stat follows symlinks, so a link to a folder
    // counts.
    return !path.isEmpty() && stat(encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool pathExists(const QString &path)
{
    struct stat st;
    // lstat makes a dangling symlink count as existing.
    return !path.isEmpty() && lstat(encodeName(path).constData(), &st) == 0;
}

bool normalFileExists(const QString &path)
{
    return normalEntryExists(path, false);
}

bool fileOrDirectoryExists(const QString &path)
{
    return normalEntryExists(path, true);
}

std::vector<std::optional<bool>> existWithin(const QList<QString> &paths,
                                             std::chrono::milliseconds wait)
{
    // Shared with the threads, which may outlive the call while a file system holds them.
    struct State
    {
        std::mutex mutex;
        std::condition_variable answered;
        std::vector<std::optional<bool>> answers;
        qsizetype waiting = 0;
    };
    // Held through shared_ptr so each detached thread keeps the state alive after this function
    // has returned on timeout.
    auto state = std::make_shared<State>();
    state->answers.resize(static_cast<std::size_t>(paths.size()));
    state->waiting = paths.size();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // The path is copied into the thread, since the caller's list may be gone before the
        // thread runs.
        std::thread([state, i, path = paths.at(i)] {
            const bool exists = fileOrDirectoryExists(path);
            const std::lock_guard lock(state->mutex);
            state->answers[static_cast<std::size_t>(i)] = exists;
            --state->waiting;
            state->answered.notify_all();
        }).detach();
    }
    std::unique_lock lock(state->mutex);
    // Waits at most wait. An answer not yet in stays an empty optional, which tells "unknown"
    // apart from false. The copy is returned while the lock is still held, so a late thread cannot
    // write during it.
    state->answered.wait_for(lock, wait, [&] { return state->waiting == 0; });
    return state->answers;
}

std::optional<qint64> fileLength(const QString &path)
{
    struct stat st;
    // Follows symlinks; any failure gives nullopt.
    if (stat(encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return static_cast<qint64>(st.st_size);
}

namespace {

// Calls found(i, length) for every one of count names of dir that can be read, in order,
// until stopped() says yes (asked every StopCheckEvery names); false when stopped.
// nameAt(i, buffer) gives name i as the system spells it, NUL-terminated, in buffer or
// elsewhere.
template <typename NameAt, typename Found>
bool forEachFileLengthAt(int fd, qsizetype count, NameAt nameAt,
                         const std::function<bool()> &stopped, Found found)
{
    // Stop is asked before names 0, 4096, 8192, and so on, so a stop request made mid-batch is
    // seen at the next multiple.
    constexpr qsizetype StopCheckEvery = 4096;
    QByteArray buffer;
    for (qsizetype i = 0; i < count; ++i) {
        if (stopped && i % StopCheckEvery == 0 && stopped())
            return false;
        struct stat st;
        // A name that cannot be stat'd is skipped: found is not called for it.
        if (fstatat(fd, nameAt(i, buffer), &st, 0) == 0)
            found(i, static_cast<qint64>(st.st_size));
    }
    return true;
}

template <typename NameAt, typename Found>
bool forEachFileLength(const QString &dir, qsizetype count, NameAt nameAt,
                       const std::function<bool()> &stopped, Found found)
{
    const int fd = open(encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // When the folder cannot be opened no name is found. The result still says whether the caller
    // asked to stop, so the failed open is not taken for a cancellation.
    if (fd < 0)
        return !(stopped && stopped());
    const bool done = forEachFileLengthAt(fd, count, nameAt, stopped, found);
    close(fd);
    return done;
}

// Name i of names as the system spells it, NUL-terminated, in buffer.
const char *listedName(const ListedNames &names, qsizetype i, QByteArray &buffer)
{
    const DirListing *listing = names.listing.get();
    const std::uint32_t entry = names.entries[static_cast<std::size_t>(i)];
    if (!listing || entry >= listing->entries.size())
        return ""; // no such entry: fstatat finds nothing by an empty name
    const DirListing::Entry &e = listing->entries[entry];
    // The listing keeps its names back to back; the system wants one ended by a NUL.
    buffer.resize(e.length);
    // QByteArray keeps a NUL after its size, so resizing to the length and copying the bytes gives
    // a terminated name.
    std::memcpy(buffer.data(), listing->nameData(e), e.length);
    return buffer.constData();
}

} // namespace

std::vector<std::optional<qint64>> fileLengths(const QString &dir, const QList<QString> &names)
{
    std::vector<std::optional<qint64>> lengths(static_cast<std::size_t>(names.size()));
    const auto nameAt = [&names](qsizetype i, QByteArray &buffer) -> const char * {
        const QString &name = names.at(i);
        // Most names are ASCII: their bytes are their characters, no codec needed.
        const bool plain =
            std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; });
        // Characters below 0x80 are written byte for byte; for example, "a.txt" needs no codec,
        // while a name holding 'é' goes through encodeName.
        if (plain) {
            buffer.resize(name.size());
            std::transform(name.cbegin(), name.cend(), buffer.data(),
                           [](QChar c) { return static_cast<char>(c.unicode()); });
        } else {
            buffer = encodeName(name);
        }
        return buffer.constData();
    };
    // No stop callback, so this runs to the end. An entry stays nullopt for a name that cannot be
    // stat'd, and all of them do when dir cannot be opened.
    forEachFileLength(dir, names.size(), nameAt, {}, [&](qsizetype i, qint64 length) {
        lengths[static_cast<std::size_t>(i)] = length;
    });
    return lengths;
}

qint64 totalFileLength(const OpenDirectory &dir, const ListedNames &names)
{
    qint64 total = 0;
    // Names are looked up against the held folder's descriptor. Unreadable names add nothing, so
    // the total can fall short of the listing's real size.
    forEachFileLengthAt(
        dir.fd(), static_cast<qsizetype>(names.entries.size()),
        [&](qsizetype i, QByteArray &buffer) { return listedName(names, i, buffer); }, {},
        [&](qsizetype, qint64 length) { total += length; });
    return total;
}

QByteArray ListedNames::encoded(std::size_t i) const
{
    // An index out of range, or one that points past the listing, yields an empty array.
    if (!listing || i >= entries.size() || entries[i] >= listing->entries.size())
        return {};
    const DirListing::Entry &e = listing->entries[entries[i]];
    return QByteArray(listing->nameData(e), e.length);
}

QList<QString> ListedNames::decoded() const
{
    QList<QString> names;
    names.reserve(static_cast<qsizetype>(entries.size()));
    for (const std::uint32_t entry : entries) {
        // Invalid indices are skipped, so the result can be shorter than entries.
        if (listing && entry < listing->entries.size())
            names.append(listing->name(listing->entries[entry]));
    }
    return names;
}

ListedNames ListedNames::fromNames(const QList<QString> &names)
{
    auto listing = std::make_shared<DirListing>();
    ListedNames listed;
    listed.entries.reserve(static_cast<std::size_t>(names.size()));
    for (const QString &name : names) {
        const QByteArray bytes = encodeName(name);
        // Each name gets index i into a private listing laid out like a read one. Its type is
        // Other because nothing was stat'd.
        listed.entries.push_back(static_cast<std::uint32_t>(listing->entries.size()));
        listing->entries.push_back({static_cast<std::uint32_t>(listing->names.size()),
                                    static_cast<std::uint32_t>(bytes.size()), EntryType::Other});
        listing->names.append(bytes);
    }
    listed.listing = std::move(listing);
    return listed;
}

std::optional<qint64> sumOfFileLengths(const QString &dir, const ListedNames &names,
                                       const std::function<bool()> &stopped)
{
    const auto nameAt = [&](qsizetype i, QByteArray &buffer) {
        return listedName(names, i, buffer);
    };
    qint64 total = 0;
    // nullopt only when stopped; a folder that cannot be opened gives a total of 0.
    if (!forEachFileLength(dir, static_cast<qsizetype>(names.entries.size()), nameAt, stopped,
                           [&](qsizetype, qint64 length) { total += length; }))
        return std::nullopt;
    return total;
}

int readWholeFile(const QString &path, QByteArray *out)
{
    out->clear();
    // Returns 0 or the errno. A read error clears what was read, so out holds either the whole
    // file or nothing.
    const int fd = ::open(encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            out->append(buffer, got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            out->clear();
            break;
        }
    }
    ::close(fd);
    return error;
}

QString errorText(int error)
{
    // strerror's message, decoded from the locale's encoding.
    return QString::fromLocal8Bit(std::strerror(error));
}

QString currentDirectory()
{
    QByteArray buffer(4096, Qt::Uninitialized);
    // The buffer doubles from 4096 bytes while getcwd reports ERANGE. Any other failure, such as a
    // removed working folder, gives the root separator.
    while (!getcwd(buffer.data(), static_cast<size_t>(buffer.size()))) {
        if (errno != ERANGE)
            return QString(Separator);
        buffer.resize(buffer.size() * 2);
    }
    // getcwd leaves a NUL-terminated path within the buffer, so qstrlen gives its length.
    return decodeName(buffer.constData(), qstrlen(buffer.constData()));
}

} // namespace platform
