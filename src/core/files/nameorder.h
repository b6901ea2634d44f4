#pragma once

#include "core/platform/fs.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace files {

// The order of both lists, the directory list and the file list: by name without regard
// to case (Unicode case folding, compared as UTF-16), names equal but for case by their
// bytes.
//
// Every name is compared as its folded form: the folded text's code units each written as
// UTF-8 writes a code point of its value (a surrogate too), so that the order of these
// bytes is the order of the code units and an ASCII name's folded form is its lowered
// bytes. No byte of it is 0. A key holds 12 bytes of that form and the entry: the bytes
// from the start (depth 0), or, while names alike in their first bytes are told apart, the
// next 12 (depth 1, 2, ...), made from the name's bytes as they are needed. No folded copy
// of a name is kept, so a million names cost their keys and nothing more. Comparing UTF-8
// bytes where the folded forms tie gives the order of their decoded text, as every pair of
// characters that fold alike encodes in the same order in both.
class NameOrder
{
public:
    // 16 bytes: a million of them are sorted at once.
    struct Key
    {
        std::uint64_t prefix = 0;  // 8 bytes of the folded form, big-endian
        std::uint32_t prefix2 = 0; // the next 4
        std::uint32_t entry = 0;   // index into the listing's entries
    };

    // The listing must outlive the order and stay unchanged.
    explicit NameOrder(const platform::DirListing &listing);

    // The key of an entry, holding the first bytes of its folded form. Safe to call from
    // several threads at once.
    Key key(std::uint32_t entry) const;
    // The order of two keys made by key().
    bool less(const Key &a, const Key &b) const;
    // Sorts keys made by key(); they are left as key() made them.
    void sort(std::vector<Key> &keys) const;
    // The entries of keys in order. keys is left in an unspecified state. A long list is
    // split at a median key in two parts, which are sorted at once, on this thread and one
    // more.
    std::vector<std::uint32_t> sortedEntries(std::vector<Key> &keys) const;
    // The entries of the listing for which wanted(entry) holds, in order. A long listing is
    // keyed in two halves at once, wanted being called from two threads.
    std::vector<std::uint32_t>
    sortedEntries(const std::function<bool(std::uint32_t)> &wanted) const;

private:
    Key keyAt(std::uint32_t entry, std::uint32_t depth) const;
    // Sorts keys of depth depth, going deeper where their bytes tie.
    void sortRange(Key *first, Key *last, std::uint32_t depth) const;
    // The same for keys already in the order of their bytes at that depth.
    void sortTies(Key *first, Key *last, std::uint32_t depth) const;
    bool bytesLess(std::uint32_t a, std::uint32_t b) const;

    const platform::DirListing &m_listing;
};

// Reads dir into *listing (as platform::listDirectory) and gives in *sorted its entries for
// which wanted(entry) holds, in order. The keys are made while the directory is still being
// read, wanted being called from another thread; listed, when given, is called once the
// listing is whole, before the sorting. False, with *error set, when dir cannot be read.
bool listSorted(const QString &dir, platform::DirListing *listing,
                const std::function<bool(std::uint32_t)> &wanted,
                std::vector<std::uint32_t> *sorted, int *error = nullptr,
                const std::function<void()> &listed = {});

// The entries of listing of the given type, as indexes into its entries, in that order.
std::vector<std::uint32_t> sortedEntries(const platform::DirListing &listing,
                                         platform::EntryType type);

} // namespace files
