/*
 * Helpers the list controls share: raising KeyDown through a callback that may consume the key,
 * and setting a control's background in its palette.
 */
#include "gui/panes/listcontrol.h"

#include "gui/panes/keys.h"

#include <QKeyEvent>
#include <QWidget>

namespace panes {

bool raiseKeyDown(QKeyEvent *event, const std::function<void(int &, Qt::KeyboardModifiers)> &raise)
{
    int code = keyCodeOf(event);
    if (code == 0)
        return false; // a key without a code is the control's own
    raise(code, event->modifiers());
    // A nonzero code after the handlers means nobody consumed it, so the event stays unaccepted
    // for the control to act on.
    if (code != 0)
        return false;
    event->accept();
    return true;
}

void setControlBackColor(QWidget *control, const QColor &color)
{
    QPalette p = control->palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Button, color);
    control->setPalette(p);
}

} // namespace panes
