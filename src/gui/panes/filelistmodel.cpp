#include "gui/panes/filelistmodel.h"

#include "core/platform/namecodec.h"

#include <QPointer>

#include <algorithm>
#include <cstring>

namespace panes {

namespace {

bool isAscii(const char *p, std::uint32_t n)
{
    unsigned char any = 0;
    for (std::uint32_t i = 0; i < n; ++i)
        any |= static_cast<unsigned char>(p[i]);
    return any < 0x80;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The parts of a pattern as the name pattern splits and folds them, keeping those made of
// ASCII only. A part with any other letter left after folding can never match an ASCII
// name, so ASCII names are matched against these bytes without being decoded.
std::vector<QByteArray> asciiParts(const QString &pattern)
{
    std::vector<QByteArray> parts;
    for (const QString &part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString folded = part.trimmed().toCaseFolded();
        if (folded.isEmpty())
            continue;
        const bool ascii =
            std::all_of(folded.cbegin(), folded.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii)
            parts.push_back(folded.toLatin1());
    }
    return parts;
}

// "*" and "?" over an ASCII name folded on the fly; the same walk as the name pattern's.
bool globAscii(const QByteArray &pattern, const char *name, std::uint32_t length)
{
    const qsizetype np = pattern.size();
    const char *p = pattern.constData();
    qsizetype i = 0, starP = -1;
    std::uint32_t n = 0, starN = 0;
    while (n < length) {
        if (i < np && p[i] == '*') {
            starP = i++;
            starN = n;
        } else if (i < np && (p[i] == '?' || p[i] == lowerAscii(name[n]))) {
            ++i, ++n;
        } else if (starP >= 0) {
            i = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (i < np && p[i] == '*')
        ++i;
    return i == np;
}

constexpr std::uint32_t PrefixBytes = 12;

// What a row is sorted by: its folded name, either the ASCII name lowered on the fly or,
// for the few others, the case-folded text. 16 bytes: a million of them are sorted at once.
struct SortKey
{
    static constexpr std::uint32_t FoldedBit = 0x80000000u;

    // An ASCII name: its first 12 lowered bytes, big-endian, in prefix and prefix2 (most
    // names differ in them). Another name: the index of its folded text in prefix.
    std::uint64_t prefix = 0;
    std::uint32_t prefix2 = 0;
    std::uint32_t tagged = 0; // the entry, with FoldedBit for a name that is not ASCII

    bool isFolded() const { return (tagged & FoldedBit) != 0; }
    std::uint32_t entry() const { return tagged & ~FoldedBit; }
};
static_assert(sizeof(SortKey) == 16);

int compareLengths(qsizetype a, qsizetype b)
{
    return a == b ? 0 : (a < b ? -1 : 1);
}

// Two ASCII names lowered, from byte `from` on; as memcmp over lowered copies would give.
int compareLowered(const char *a, std::uint32_t m, const char *b, std::uint32_t n,
                   std::uint32_t from)
{
    const std::uint32_t common = std::min(m, n);
    for (std::uint32_t i = from; i < common; ++i) {
        const auto x = static_cast<unsigned char>(lowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return compareLengths(m, n);
}

// Folded text against an ASCII name lowered, by UTF-16 code units, as
// QStringView::compare(QLatin1String) over a lowered copy would give.
int compareFoldedToAscii(QStringView folded, const char *name, std::uint32_t length)
{
    const qsizetype common = std::min<qsizetype>(folded.size(), length);
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = folded[i].unicode();
        const auto y = static_cast<char16_t>(static_cast<unsigned char>(lowerAscii(name[i])));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return compareLengths(folded.size(), length);
}

// The order of the list over one listing: by name without regard to case, names equal
// but for case by their bytes. ASCII names compare as lowered bytes; the others by their
// case-folded text, made once per name rather than in every comparison.
class NameOrder
{
public:
    explicit NameOrder(const platform::DirListing &listing) : m_listing(listing) {}

    SortKey key(std::uint32_t entry)
    {
        const auto &e = m_listing.entries[entry];
        SortKey key;
        key.tagged = entry;
        if (!isAscii(m_listing.nameData(e), e.length)) {
            key.tagged |= SortKey::FoldedBit;
            key.prefix = m_folded.size();
            m_folded.push_back(m_listing.name(e).toCaseFolded());
            return key;
        }
        // Names hold no NUL byte, so padding with zeros keeps the order of the bytes.
        const char *name = m_listing.nameData(e);
        for (std::uint32_t i = 0; i < PrefixBytes; ++i) {
            const unsigned byte =
                i < e.length ? static_cast<unsigned char>(lowerAscii(name[i])) : 0u;
            if (i < 8)
                key.prefix = (key.prefix << 8) | byte;
            else
                key.prefix2 = (key.prefix2 << 8) | byte;
        }
        return key;
    }

    bool less(const SortKey &a, const SortKey &b) const
    {
        const bool fa = a.isFolded();
        const bool fb = b.isFolded();
        if (!fa && !fb) {
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix;
            if (a.prefix2 != b.prefix2)
                return a.prefix2 < b.prefix2;
        }
        const auto &ea = m_listing.entries[a.entry()];
        const auto &eb = m_listing.entries[b.entry()];
        const char *na = m_listing.nameData(ea);
        const char *nb = m_listing.nameData(eb);
        int c = 0;
        if (!fa && !fb) {
            // The first bytes are equal; a name no longer than them equals the other.
            c = compareLowered(na, ea.length, nb, eb.length, PrefixBytes);
        } else if (fa && fb) {
            c = QStringView(folded(a)).compare(folded(b));
        } else if (fa) {
            c = compareFoldedToAscii(folded(a), nb, eb.length);
        } else {
            c = -compareFoldedToAscii(folded(b), na, ea.length);
        }
        if (c != 0)
            return c < 0;
        c = std::memcmp(na, nb, std::min(ea.length, eb.length));
        return c != 0 ? c < 0 : ea.length < eb.length;
    }

    void sort(std::vector<SortKey> &keys) const
    {
        std::sort(keys.begin(), keys.end(),
                  [this](const SortKey &a, const SortKey &b) { return less(a, b); });
    }

private:
    const QString &folded(const SortKey &k) const
    {
        return m_folded[static_cast<std::size_t>(k.prefix)];
    }

    const platform::DirListing &m_listing;
    std::vector<QString> m_folded;
};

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
    if (--openBatches > 0)
        return;
    std::vector<QPointer<FileListModel>> models;
    models.swap(waitingModels());
    for (const QPointer<FileListModel> &model : models) {
        if (model)
            model->update();
    }
}

FileListModel::FileListModel(const QString &dir, QObject *parent)
    : QAbstractListModel(parent), m_dir(dir), m_readDue(true)
{
    m_asciiParts = asciiParts(m_patternText);
}

void FileListModel::setDirectory(const QString &dir)
{
    beginResetModel();
    m_dir = dir;
    m_readDue = true;
    endResetModel();
    readLater();
}

void FileListModel::reload()
{
    beginResetModel();
    m_readDue = true;
    endResetModel();
    readLater();
}

void FileListModel::setPattern(const QString &pattern)
{
    beginResetModel();
    m_patternText = pattern;
    m_pattern = files::NamePattern(pattern);
    m_asciiParts = asciiParts(pattern);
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
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return QString();
    return m_listing.name(m_listing.entries[m_rows[static_cast<std::size_t>(row)]]);
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    update();
    return static_cast<int>(m_rows.size());
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    update();
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return platform::displayName(name(index.row()));
    return QVariant();
}

void FileListModel::update() const
{
    if (m_readDue) {
        m_readDue = false;
        platform::DirListing fresh;
        platform::listDirectory(m_dir, &fresh); // an unreadable directory lists nothing
        // The same directory under the same pattern: the last order mostly still holds.
        const bool again = !m_filterDue && m_listedDir == m_dir;
        if (!(again && reorder(fresh)))
            m_filterDue = true;
        m_listing = std::move(fresh);
        m_listedDir = m_dir;
    }
    if (m_filterDue) {
        m_filterDue = false;
        rebuild();
    }
}

bool FileListModel::matches(const platform::DirListing::Entry &e) const
{
    return matchesIn(m_listing, e);
}

bool FileListModel::matchesIn(const platform::DirListing &listing,
                              const platform::DirListing::Entry &e) const
{
    if (m_pattern.matchesEverything())
        return true;
    const char *name = listing.nameData(e);
    if (!isAscii(name, e.length))
        return m_pattern.matches(listing.name(e));
    return std::any_of(m_asciiParts.cbegin(), m_asciiParts.cend(),
                       [&](const QByteArray &part) { return globAscii(part, name, e.length); });
}

void FileListModel::rebuild() const
{
    NameOrder order(m_listing);
    std::vector<SortKey> keys;
    keys.reserve(m_listing.entries.size());
    for (std::uint32_t i = 0; i < m_listing.entries.size(); ++i) {
        const auto &e = m_listing.entries[i];
        if (e.type == platform::EntryType::File && matches(e))
            keys.push_back(order.key(i));
    }
    order.sort(keys);
    m_rows.resize(keys.size());
    std::transform(keys.cbegin(), keys.cend(), m_rows.begin(),
                   [](const SortKey &k) { return k.entry(); });
    m_rows.shrink_to_fit();
}

bool FileListModel::reorder(const platform::DirListing &fresh) const
{
    std::vector<std::int32_t> oldToNew;
    std::vector<std::uint32_t> added;
    if (!pairListings(m_listing, fresh, oldToNew, added))
        return false;
    // An entry kept its name but may have changed its kind (a link now pointing elsewhere).
    for (std::size_t i = 0; i < oldToNew.size(); ++i) {
        const std::int32_t j = oldToNew[i];
        if (j >= 0 && m_listing.entries[i].type != platform::EntryType::File &&
            fresh.entries[static_cast<std::size_t>(j)].type == platform::EntryType::File)
            added.push_back(static_cast<std::uint32_t>(j));
    }

    // The rows still shown keep their order; only the new ones need a place.
    std::vector<std::uint32_t> kept;
    kept.reserve(m_rows.size());
    for (std::uint32_t row : m_rows) {
        const std::int32_t j = oldToNew[row];
        if (j >= 0 && fresh.entries[static_cast<std::size_t>(j)].type == platform::EntryType::File)
            kept.push_back(static_cast<std::uint32_t>(j));
    }
    NameOrder order(fresh);
    std::vector<SortKey> newKeys;
    for (std::uint32_t j : added) {
        const auto &e = fresh.entries[j];
        if (e.type == platform::EntryType::File && matchesIn(fresh, e))
            newKeys.push_back(order.key(j));
    }
    order.sort(newKeys);

    std::vector<std::uint32_t> rows;
    rows.reserve(kept.size() + newKeys.size());
    auto from = kept.cbegin();
    for (const SortKey &key : newKeys) {
        const auto at = std::partition_point(
            from, kept.cend(), [&](std::uint32_t j) { return order.less(order.key(j), key); });
        rows.insert(rows.end(), from, at);
        rows.push_back(key.entry());
        from = at;
    }
    rows.insert(rows.end(), from, kept.cend());
    m_rows = std::move(rows);
    return true;
}

} // namespace panes
