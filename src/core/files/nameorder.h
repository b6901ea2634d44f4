#pragma once

#include "core/platform/fs.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace files {

// The order of both lists, the directory list and the file list: by name without regard
// to case (Unicode case folding, compared as UTF-16), names equal but for case by their
// bytes. A name's key is made once from the listing's bytes: an ASCII name is compared as
// its lowered bytes (the first 16 of them as two integers in the key, the rest lowered as
// they are compared, which few pairs ever reach), other names by their case-folded text,
// whose first code units are in the key too, written so that their bytes keep the order of
// the code units and an ASCII name's lowered bytes are its own: most pairs of any two names
// are told apart by the key's integers alone. Comparing UTF-8 bytes where the names tie
// gives the order of their decoded text, as every pair of characters that fold alike
// encodes in the same order in both.
class NameOrder
{
public:
    // 24 bytes: a million of them are sorted at once.
    struct Key
    {
        std::uint64_t prefix = 0;  // the first 8 bytes of the folded name, big-endian
        std::uint64_t prefix2 = 0; // the next 8
        std::int32_t folded = -1;  // index of the folded text, or -1 for an ASCII name
        std::uint32_t entry = 0;   // index into the listing's entries
    };

    // The listing must outlive the order and stay unchanged.
    explicit NameOrder(const platform::DirListing &listing);

    Key key(std::uint32_t entry);
    bool less(const Key &a, const Key &b) const;
    void sort(std::vector<Key> &keys) const;
    // The entries of keys in order. keys is left in an unspecified order. A long list is
    // sorted in two halves at once, on this thread and one more, and the halves merged
    // straight into the result.
    std::vector<std::uint32_t> sortedEntries(std::vector<Key> &keys) const;

private:
    QStringView folded(const Key &k) const;
    // An ASCII name against a folded one: the ASCII name's lowered bytes as Latin-1 text.
    int compareFoldedWithAscii(const Key &folded, const Key &ascii) const;

    const platform::DirListing &m_listing;
    // The folded texts one after another, and where each begins: no allocation per name.
    std::vector<char16_t> m_foldedText;
    std::vector<std::uint32_t> m_foldedStart;
};

// The entries of listing of the given type, as indexes into its entries, in that order.
std::vector<std::uint32_t> sortedEntries(const platform::DirListing &listing,
                                         platform::EntryType type);

} // namespace files
