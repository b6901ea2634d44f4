#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

class QWidget;

// Lengths, fonts and colours of the windows, given in the units the design uses.
namespace platform {

// Twips (1/1440 inch) to device-independent pixels by the screen's logical DPI:
// 15 twips a pixel at 96 DPI. Rounds to the nearest pixel.
int twipsToPixels(double twips);
double pixelsToTwips(int pixels);
QRect twipsRect(double left, double top, double width, double height);
// Places widget at a rectangle given in twips, relative to its parent.
void placeInTwips(QWidget *widget, double left, double top, double width, double height);

// Registers substitutes for the design's Japanese font names ("ＭＳ ゴシック",
// "ＭＳ Ｐゴシック") so that an installed Japanese Gothic draws them. Call once.
void installFontSubstitutes();
// The design font of the given name, size in points and weight.
QFont designFont(const QString &family, double pointSize, bool bold = false);
QFont gothicFont(double pointSize, bool bold = false);  // "ＭＳ ゴシック"
QFont pGothicFont(double pointSize, bool bold = false); // "ＭＳ Ｐゴシック"

// System colours by the design's index: 5 is the window background (the palette's
// Base); 0 is the scroll bar colour, the classic light grey #C8C8C8.
QColor systemColor(int index);

} // namespace platform
