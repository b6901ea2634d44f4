#include "panes/filelistmodel.h"

#include "platform/namecodec.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace panes {

namespace {

bool isAscii(const char *p, std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    }
    return true;
}

int asciiFoldCompare(const char *a, std::uint32_t na, const char *b, std::uint32_t nb)
{
    const std::uint32_t n = std::min(na, nb);
    for (std::uint32_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

} // namespace

FileListModel::FileListModel(QObject *parent) : QAbstractListModel(parent)
{
}

bool FileListModel::load(const QString &dir)
{
    m_dir = dir;
    const bool ok = platform::listDirectory(dir, &m_listing);
    rebuild();
    return ok;
}

void FileListModel::setPattern(const QString &pattern)
{
    m_patternText = pattern;
    m_pattern = platform::NamePattern(pattern);
    rebuild();
}

QString FileListModel::name(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return QString();
    return m_listing.name(m_listing.entries[m_rows[static_cast<std::size_t>(row)]]);
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return platform::displayName(name(index.row()));
    return QVariant();
}

void FileListModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    const auto &entries = m_listing.entries;
    m_rows.reserve(entries.size());
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        const auto &e = entries[i];
        if (e.type != platform::EntryType::File)
            continue;
        if (!m_pattern.matchesEverything() && !m_pattern.matches(m_listing.name(e)))
            continue;
        m_rows.push_back(i);
    }

    // ASCII names compare byte by byte, folded; the few others by their case-folded
    // text, computed once here rather than in every comparison.
    std::unordered_map<std::uint32_t, QString> folded;
    for (std::uint32_t i : m_rows) {
        const auto &e = entries[i];
        if (!isAscii(m_listing.nameData(e), e.length))
            folded.emplace(i, m_listing.name(e).toCaseFolded());
    }
    const auto less = [&](std::uint32_t x, std::uint32_t y) {
        const auto &a = entries[x];
        const auto &b = entries[y];
        const char *pa = m_listing.nameData(a);
        const char *pb = m_listing.nameData(b);
        int c = 0;
        const auto fa = folded.find(x);
        const auto fb = folded.find(y);
        if (fa == folded.end() && fb == folded.end()) {
            c = asciiFoldCompare(pa, a.length, pb, b.length);
        } else {
            const QString sa = fa != folded.end() ? fa->second : m_listing.name(a).toCaseFolded();
            const QString sb = fb != folded.end() ? fb->second : m_listing.name(b).toCaseFolded();
            c = QString::compare(sa, sb, Qt::CaseSensitive);
        }
        if (c != 0)
            return c < 0;
        const int raw = std::memcmp(pa, pb, std::min(a.length, b.length));
        return raw != 0 ? raw < 0 : a.length < b.length;
    };
    std::sort(m_rows.begin(), m_rows.end(), less);
    endResetModel();
}

} // namespace panes
