#include "core/files/nameorder.h"

#include "core/files/ascii.h"

#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

namespace files {

namespace {

constexpr std::uint32_t PrefixBytes = 16;

int compareLengths(std::uint32_t a, std::uint32_t b)
{
    return a == b ? 0 : (a < b ? -1 : 1);
}

} // namespace

NameOrder::NameOrder(const platform::DirListing &listing) : m_listing(listing)
{
}

NameOrder::Key NameOrder::key(std::uint32_t entry)
{
    const auto &e = m_listing.entries[entry];
    Key key;
    key.entry = entry;
    const char *name = m_listing.nameData(e);
    if (!isAscii(name, e.length)) {
        key.folded = static_cast<std::int32_t>(m_folded.size());
        m_folded.push_back(m_listing.name(e).toCaseFolded());
        return key;
    }
    // Names hold no NUL byte, so padding with zeros keeps the order of the bytes.
    for (std::uint32_t i = 0; i < PrefixBytes; ++i) {
        std::uint64_t &word = i < 8 ? key.prefix : key.prefix2;
        word = (word << 8) | (i < e.length ? static_cast<unsigned char>(lowerAscii(name[i])) : 0U);
    }
    return key;
}

int NameOrder::compareFoldedWithAscii(const Key &folded, const Key &ascii) const
{
    const auto &e = m_listing.entries[ascii.entry];
    QVarLengthArray<char, 256> lowered(e.length);
    std::transform(m_listing.nameData(e), m_listing.nameData(e) + e.length, lowered.data(),
                   lowerAscii);
    return QStringView(this->folded(folded))
        .compare(QLatin1String(lowered.constData(), lowered.size()));
}

bool NameOrder::less(const Key &a, const Key &b) const
{
    const auto &ea = m_listing.entries[a.entry];
    const auto &eb = m_listing.entries[b.entry];
    int c = 0;
    if (a.folded < 0 && b.folded < 0) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        if (a.prefix2 != b.prefix2)
            return a.prefix2 < b.prefix2;
        // The first bytes are equal; a name no longer than them equals the other.
        const std::uint32_t n = std::min(ea.length, eb.length);
        const char *x = m_listing.nameData(ea);
        const char *y = m_listing.nameData(eb);
        for (std::uint32_t i = PrefixBytes; i < n && c == 0; ++i)
            c = static_cast<unsigned char>(lowerAscii(x[i])) -
                static_cast<unsigned char>(lowerAscii(y[i]));
        if (c == 0)
            c = compareLengths(ea.length, eb.length);
    } else if (a.folded >= 0 && b.folded >= 0) {
        c = QStringView(folded(a)).compare(folded(b));
    } else if (a.folded >= 0) {
        c = compareFoldedWithAscii(a, b);
    } else {
        c = -compareFoldedWithAscii(b, a);
    }
    if (c != 0)
        return c < 0;
    c = std::memcmp(m_listing.nameData(ea), m_listing.nameData(eb), std::min(ea.length, eb.length));
    return c != 0 ? c < 0 : ea.length < eb.length;
}

void NameOrder::sort(std::vector<Key> &keys) const
{
    std::sort(keys.begin(), keys.end(), [this](const Key &a, const Key &b) { return less(a, b); });
}

std::vector<std::uint32_t> NameOrder::sortedEntries(std::vector<Key> &keys) const
{
    constexpr std::size_t TwoThreadsFrom = 50000;
    std::vector<std::uint32_t> sorted;
    sorted.reserve(keys.size());
    const auto byName = [this](const Key &a, const Key &b) { return less(a, b); };
    if (keys.size() < TwoThreadsFrom || std::thread::hardware_concurrency() < 2) {
        std::sort(keys.begin(), keys.end(), byName);
        for (const Key &k : keys)
            sorted.push_back(k.entry);
        return sorted;
    }
    // The order reads only the listing and the folded texts, both fixed by now.
    const auto middle = keys.begin() + static_cast<std::ptrdiff_t>(keys.size() / 2);
    std::thread first([&] { std::sort(keys.begin(), middle, byName); });
    std::sort(middle, keys.end(), byName);
    first.join();
    auto a = keys.cbegin();
    auto b = std::as_const(keys).begin() + (middle - keys.begin());
    const auto aEnd = b;
    const auto bEnd = keys.cend();
    while (a != aEnd && b != bEnd)
        sorted.push_back(less(*b, *a) ? (b++)->entry : (a++)->entry);
    for (; a != aEnd; ++a)
        sorted.push_back(a->entry);
    for (; b != bEnd; ++b)
        sorted.push_back(b->entry);
    return sorted;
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
    return order.sortedEntries(keys);
}

} // namespace files
