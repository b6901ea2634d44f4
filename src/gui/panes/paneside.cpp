/*
 * Gives each pane side its full-width mark for text shown to the user.
 */
#include "gui/panes/paneside.h"

namespace panes {

QString sideMark(PaneSide side)
{
    return side == PaneSide::Left ? QStringLiteral("Ｌ") : QStringLiteral("Ｒ");
}

} // namespace panes
