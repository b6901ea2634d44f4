#pragma once

namespace platform {

// Hands the memory the program has freed but the allocator still holds back to the system,
// from every thread's pool. A large buffer made and freed on a worker otherwise stays with
// that worker's pool while the window's thread takes new pages for its own.
void returnFreeMemory();

} // namespace platform
