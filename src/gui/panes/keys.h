#pragma once

#include <QString>

class QKeyEvent;

namespace panes {

// Key codes the handlers speak: the classic virtual key numbers.
inline constexpr int KeyEnter = 13;
inline constexpr int KeyLeft = 37;
inline constexpr int KeyUp = 38;
inline constexpr int KeyRight = 39;
inline constexpr int KeyDown = 40;

// The key code of a key press (letters as upper-case ASCII, digits, F1.. as 112..);
// 0 for a key that has none. Handlers consume a key by setting its code to 0.
int keyCodeOf(const QKeyEvent *event);

// The process's current directory, as the lists show it on creation.
QString currentWorkingDirectory();

} // namespace panes
