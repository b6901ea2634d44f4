#include "gui/widgets/windowplace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace widgets {

namespace {

std::optional<bool> &positionsKnownOverride()
{
    static std::optional<bool> known;
    return known;
}

QMargins marginsOf(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

// The frame the window has, or, before it is framed, the frame of its owner's window.
QMargins frameMargins(const QWidget &window)
{
    const QMargins own = marginsOf(window);
    if (!own.isNull() || (window.isVisible() && window.testAttribute(Qt::WA_Mapped)))
        return own;
    const QWidget *owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    return owner && owner->isVisible() ? marginsOf(*owner) : QMargins();
}

void placeCentred(QWidget &window, const QRect &area, const QMargins &frame)
{
    const QSize outer = window.size().grownBy(frame);
    const QPoint corner(area.left() + (area.width() - outer.width()) / 2,
                        area.top() + (area.height() - outer.height()) / 2);
    window.setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window.size()));
}

// Centres a window again once its own frame is known, when that frame differs from the
// one it was first centred with (a fixed dialog has a thinner lower edge than its owner).
class Recentre : public QObject
{
public:
    Recentre(QWidget &window, const QRect &area, const QMargins &assumed)
        : QObject(&window), m_window(window), m_area(area), m_assumed(assumed)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            break;
        default:
            return false;
        }
        if (!m_window.isVisible())
            return false;
        const QMargins frame = marginsOf(m_window);
        if (frame.isNull())
            return false; // not framed yet
        m_window.removeEventFilter(this);
        if (frame != m_assumed)
            placeCentred(m_window, m_area, frame);
        deleteLater();
        return false;
    }

private:
    QWidget &m_window;
    QRect m_area;
    QMargins m_assumed;
};

} // namespace

void placeOuterCorner(QWidget &window, const QPoint &topLeft)
{
    // A move of a top-level window places its frame.
    window.move(topLeft);
}

void placeClientArea(QWidget &window, const QPoint &topLeft)
{
    // Setting the geometry of a top-level window places its client area.
    window.setGeometry(QRect(topLeft, window.size()));
}

void centreOnScreen(QWidget &window, const QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameMargins(window);
    const QSize room = area.size().shrunkBy(frame);
    if (window.width() > room.width() || window.height() > room.height())
        window.resize(std::min(window.width(), room.width()),
                      std::min(window.height(), room.height()));
    placeCentred(window, area, frame);
    if (!window.isVisible())
        new Recentre(window, area, frame);
}

bool windowPositionsKnown()
{
    if (positionsKnownOverride())
        return *positionsKnownOverride();
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

namespace WindowPlaceTest {

void setPositionsKnown(bool known)
{
    positionsKnownOverride() = known;
}

void reset()
{
    positionsKnownOverride().reset();
}

} // namespace WindowPlaceTest

} // namespace widgets
