#pragma once

#include <cstddef>

namespace platform {

// Hands the memory the program has freed but the allocator still holds back to the system,
// from every thread's pool. A large buffer made and freed on a worker otherwise stays with
// that worker's pool while the window's thread takes new pages for its own.
void returnFreeMemory();

// Asks for the whole 2 MiB pages inside [data, data + length) to be backed by huge pages
// when first written. Filling a buffer of tens of MiB page by page costs a fault per
// 4 KiB, which on a virtual machine is most of the time of listing a big folder. Only
// pages written ever take memory, as before; a no-op where the system has no such pages.
void preferHugePages(const void *data, std::size_t length);

} // namespace platform
