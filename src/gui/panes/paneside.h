#pragma once

#include <QString>

namespace panes {

enum class PaneSide
{
    Left,
    Right
};

inline PaneSide opposite(PaneSide side)
{
    return side == PaneSide::Left ? PaneSide::Right : PaneSide::Left;
}

// The side's mark in texts shown to the user: "Ｌ" or "Ｒ" (full-width).
QString sideMark(PaneSide side);

} // namespace panes
