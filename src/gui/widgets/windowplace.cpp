#include "gui/widgets/windowplace.h"

#include "gui/widgets/testseam.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>

namespace widgets {

namespace {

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

// Runs once when the window manager has framed a shown window: its own frame is known only
// then.
class WhenFramed : public QObject
{
public:
    WhenFramed(QWidget &window, std::function<void(const QMargins &)> then)
        : QObject(&window), m_window(window), m_then(std::move(then))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Move && type != QEvent::Show && type != QEvent::Paint &&
            type != QEvent::WindowActivate)
            return false;
        if (!m_window.isVisible())
            return false;
        const QMargins frame = marginsOf(m_window);
        if (frame.isNull())
            return false; // not framed yet
        m_window.removeEventFilter(this);
        m_then(frame);
        deleteLater();
        return false;
    }

private:
    QWidget &m_window;
    std::function<void(const QMargins &)> m_then;
};

const QScreen *screenHolding(const QRect &outer)
{
    const QScreen *best = nullptr;
    qint64 most = -1;
    const auto screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        const QRect common = screen->geometry().intersected(outer);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > most) {
            most = area;
            best = screen;
        }
    }
    return most > 0 ? best : QGuiApplication::primaryScreen();
}

// Moves (and if need be shrinks) the window so that its outer rectangle, with the frame
// given, lies on the screen that holds the most of it.
void keepOnScreen(QWidget &window, const QMargins &frame)
{
    const QRect outer = window.geometry().marginsAdded(frame);
    const QScreen *screen = screenHolding(outer);
    if (!screen)
        return;
    const QSize minimum = window.minimumSize().expandedTo(window.minimumSizeHint()).grownBy(frame);
    const QRect kept = keptOnScreen(outer, screen->availableGeometry(), minimum);
    if (kept == outer)
        return;
    if (kept.size() != outer.size())
        window.resize(kept.size().shrunkBy(frame));
    // Moved by the difference: what pos() means for a window being framed is the platform's.
    window.move(window.pos() + (kept.topLeft() - outer.topLeft()));
}

} // namespace

QRect keptOnScreen(const QRect &outer, const QRect &area, const QSize &minimum)
{
    QSize size = outer.size();
    if (size.width() > area.width())
        size.setWidth(std::max(area.width(), minimum.width()));
    if (size.height() > area.height())
        size.setHeight(std::max(area.height(), minimum.height()));
    // Moved in from the right and bottom first, so that a window still larger than the area
    // ends with its top-left corner on it.
    const int x = std::max(area.left(), std::min(outer.left(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

void placeOuterCornerOnScreen(QWidget &window, const QPoint &topLeft)
{
    placeOuterCorner(window, topLeft);
    if (!windowPositionsKnown())
        return;
    keepOnScreen(window, frameMargins(window));
    if (!window.isVisible())
        // The place was checked with the frame its owner has, or none.
        new WhenFramed(window, [&window](const QMargins &frame) { keepOnScreen(window, frame); });
}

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
        // A fixed dialog has a thinner lower edge than its owner: centred again with its own.
        new WhenFramed(window, [&window, area, assumed = frame](const QMargins &own) {
            if (own != assumed)
                placeCentred(window, area, own);
        });
}

bool windowPositionsKnown()
{
    if (const std::optional<bool> known = TestSeam::windowPositionsKnown())
        return *known;
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace widgets
