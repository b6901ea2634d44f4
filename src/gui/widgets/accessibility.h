#pragma once

#include <QAccessible>

class QAbstractItemView;
class QWidget;

namespace widgets {

// Exposes window, a top-level widget that is not a QDialog or QMainWindow, to assistive
// tools in the given role (a dialog, a frame) with its title as its name, instead of as
// a bare client area.
void setAccessibleWindowRole(QWidget *window, QAccessible::Role role);

// Has a screen reader speak the highlighted entry of list (its current item) when the list
// takes the focus: the entry is announced as the focused child after the list itself. Moves
// within the list and selection changes are announced by Qt's item views.
void announceHighlightedEntry(QAbstractItemView &list);

// Ties control to caption for assistive tools (the relation "labelled by") where no label
// shows that caption as its buddy, as for a box whose caption is a radio button, or a combo
// box that the bridge names by its text: a label with that text, never shown, beside it.
void tieToCaption(QWidget &control, const QString &caption);

} // namespace widgets
