#pragma once

// How the process hands memory back to the system.
namespace platform {

// Blocks of 128 KiB and more are mapped on their own and go back to the system when
// freed. The C library otherwise raises that threshold each time such a block is freed,
// and the listings of a folder of a million names (tens of MiB, made and freed on every
// read) then come from the heap and stay with the process after their use. Call once,
// first thing in main.
void returnLargeBlocksWhenFreed();

} // namespace platform
