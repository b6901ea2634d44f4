#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>

class QWidget;

// Windows the program shows once at a time: the settings dialog, the help window, the about
// box and the small pane dialogs. The one instance is the visible window of its type and
// object name among owner's own windows (its direct children), or among the windows without
// an owner when owner is null. A window counts as gone once it is closed, though the event
// loop deletes it only later: closing hides it, and every window shown here is shown at once.
namespace widgets {

// The open window of that type and name, or null.
QWidget *openWindow(QWidget *owner, const QString &name, const QMetaObject &type);

// Shows window: a new one is shown and made active; an open one is shown again as it stands,
// in front (raised) and made active.
void bringForward(QWidget &window, bool isNew);

template <class T> T *openInstance(QWidget *owner, const QString &name)
{
    return static_cast<T *>(openWindow(owner, name, T::staticMetaObject));
}

// The window command: make() builds a new window when none is open (placed and owned by
// owner, named name, not modal: the window's constructor decides those), then prepare runs on
// the new or the open one, and bringForward shows it.
template <class T>
T *showSingleInstance(QWidget *owner, const QString &name, const std::function<T *()> &make,
                      const std::function<void(T &)> &prepare = nullptr)
{
    T *window = openInstance<T>(owner, name);
    const bool isNew = !window;
    if (isNew)
        window = make();
    if (prepare)
        prepare(*window);
    bringForward(*window, isNew);
    return window;
}

} // namespace widgets
