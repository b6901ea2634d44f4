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

// path with the separator appended, unless it already ends in one (a drive root).
QString DirWithSeparator(const QString &path);
// A directory path that ends in the separator is the root of a drive.
bool isDriveRoot(const QString &path);

} // namespace panes
