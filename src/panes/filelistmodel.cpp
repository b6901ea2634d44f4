#include "panes/filelistmodel.h"

#include "platform/namecodec.h"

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
        if (i < np && (p[i] == '?' || p[i] == lowerAscii(name[n]))) {
            ++i, ++n;
        } else if (i < np && p[i] == '*') {
            starP = i++;
            starN = n;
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

// What a row is sorted by: its folded name, either the ASCII name lowered in place or,
// for the few others, the case-folded text.
struct SortKey
{
    std::uint32_t offset = 0; // into the listing's names and their lowered copy
    std::uint32_t length = 0;
    std::int32_t folded = -1; // index of the folded text, or -1 for an ASCII name
    std::uint32_t entry = 0;
};

int compareLengths(std::uint32_t a, std::uint32_t b)
{
    return a == b ? 0 : (a < b ? -1 : 1);
}

} // namespace

FileListModel::FileListModel(QObject *parent) : QAbstractListModel(parent)
{
    m_asciiParts = asciiParts(m_patternText);
}

void FileListModel::setDirectory(const QString &dir)
{
    beginResetModel();
    m_dir = dir;
    m_readDue = true;
    endResetModel();
}

void FileListModel::reload()
{
    beginResetModel();
    m_readDue = true;
    endResetModel();
}

void FileListModel::setPattern(const QString &pattern)
{
    beginResetModel();
    m_patternText = pattern;
    m_pattern = platform::NamePattern(pattern);
    m_asciiParts = asciiParts(pattern);
    m_filterDue = true;
    endResetModel();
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
        m_filterDue = true;
        platform::listDirectory(m_dir, &m_listing); // an unreadable directory lists nothing
    }
    if (m_filterDue) {
        m_filterDue = false;
        rebuild();
    }
}

bool FileListModel::matches(const platform::DirListing::Entry &e) const
{
    if (m_pattern.matchesEverything())
        return true;
    const char *name = m_listing.nameData(e);
    if (!isAscii(name, e.length))
        return m_pattern.matches(m_listing.name(e));
    return std::any_of(m_asciiParts.cbegin(), m_asciiParts.cend(),
                       [&](const QByteArray &part) { return globAscii(part, name, e.length); });
}

void FileListModel::rebuild() const
{
    const auto &entries = m_listing.entries;
    const char *names = m_listing.names.constData();

    // ASCII names sort by their lowered bytes, compared with memcmp; the others by their
    // case-folded text, made once here rather than in every comparison.
    QByteArray lowered(m_listing.names.size(), Qt::Uninitialized);
    std::transform(names, names + m_listing.names.size(), lowered.data(), lowerAscii);
    const char *low = lowered.constData();
    std::vector<QString> foldedNames;
    std::vector<SortKey> keys;
    keys.reserve(entries.size());
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        const auto &e = entries[i];
        if (e.type != platform::EntryType::File || !matches(e))
            continue;
        SortKey key;
        key.offset = e.offset;
        key.length = e.length;
        key.entry = i;
        if (!isAscii(names + e.offset, e.length)) {
            key.folded = static_cast<std::int32_t>(foldedNames.size());
            foldedNames.push_back(m_listing.name(e).toCaseFolded());
        }
        keys.push_back(key);
    }

    const auto less = [&](const SortKey &a, const SortKey &b) {
        int c = 0;
        if (a.folded < 0 && b.folded < 0) {
            c = std::memcmp(low + a.offset, low + b.offset, std::min(a.length, b.length));
            if (c == 0)
                c = compareLengths(a.length, b.length);
        } else if (a.folded >= 0 && b.folded >= 0) {
            c = QStringView(foldedNames[static_cast<std::size_t>(a.folded)])
                    .compare(foldedNames[static_cast<std::size_t>(b.folded)]);
        } else if (a.folded >= 0) {
            c = QStringView(foldedNames[static_cast<std::size_t>(a.folded)])
                    .compare(QLatin1String(low + b.offset, b.length));
        } else {
            c = -QStringView(foldedNames[static_cast<std::size_t>(b.folded)])
                     .compare(QLatin1String(low + a.offset, a.length));
        }
        if (c != 0)
            return c < 0;
        // Names equal but for case keep one fixed order: by their bytes.
        c = std::memcmp(names + a.offset, names + b.offset, std::min(a.length, b.length));
        return c != 0 ? c < 0 : a.length < b.length;
    };
    std::sort(keys.begin(), keys.end(), less);

    m_rows.resize(keys.size());
    std::transform(keys.cbegin(), keys.cend(), m_rows.begin(),
                   [](const SortKey &k) { return k.entry; });
    m_rows.shrink_to_fit();
}

} // namespace panes
