#include "gui/app/logowindow.h"
#include "gui/widgets/title.h"

#include "core/platform/appinfo.h"
#include "gui/widgets/look.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

using widgets::placeInTwips;
using widgets::twipsToPixels;

namespace app {

namespace {

// Lengths in twips, the client area's and its controls'.
constexpr double ClientWidth = 7380;
constexpr double ClientHeight = 4245;

} // namespace

QString versionText()
{
    return QStringLiteral("ﾊﾞｰｼﾞｮﾝ %1.%2.%3")
        .arg(platform::VersionMajor)
        .arg(platform::VersionMinor)
        .arg(platform::VersionRevision);
}

ClickFrame::ClickFrame(QWidget *parent) : QFrame(parent)
{
}

bool ClickFrame::isFreeArea(const QPointF &position) const
{
    const QPoint point = position.toPoint();
    // Labels pass their clicks on to us; a click there is not on the free area.
    return rect().contains(point) && childAt(point) == nullptr;
}

void ClickFrame::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton && isFreeArea(event->position());
    event->accept();
}

void ClickFrame::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && isFreeArea(event->position());
    m_pressed = false;
    event->accept();
    if (click)
        Q_EMIT clicked();
}

LogoWindow::LogoWindow(QWidget *parent, Qt::WindowType type)
    : QFrame(parent, type | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(widgets::applicationTitle());
    setWindowIcon(widgets::pictureIcon(QStringLiteral(":/icons/torvi.xpm")));
    setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    setFocusPolicy(Qt::StrongFocus);

    const int border = frameWidth();
    const QSize client(twipsToPixels(ClientWidth), twipsToPixels(ClientHeight));
    m_client = new QWidget(this);
    m_client->setGeometry(QRect(QPoint(border, border), client));
    setFixedSize(client + QSize(2 * border, 2 * border));

    auto *frame = new ClickFrame(m_client);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    placeInTwips(frame, 150, 60, 7080, 4050);
    connect(frame, &ClickFrame::clicked, this, &LogoWindow::dismissed);

    auto *logo = new QLabel(frame);
    logo->setObjectName(QStringLiteral("imgLogo"));
    placeInTwips(logo, 360, 795, 1815, 2385);
    // Stretched to its box without smoothing, so the drawn pixels stay crisp.
    logo->setPixmap(QPixmap(QStringLiteral(":/icons/torvi.xpm"))
                        .scaled(logo->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));

    auto *product = new QLabel(widgets::applicationTitle(), frame);
    product->setObjectName(QStringLiteral("lblProductName"));
    product->setFont(widgets::pGothicFont(30.75, true));
    product->move(twipsToPixels(2280), twipsToPixels(1140));
    product->adjustSize();

    auto *version = new QLabel(versionText(), frame);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setFont(widgets::pGothicFont(12, true));
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    version->adjustSize();
    // Right-aligned: the text grows to the left from the design box's right edge, so that
    // a font wider than the design's stays inside the frame.
    version->move(twipsToPixels(5970 + 885) - version->width(), twipsToPixels(2700));
}

void LogoWindow::moveClientTo(const QPoint &topLeft)
{
    move(topLeft - m_client->pos());
}

void LogoWindow::keyPressEvent(QKeyEvent *event)
{
    // Arrow, function and modifier keys produce no character and do nothing here.
    if (event->text().isEmpty()) {
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
    Q_EMIT dismissed();
}

} // namespace app
