#pragma once

#include <QColor>
#include <Qt>

#include <functional>

class QKeyEvent;
class QWidget;

// What the three list controls share in raising their events.
namespace panes {

// Raises a control's KeyDown for a key press that has a key code: raise gets the code by
// reference. Returns true when a handler consumed the key (set the code to 0); the event is
// then accepted and the control must not act on it.
bool raiseKeyDown(QKeyEvent *event, const std::function<void(int &, Qt::KeyboardModifiers)> &raise);

// The control's background colour (BackColor): its base and, for a drop-down, its button.
void setControlBackColor(QWidget *control, const QColor &color);

} // namespace panes
