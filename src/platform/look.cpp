/*
 * Converts the design's twip lengths to pixels by the primary screen's logical DPI, and builds the
 * design's fonts and colours. twipsRect rounds each edge on its own, and placeInTwips applies the
 * result to a widget. The fonts are asked for by the design's family names, so
 * installFontSubstitutes must run first for those names to reach an installed Gothic family.
 * systemColor reads the application palette, but index 0 is a fixed grey.
 */
#include "platform/look.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace platform {

namespace {

double logicalDpi()
{
    // With no screen available, the 96 DPI fallback gives 15 twips to a pixel.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96.0;
}

} // namespace

int twipsToPixels(double twips)
{
    // At 96 DPI: 1440 twips give 96 pixels, 7 twips give lround(0.467) = 0, and 7.5 twips give
    // lround(0.5) = 1.
    return static_cast<int>(std::lround(twips * logicalDpi() / 1440.0));
}

double pixelsToTwips(int pixels)
{
    // Not rounded and not an exact inverse: 1 pixel at 96 DPI gives 15.0 twips, but 7 twips to
    // pixels and back gives 0.
    return pixels * 1440.0 / logicalDpi();
}

QRect twipsRect(double left, double top, double width, double height)
{
    // Example at 96 DPI: left 7 and width 7 give x = 0 and right edge lround(0.933) = 1, so width
    // 1. A neighbour at left 14 starts at 1.
    const int x = twipsToPixels(left);
    const int y = twipsToPixels(top);
    // Right and bottom edges are rounded on their own, so that neighbours meet.
    return QRect(x, y, twipsToPixels(left + width) - x, twipsToPixels(top + height) - y);
}

void placeInTwips(QWidget *widget, double left, double top, double width, double height)
{
    widget->setGeometry(twipsRect(left, top, width, height));
}

void installFontSubstitutes()
{
    // The substitutes are tried in the order listed.
    const QStringList gothic{QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
                             QStringLiteral("IPAGothic"), QStringLiteral("VL Gothic"),
                             QStringLiteral("TakaoGothic")};
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), gothic);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), gothic);
}

QFont designFont(const QString &family, double pointSize, bool bold)
{
    QFont font(family);
    // setPointSizeF keeps fractional design sizes, such as 9.75, that setPointSize would cut to
    // whole points.
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont gothicFont(double pointSize, bool bold)
{
    return designFont(QStringLiteral("ＭＳ ゴシック"), pointSize, bold);
}

QFont pGothicFont(double pointSize, bool bold)
{
    return designFont(QStringLiteral("ＭＳ Ｐゴシック"), pointSize, bold);
}

QColor systemColor(int index)
{
    switch (index) {
    case 0:
        // The desktop's palette has no scroll bar colour of its own; the classic grey keeps
        // the inactive lists clearly apart from the active one.
        return QColor(0xC8, 0xC8, 0xC8);
    case 5:
        return QApplication::palette().color(QPalette::Active, QPalette::Base);
    // Every index other than 0 and 5 gets the Window colour of the active group.
    default:
        return QApplication::palette().color(QPalette::Active, QPalette::Window);
    }
}

} // namespace platform
