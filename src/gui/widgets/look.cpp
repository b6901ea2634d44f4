#include "gui/widgets/look.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

// The classic scroll-bar grey, the inactive list colour of light schemes.
const QColor ClassicGrey(0xC8, 0xC8, 0xC8);

double linearChannel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The sRGB value (0..255) of a grey of the given relative luminance.
int greyOfLuminance(double luminance)
{
    const double l = std::clamp(luminance, 0.0, 1.0);
    const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
    return static_cast<int>(std::lround(c * 255.0));
}

double logicalDpi()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96.0;
}

} // namespace

int twipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips * logicalDpi() / 1440.0));
}

double pixelsToTwips(int pixels)
{
    return pixels * 1440.0 / logicalDpi();
}

QRect twipsRect(double left, double top, double width, double height)
{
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
    const QStringList gothic{QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
                             QStringLiteral("IPAGothic"), QStringLiteral("VL Gothic"),
                             QStringLiteral("TakaoGothic")};
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), gothic);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), gothic);
}

QString missingJapaneseFontNotice(const QStringList &japaneseFamilies)
{
    if (!japaneseFamilies.isEmpty())
        return QString();
    // In English too: without such a font the reader's terminal may show no Japanese either.
    return QStringLiteral("torvi: 日本語のフォントがありません。fonts-noto-cjk を入れてください "
                          "(no installed font covers Japanese: install the package "
                          "fonts-noto-cjk)\n");
}

QFont designFont(const QString &family, double pointSize, bool bold)
{
    QFont font(family);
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

namespace {

// The width text takes in font at the scale of 1 and at that of 2, where glyphs are
// drawn at twice the size and their advances rounded to half pixels.
int captionWidth(const QFont &font, const QString &text)
{
    QFont twice(font);
    if (font.pixelSize() > 0)
        twice.setPixelSize(font.pixelSize() * 2);
    else
        twice.setPointSizeF(font.pointSizeF() * 2);
    twice.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() * 2);
    const int once = QFontMetrics(font).horizontalAdvance(text);
    const int halfOfTwice = (QFontMetrics(twice).horizontalAdvance(text) + 1) / 2;
    return std::max(once, halfOfTwice);
}

} // namespace

QFont fittedFont(const QFont &font, const QString &text, int width)
{
    QFont fitted(font);
    fitted.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    fitted.setStretch(100);
    if (captionWidth(fitted, text) <= width)
        return font;
    // The design's size stays; a tighter spacing first, as a proportional Gothic sets its
    // kana, then narrower glyphs.
    const int em = QFontInfo(fitted).pixelSize();
    for (int stretch = 100; stretch >= MinimumCaptionStretch; stretch -= 5) {
        fitted.setStretch(stretch);
        for (int quarters = 0; quarters <= em / 2; ++quarters) {
            fitted.setLetterSpacing(QFont::AbsoluteSpacing, -quarters / 4.0);
            if (captionWidth(fitted, text) <= width)
                return fitted;
        }
    }
    return fitted;
}

int captionRoom(const QWidget *control)
{
    const QStyle *style = control->style();
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return label->contentsRect().width() - 2 * std::max(label->margin(), 0) -
               std::max(label->indent(), 0);
    if (const auto *button = qobject_cast<const QPushButton *>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // A little air between the text and the frame; some styles report contents that
        // reach into the button's margin, so the margin counts too.
        const int contents =
            style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() -
            2 * CaptionPadding;
        const int insideMargin =
            button->width() -
            2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button) -
            style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        return std::min(contents, insideMargin);
    }
    if (const auto *check = qobject_cast<const QCheckBox *>(control)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        return style->subElementRect(QStyle::SE_CheckBoxContents, &option, check).width() -
               CaptionPadding;
    }
    if (const auto *radio = qobject_cast<const QRadioButton *>(control)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        return style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).width() -
               CaptionPadding;
    }
    return control->width();
}

QString captionOf(const QWidget *control)
{
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(control))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        text = button->text();
    else if (const auto *group = qobject_cast<const QGroupBox *>(control))
        text = group->title();
    // An access-key marker takes no room; a doubled one stands for itself.
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

void fitCaption(QWidget *control)
{
    control->ensurePolished();
    control->setFont(fittedFont(control->font(), captionOf(control), captionRoom(control)));
}

QIcon pictureIcon(const QString &path)
{
    QIcon icon(path);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString twice = path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
    // QIcon looks for the larger drawing only when the screen is already at 2x; the
    // window may be moved to such a screen later.
    if (dot > 0 && QFile::exists(twice))
        icon.addFile(twice);
    return icon;
}

double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.red()) + 0.7152 * linearChannel(rgb.green()) +
           0.0722 * linearChannel(rgb.blue());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor inactiveListColor(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const double lBase = relativeLuminance(base);
    const double lText = relativeLuminance(text);
    if (lBase >= relativeLuminance(ClassicGrey) && lText < lBase &&
        contrastRatio(text, ClassicGrey) >= MinimumTextContrast)
        return ClassicGrey;
    // As far from the base towards the text as the classic grey lies from white, but never
    // so near the text that it becomes hard to read.
    const double step = contrastRatio(Qt::white, ClassicGrey);
    const bool textLighter = lText > lBase;
    double l = textLighter ? (lBase + 0.05) * step - 0.05 : (lBase + 0.05) / step - 0.05;
    l = textLighter ? std::min(l, (lText + 0.05) / MinimumTextContrast - 0.05)
                    : std::max(l, (lText + 0.05) * MinimumTextContrast - 0.05);
    int grey = greyOfLuminance(l);
    // Rounding may land just inside the limit: step away from the text until it holds.
    while (grey > 0 && grey < 255 &&
           contrastRatio(text, QColor(grey, grey, grey)) < MinimumTextContrast)
        grey += textLighter ? -1 : 1;
    return QColor(grey, grey, grey);
}

QColor systemColor(int index)
{
    switch (index) {
    case 0:
        // The desktop's palette has no scroll bar colour of its own.
        return inactiveListColor(QApplication::palette());
    case 5:
        return QApplication::palette().color(QPalette::Active, QPalette::Base);
    default:
        return QApplication::palette().color(QPalette::Active, QPalette::Window);
    }
}

} // namespace widgets
