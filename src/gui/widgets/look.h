#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QRect>

class QWidget;

// Lengths, fonts and colours of the windows, given in the units the design uses.
namespace widgets {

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
// The one line start-up prints to standard error when no installed font covers Japanese
// (given the families QFontDatabase lists for that writing system): every text would be
// boxes. It names the package that brings such a font. Empty when one is installed.
QString missingJapaneseFontNotice(const QStringList &japaneseFamilies);
// The design font of the given name, size in points and weight.
QFont designFont(const QString &family, double pointSize, bool bold = false);
QFont gothicFont(double pointSize, bool bold = false);  // "ＭＳ ゴシック"
QFont pGothicFont(double pointSize, bool bold = false); // "ＭＳ Ｐゴシック"

// Captions in the design's sizes. The design's Gothic is narrower than the faces that
// stand in for it, so a caption that would not fit keeps its face and size but takes a
// tighter letter spacing, by up to an eighth of its size, and if need be narrower glyphs,
// until it fits at the scale of 1 and of 2.
constexpr int MinimumCaptionStretch = 70; // percent of the normal glyph width
constexpr int CaptionPadding = 2;         // pixels kept between a button's text and its frame
// font, or a copy of it with a tighter spacing and a narrower stretch, in which text takes
// at most width pixels.
QFont fittedFont(const QFont &font, const QString &text, int width);
// The pixels a control's caption may take at its present size: a label's contents, a push
// button's inside less padding, a check or radio button's room beside its indicator.
int captionRoom(const QWidget *control);
// The text a label, button or group box shows, without access-key markers.
QString captionOf(const QWidget *control);
// Gives control (placed at its design size) the fitted font for its caption.
void fitCaption(QWidget *control);

// The picture at path (a resource) as an icon, together with its drawing at twice the
// size (the same name with "@2x" before the extension) when there is one, so that a screen
// at a scale of 2 shows it sharp instead of enlarged.
QIcon pictureIcon(const QString &path);

// Text is readable on a background when their contrast ratio is at least this.
constexpr double MinimumTextContrast = 4.5;
// Relative luminance (0 black .. 1 white) of an sRGB colour, and the contrast ratio of two
// colours (1 .. 21), as accessibility guidelines measure them.
double relativeLuminance(const QColor &color);
double contrastRatio(const QColor &a, const QColor &b);

// The background of a list that does not have the focus: the classic light grey #C8C8C8
// in a light scheme; in a dark or high-contrast one a grey that lies as far from the
// palette's Base, towards its Text, as the classic grey lies from white, but never nearer
// the Text than MinimumTextContrast allows.
QColor inactiveListColor(const QPalette &palette);

// System colours by the design's index: 5 is the window background (the palette's
// Base); 0 is the scroll bar colour, inactiveListColor of the application's palette.
QColor systemColor(int index);

} // namespace widgets
