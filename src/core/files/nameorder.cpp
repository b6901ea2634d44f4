#include "core/files/nameorder.h"

#include "core/files/ascii.h"
#include "core/platform/memory.h"
#include "core/platform/namecodec.h"

#include <QChar>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace files {

namespace {

constexpr std::uint32_t KeyBytes = 12;
// From this many names on, keys are made and sorted on two threads.
constexpr std::size_t TwoThreadsFrom = 50000;

// A function object, not a function: std::sort then inlines the comparison.
constexpr auto blockLess = [](const NameOrder::Key &a, const NameOrder::Key &b) {
    return a.prefix != b.prefix ? a.prefix < b.prefix : a.prefix2 < b.prefix2;
};

bool sameBlock(const NameOrder::Key &a, const NameOrder::Key &b)
{
    return a.prefix == b.prefix && a.prefix2 == b.prefix2;
}

// The folded form ends within the key's bytes: nothing further tells two such names apart
// but their bytes.
bool endsWithin(const NameOrder::Key &k)
{
    return (k.prefix2 & 0xFFU) == 0;
}

// Collects the bytes [from, from + KeyBytes) of a folded form written byte by byte.
class Block
{
public:
    explicit Block(std::uint32_t from) : m_from(from) {}

    bool full() const { return m_written >= m_from + KeyBytes; }

    void put(unsigned byte)
    {
        if (m_written >= m_from && m_written < m_from + KeyBytes)
            m_bytes[m_written - m_from] = static_cast<unsigned char>(byte);
        ++m_written;
    }

    // One code unit of the folded text, as UTF-8 writes a code point of its value.
    void putUnit(char16_t u)
    {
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

    void into(NameOrder::Key &key) const
    {
        for (std::uint32_t i = 0; i < 8; ++i)
            key.prefix = (key.prefix << 8) | m_bytes[i];
        for (std::uint32_t i = 8; i < KeyBytes; ++i)
            key.prefix2 = (key.prefix2 << 8) | m_bytes[i];
    }

private:
    std::uint32_t m_from = 0;
    std::uint32_t m_written = 0;
    unsigned char m_bytes[KeyBytes] = {};
};

} // namespace

namespace {

// The entries of keys in order, the keys' memory handed back. On a worker, the pages of
// many keys would stay with its pool while the window takes new ones.
std::vector<std::uint32_t> sortedAndFreed(const NameOrder &order, std::vector<NameOrder::Key> &keys)
{
    const bool many = keys.size() >= TwoThreadsFrom;
    std::vector<std::uint32_t> sorted = order.sortedEntries(keys);
    std::vector<NameOrder::Key>().swap(keys);
    if (many)
        platform::returnFreeMemory();
    return sorted;
}

} // namespace

NameOrder::NameOrder(const platform::DirListing &listing) : m_listing(listing)
{
}

NameOrder::Key NameOrder::key(std::uint32_t entry) const
{
    return keyAt(entry, 0);
}

NameOrder::Key NameOrder::keyAt(std::uint32_t entry, std::uint32_t depth) const
{
    const auto &e = m_listing.entries[entry];
    const char *name = m_listing.nameData(e);
    const std::uint32_t from = depth * KeyBytes;
    Key key;
    key.entry = entry;
    if (isAscii(name, std::min(e.length, from + KeyBytes))) {
        // Up to the key's last byte the folded form is the lowered name, byte for byte.
        const auto byteAt = [&](std::uint32_t i) {
            return i < e.length ? static_cast<unsigned char>(lowerAscii(name[i])) : 0U;
        };
        for (std::uint32_t i = from; i < from + 8; ++i)
            key.prefix = (key.prefix << 8) | byteAt(i);
        for (std::uint32_t i = from + 8; i < from + KeyBytes; ++i)
            key.prefix2 = (key.prefix2 << 8) | byteAt(i);
        return key;
    }
    Block block(from);
    for (std::uint32_t i = 0; i < e.length && !block.full();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            block.put(static_cast<unsigned char>(lowerAscii(static_cast<char>(c))));
            ++i;
            continue;
        }
        // Folding maps a code point to one code point, never across planes; a name's text
        // folds as its code points do one by one.
        int taken = 1;
        const char32_t folded =
            QChar::toCaseFolded(platform::decodeCodePoint(name + i, e.length - i, &taken));
        i += static_cast<std::uint32_t>(taken);
        if (QChar::requiresSurrogates(folded)) {
            block.putUnit(QChar::highSurrogate(folded));
            block.putUnit(QChar::lowSurrogate(folded));
        } else {
            block.putUnit(static_cast<char16_t>(folded));
        }
    }
    block.into(key);
    return key;
}

bool NameOrder::bytesLess(std::uint32_t a, std::uint32_t b) const
{
    const auto &ea = m_listing.entries[a];
    const auto &eb = m_listing.entries[b];
    const int c =
        std::memcmp(m_listing.nameData(ea), m_listing.nameData(eb), std::min(ea.length, eb.length));
    return c != 0 ? c < 0 : ea.length < eb.length;
}

bool NameOrder::less(const Key &a, const Key &b) const
{
    if (!sameBlock(a, b))
        return blockLess(a, b);
    Key x = a;
    Key y = b;
    for (std::uint32_t depth = 1; !endsWithin(x); ++depth) {
        x = keyAt(a.entry, depth);
        y = keyAt(b.entry, depth);
        if (!sameBlock(x, y))
            return blockLess(x, y);
    }
    return bytesLess(a.entry, b.entry);
}

void NameOrder::sortRange(Key *first, Key *last, std::uint32_t depth) const
{
    std::sort(first, last, blockLess);
    sortTies(first, last, depth);
}

void NameOrder::sortTies(Key *first, Key *last, std::uint32_t depth) const
{
    for (Key *run = first; run != last;) {
        Key *end = run + 1;
        while (end != last && sameBlock(*end, *run))
            ++end;
        if (end - run > 1) {
            if (endsWithin(*run)) {
                std::sort(run, end, [this](const Key &a, const Key &b) {
                    return bytesLess(a.entry, b.entry);
                });
            } else {
                for (Key *k = run; k != end; ++k)
                    *k = keyAt(k->entry, depth + 1);
                sortRange(run, end, depth + 1);
            }
        }
        run = end;
    }
}

void NameOrder::sort(std::vector<Key> &keys) const
{
    sortRange(keys.data(), keys.data() + keys.size(), 0);
    for (Key &k : keys)
        k = key(k.entry);
}

std::vector<std::uint32_t> NameOrder::sortedEntries(std::vector<Key> &keys) const
{
    constexpr std::size_t SampleSize = 1023;
    Key *const begin = keys.data();
    Key *const end = begin + keys.size();
    Key *middle = begin;
    if (keys.size() >= TwoThreadsFrom && std::thread::hardware_concurrency() >= 2) {
        // Names alike in their first bytes stay on one side, so each part sorts whole.
        std::vector<Key> sample;
        sample.reserve(SampleSize);
        for (std::size_t i = 0; i < SampleSize; ++i)
            sample.push_back(keys[i * keys.size() / SampleSize]);
        const auto median = sample.begin() + SampleSize / 2;
        std::nth_element(sample.begin(), median, sample.end(), blockLess);
        const Key pivot = *median;
        middle = std::partition(begin, end, [&](const Key &k) { return blockLess(k, pivot); });
    }
    if (middle == begin) {
        sortRange(begin, end, 0);
    } else {
        std::thread first([&] { std::sort(begin, middle, blockLess); });
        std::sort(middle, end, blockLess);
        first.join();
        // Names that tie in their first bytes cost far more where they are not ASCII, and
        // those gather on one side of the median: the ties are sorted in slices that both
        // threads take from one count, so that neither waits long for the other.
        constexpr std::size_t Slices = 64;
        std::vector<Key *> cuts;
        cuts.reserve(Slices + 1);
        cuts.push_back(begin);
        for (std::size_t i = 1; i < Slices; ++i) {
            Key *cut = std::max(cuts.back(), begin + i * keys.size() / Slices);
            while (cut != end && cut != begin && sameBlock(cut[-1], *cut))
                ++cut;
            cuts.push_back(cut);
        }
        cuts.push_back(end);
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            for (std::size_t i = next++; i < Slices; i = next++)
                sortTies(cuts[i], cuts[i + 1], 0);
        };
        std::thread other(work);
        work();
        other.join();
    }
    std::vector<std::uint32_t> sorted;
    sorted.reserve(keys.size());
    platform::preferHugePages(sorted.data(), sorted.capacity() * sizeof(std::uint32_t));
    for (const Key &k : keys)
        sorted.push_back(k.entry);
    return sorted;
}

std::vector<std::uint32_t>
NameOrder::sortedEntries(const std::function<bool(std::uint32_t)> &wanted) const
{
    const std::size_t n = m_listing.entries.size();
    std::vector<Key> keys;
    if (n < TwoThreadsFrom || std::thread::hardware_concurrency() < 2) {
        for (std::uint32_t i = 0; i < n; ++i) {
            if (wanted(i))
                keys.push_back(key(i));
        }
        return sortedEntries(keys);
    }
    // Each half of the listing counted, then keyed, on a thread of its own; the keys take
    // room for the wanted entries alone (a directory list wants few of a million).
    const auto half = static_cast<std::uint32_t>(n / 2);
    std::size_t firstCount = 0;
    std::size_t secondCount = 0;
    std::thread counting([&] {
        for (auto i = half; i < n; ++i)
            secondCount += wanted(i) ? 1 : 0;
    });
    for (std::uint32_t i = 0; i < half; ++i)
        firstCount += wanted(i) ? 1 : 0;
    counting.join();
    keys.reserve(firstCount + secondCount);
    platform::preferHugePages(keys.data(), keys.capacity() * sizeof(Key));
    keys.resize(firstCount + secondCount);
    std::thread second([&] {
        std::size_t k = firstCount;
        for (auto i = half; i < n; ++i) {
            if (wanted(i))
                keys[k++] = key(i);
        }
    });
    std::size_t k = 0;
    for (std::uint32_t i = 0; i < half; ++i) {
        if (wanted(i))
            keys[k++] = key(i);
    }
    second.join();
    return sortedAndFreed(*this, keys);
}

bool listSorted(const QString &dir, platform::DirListing *listing,
                const std::function<bool(std::uint32_t)> &wanted,
                std::vector<std::uint32_t> *sorted, int *error, const std::function<void()> &listed)
{
    const NameOrder order(*listing);
    std::vector<NameOrder::Key> keys;
    const auto took = [&](const platform::DirListing &part, std::size_t first, std::size_t last) {
        if (keys.capacity() == 0) {
            // Room for every entry the listing has room for: pages never written cost nothing.
            keys.reserve(std::max(part.entries.capacity(), last));
            platform::preferHugePages(keys.data(), keys.capacity() * sizeof(NameOrder::Key));
        }
        for (auto i = static_cast<std::uint32_t>(first); i < last; ++i) {
            if (wanted(i))
                keys.push_back(order.key(i));
        }
    };
    if (!platform::listDirectoryHanding(dir, listing, took, error))
        return false;
    if (listed)
        listed();
    *sorted = sortedAndFreed(order, keys);
    return true;
}

std::vector<std::uint32_t> sortedEntries(const platform::DirListing &listing,
                                         platform::EntryType type)
{
    return NameOrder(listing).sortedEntries(
        [&](std::uint32_t i) { return listing.entries[i].type == type; });
}

} // namespace files
