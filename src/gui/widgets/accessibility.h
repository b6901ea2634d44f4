#pragma once

#include <QAccessible>

class QWidget;

namespace widgets {

// Exposes window, a top-level widget that is not a QDialog or QMainWindow, to assistive
// tools in the given role (a dialog, a frame) with its title as its name, instead of as
// a bare client area.
void setAccessibleWindowRole(QWidget *window, QAccessible::Role role);

} // namespace widgets
