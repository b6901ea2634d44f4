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

// The first PrefixBytes bytes of text into the key's integers, each code unit written as
// UTF-8 writes a code point of its value (a surrogate too): the bytes keep the order of
// the code units, and an ASCII unit is its own byte, as in an ASCII name's key. No byte is
// 0, so the zeros of a short text order it before its longer ones.
void putCodeUnits(NameOrder::Key &key, QStringView text)
{
    std::uint32_t n = 0;
    const auto put = [&](unsigned byte) {
        if (n >= PrefixBytes)
            return;
        std::uint64_t &word = n < 8 ? key.prefix : key.prefix2;
        word |= static_cast<std::uint64_t>(byte & 0xFFU) << (8 * (7 - n % 8));
        ++n;
    };
    for (const QChar c : text) {
        if (n >= PrefixBytes)
            break;
        const unsigned u = c.unicode();
        if (u < 0x80) {
            put(u);
        } else if (u < 0x800) {
            put(0xC0U | (u >> 6));
            put(0x80U | (u & 0x3FU));
        } else {
            put(0xE0U | (u >> 12));
            put(0x80U | ((u >> 6) & 0x3FU));
            put(0x80U | (u & 0x3FU));
        }
    }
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
        const QString text = m_listing.name(e).toCaseFolded();
        if (m_foldedStart.empty())
            m_foldedStart.push_back(0);
        key.folded = static_cast<std::int32_t>(m_foldedStart.size() - 1);
        m_foldedText.insert(m_foldedText.end(), text.utf16(), text.utf16() + text.size());
        m_foldedStart.push_back(static_cast<std::uint32_t>(m_foldedText.size()));
        putCodeUnits(key, text);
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
    return this->folded(folded).compare(QLatin1String(lowered.constData(), lowered.size()));
}

bool NameOrder::less(const Key &a, const Key &b) const
{
    const auto &ea = m_listing.entries[a.entry];
    const auto &eb = m_listing.entries[b.entry];
    // Every key holds its name's first folded bytes in the same form.
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix;
    if (a.prefix2 != b.prefix2)
        return a.prefix2 < b.prefix2;
    int c = 0;
    if (a.folded < 0 && b.folded < 0) {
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
        c = folded(a).compare(folded(b));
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

QStringView NameOrder::folded(const Key &k) const
{
    const auto i = static_cast<std::size_t>(k.folded);
    return QStringView(m_foldedText.data() + m_foldedStart[i],
                       static_cast<qsizetype>(m_foldedStart[i + 1] - m_foldedStart[i]));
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
