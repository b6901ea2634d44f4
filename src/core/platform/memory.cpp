#include "core/platform/memory.h"

#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>

namespace platform {

void returnFreeMemory()
{
    malloc_trim(0);
}

void preferHugePages(const void *data, std::size_t length)
{
    constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t last = (start + length) & ~(HugePage - 1);
    if (last <= first)
        return;
    // madvise takes a pointer that may be written through; it changes no byte.
    char *const bytes = const_cast<char *>(static_cast<const char *>(data));
    madvise(bytes + (first - start), last - first, MADV_HUGEPAGE);
}

} // namespace platform
