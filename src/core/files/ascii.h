#pragma once

#include <cstddef>

// Byte helpers for names kept as the bytes the system gave: most names are plain ASCII,
// and the lists sort and match those without decoding them. Inline, as the sort and the
// match call them once per byte.
namespace files {

// The letter lowered, as case folding lowers an ASCII letter; every other byte as it is.
constexpr char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Whether every byte is below 0x80.
inline bool isAscii(const char *bytes, std::size_t length)
{
    unsigned char any = 0;
    for (std::size_t i = 0; i < length; ++i)
        any |= static_cast<unsigned char>(bytes[i]);
    return any < 0x80;
}

} // namespace files
