#include "core/files/nameorder.h"

#include "core/files/ascii.h"

#include <QStringView>

#include <algorithm>
#include <cstring>

namespace files {

namespace {

constexpr std::uint32_t PrefixBytes = 16;

int compareLengths(std::uint32_t a, std::uint32_t b)
{
    return a == b ? 0 : (a < b ? -1 : 1);
}

} // namespace

NameOrder::NameOrder(const platform::DirListing &listing)
    : m_listing(listing), m_lowered(listing.names.size(), Qt::Uninitialized)
{
    const char *names = listing.names.constData();
    std::transform(names, names + listing.names.size(), m_lowered.data(), lowerAscii);
}

NameOrder::Key NameOrder::key(std::uint32_t entry)
{
    const auto &e = m_listing.entries[entry];
    Key key;
    key.offset = e.offset;
    key.length = e.length;
    key.entry = entry;
    if (!isAscii(m_listing.nameData(e), e.length)) {
        key.folded = static_cast<std::int32_t>(m_folded.size());
        m_folded.push_back(m_listing.name(e).toCaseFolded());
        return key;
    }
    // Names hold no NUL byte, so padding with zeros keeps the order of the bytes.
    const char *low = m_lowered.constData() + e.offset;
    for (std::uint32_t i = 0; i < PrefixBytes; ++i) {
        std::uint64_t &word = i < 8 ? key.prefix : key.prefix2;
        word = (word << 8) | (i < e.length ? static_cast<unsigned char>(low[i]) : 0U);
    }
    return key;
}

bool NameOrder::less(const Key &a, const Key &b) const
{
    const char *low = m_lowered.constData();
    int c = 0;
    if (a.folded < 0 && b.folded < 0) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        if (a.prefix2 != b.prefix2)
            return a.prefix2 < b.prefix2;
        // The first bytes are equal; a name no longer than them equals the other.
        const std::uint32_t n = std::min(a.length, b.length);
        if (n > PrefixBytes)
            c = std::memcmp(low + a.offset + PrefixBytes, low + b.offset + PrefixBytes,
                            n - PrefixBytes);
        if (c == 0)
            c = compareLengths(a.length, b.length);
    } else if (a.folded >= 0 && b.folded >= 0) {
        c = QStringView(folded(a)).compare(folded(b));
    } else if (a.folded >= 0) {
        c = QStringView(folded(a)).compare(QLatin1String(low + b.offset, b.length));
    } else {
        c = -QStringView(folded(b)).compare(QLatin1String(low + a.offset, a.length));
    }
    if (c != 0)
        return c < 0;
    const char *names = m_listing.names.constData();
    c = std::memcmp(names + a.offset, names + b.offset, std::min(a.length, b.length));
    return c != 0 ? c < 0 : a.length < b.length;
}

void NameOrder::sort(std::vector<Key> &keys) const
{
    std::sort(keys.begin(), keys.end(), [this](const Key &a, const Key &b) { return less(a, b); });
}

const QString &NameOrder::folded(const Key &k) const
{
    return m_folded[static_cast<std::size_t>(k.folded)];
}

std::vector<std::uint32_t> sortedEntries(const platform::DirListing &listing,
                                         platform::EntryType type)
{
    NameOrder order(listing);
    std::vector<NameOrder::Key> keys;
    for (std::uint32_t i = 0; i < listing.entries.size(); ++i) {
        if (listing.entries[i].type == type)
            keys.push_back(order.key(i));
    }
    order.sort(keys);
    std::vector<std::uint32_t> sorted(keys.size());
    std::transform(keys.cbegin(), keys.cend(), sorted.begin(),
                   [](const NameOrder::Key &k) { return k.entry; });
    return sorted;
}

} // namespace files
