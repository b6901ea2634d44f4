#include "gui/app/windowposition.h"

#include "core/settings/inifile.h"
#include "gui/widgets/look.h"
#include "gui/widgets/windowplace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

using settings::readIniString;
using settings::writeIniString;

namespace app {

namespace {

const QString MainSection = QStringLiteral("main");
const QString TopKey = QStringLiteral("top");
const QString LeftKey = QStringLiteral("left");

QPoint twipsPoint(int left, int top)
{
    return QPoint(widgets::twipsToPixels(left), widgets::twipsToPixels(top));
}

QString twipsText(int pixels)
{
    return QString::number(std::lround(widgets::pixelsToTwips(pixels)));
}

bool isOnSomeScreen(const QRect &frame)
{
    const auto screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        if (screen->geometry().intersects(frame))
            return true;
    }
    return false;
}

// Where the window's outer corner is, or would be were it neither minimised nor maximised.
QPoint normalPosition(const QWidget &window)
{
    const auto special = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    if (!(window.windowState() & special))
        return window.pos();
    const QRect normal = window.normalGeometry();
    if (!normal.isValid())
        return window.pos();
    const QPoint frameOffset = window.geometry().topLeft() - window.frameGeometry().topLeft();
    return normal.topLeft() - frameOffset;
}

// Writes `top`, then `left`; the first failure, if any.
settings::WriteResult writePlace(const QString &top, const QString &left)
{
    const settings::WriteResult topWrite = writeIniString(MainSection, TopKey, top);
    const settings::WriteResult leftWrite = writeIniString(MainSection, LeftKey, left);
    return topWrite.error ? topWrite : leftWrite;
}

} // namespace

void restoreWindowPosition(QWidget &window)
{
    QString top;
    QString left;
    {
        const settings::IniReadBatch batch;
        top = readIniString(MainSection, TopKey, QString());
        left = readIniString(MainSection, LeftKey, QString());
    }
    QPoint place = twipsPoint(DefaultLeft, DefaultTop);
    if (!top.isEmpty()) {
        // Values that are not whole numbers come only from editing the file by hand.
        bool topIsNumber = false;
        bool leftIsNumber = false;
        const int topTwips = top.toInt(&topIsNumber);
        const int leftTwips = left.toInt(&leftIsNumber);
        if (topIsNumber && leftIsNumber) {
            const QPoint stored = twipsPoint(leftTwips, topTwips);
            if (isOnSomeScreen(QRect(stored, window.frameGeometry().size())))
                place = stored;
        }
    }
    widgets::placeOuterCorner(window, place);
}

settings::WriteResult saveWindowPosition(const QWidget &window,
                                         const settings::SettingsRecord &record)
{
    if (!record.rememberWindowPosition)
        return writePlace(QString(), QString());
    // Where the platform cannot tell the window's place, the stored one stays.
    if (!widgets::windowPositionsKnown())
        return {};
    const QPoint place = normalPosition(window);
    return writePlace(twipsText(place.y()), twipsText(place.x()));
}

} // namespace app
