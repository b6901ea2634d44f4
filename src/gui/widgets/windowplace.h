#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// Places top-level windows on the screen with the window manager's frame taken into account.
// On X11 a window is framed only after it is shown, and Qt then reads where the frame went;
// so each function is called before the window is first shown (or once it is framed), and
// leaves the frame to the window manager by telling it which corner the place is for.
namespace widgets {

// Puts the outer corner of the window (frame included) at topLeft.
void placeOuterCorner(QWidget &window, const QPoint &topLeft);
// Puts the outer corner at topLeft as placeOuterCorner does, then keeps the window on the
// screen that holds the most of it (keptOnScreen on its available area); once the window
// manager has framed it, the frame is kept there too.
void placeOuterCornerOnScreen(QWidget &window, const QPoint &topLeft);
// The outer rectangle of a window kept wholly on area: moved in as far as needed. One larger
// than the area is made smaller, but not below minimum (an outer size); one that is still
// larger keeps its top-left corner on the area.
QRect keptOnScreen(const QRect &outer, const QRect &area, const QSize &minimum);
// Puts the top-left corner of the window's client area at topLeft; the frame goes around it.
void placeClientArea(QWidget &window, const QPoint &topLeft);
// Centres the window, frame included, on the available area of screen (none: the primary
// screen). A window larger than that area is first made smaller to fit it. The frame of a
// window not yet shown is taken to be that of its owner's window, which the same window
// manager framed.
void centreOnScreen(QWidget &window, const QScreen *screen);

// Whether the platform tells where a window is on the screen. Wayland does not: there a
// window's place is the compositor's, and what Qt reports is made up.
bool windowPositionsKnown();

} // namespace widgets
