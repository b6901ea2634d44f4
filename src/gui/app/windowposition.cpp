#include "gui/app/windowposition.h"

#include "core/settings/inifile.h"
#include "gui/widgets/look.h"
#include "gui/widgets/windowplace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <optional>

using settings::readIniString;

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

const auto SpecialStates = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

// Follows the frame of the window while it is in its normal state. A window manager may
// frame a maximised window otherwise (without its border): the normal place is the normal
// client area less the normal frame, not the frame of the maximised window, which put the
// stored place a pixel off on every close of a maximised window.
class NormalPlace : public QObject
{
public:
    explicit NormalPlace(QWidget &window) : QObject(&window), m_window(window)
    {
        setObjectName(QStringLiteral("normalPlace"));
        window.installEventFilter(this);
    }

    // From the client area's corner to the frame's, as last seen in the normal state.
    std::optional<QPoint> frameOffset() const { return m_frameOffset; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The frame is known some time after the window is shown: looked at again on each
        // of these, while the window is normal.
        const QEvent::Type type = event->type();
        if (watched == &m_window &&
            (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Paint ||
             type == QEvent::ActivationChange) &&
            m_window.isVisible() && !(m_window.windowState() & SpecialStates))
            m_frameOffset = m_window.geometry().topLeft() - m_window.frameGeometry().topLeft();
        return false;
    }

private:
    QWidget &m_window;
    std::optional<QPoint> m_frameOffset;
};

const NormalPlace *followerOf(const QWidget &window)
{
    return dynamic_cast<const NormalPlace *>(
        window.findChild<QObject *>(QStringLiteral("normalPlace"), Qt::FindDirectChildrenOnly));
}

// Where the window's outer corner is, or would be were it neither minimised nor maximised.
QPoint normalPosition(const QWidget &window)
{
    if (!(window.windowState() & SpecialStates))
        return window.pos();
    const QRect normal = window.normalGeometry();
    if (!normal.isValid())
        return window.pos();
    const NormalPlace *followed = followerOf(window);
    const QPoint frameOffset = followed && followed->frameOffset()
                                   ? *followed->frameOffset()
                                   : window.geometry().topLeft() - window.frameGeometry().topLeft();
    return normal.topLeft() - frameOffset;
}

// Writes `top`, then `left`, in one save.
settings::WriteResult writePlace(const QString &top, const QString &left)
{
    return settings::writeIniStrings({{MainSection, TopKey, top}, {MainSection, LeftKey, left}});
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
    // At a large scale the window may not fit where the twips put it: moved in.
    widgets::placeOuterCornerOnScreen(window, place);
    if (!followerOf(window))
        new NormalPlace(window);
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
