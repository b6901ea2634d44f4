#pragma once

#include <QFrame>

class QLabel;

namespace app {

// "ﾊﾞｰｼﾞｮﾝ " and the program's version, major.minor.revision in plain decimal.
QString versionText();

// The frame of the splash and the about box: it answers a left click on its own free area
// (not on the pictures and labels it holds).
class ClickFrame : public QFrame
{
    Q_OBJECT

public:
    explicit ClickFrame(QWidget *parent);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool isFreeArea(const QPointF &position) const;

    bool m_pressed = false;
};

// What the splash and the about box share: a window without title bar in a fixed frame,
// not shown in the taskbar (type: Qt::Tool, or Qt::Dialog for a window with an owner), with
// the frame `Frame1` holding the logo `imgLogo`, the title `lblProductName` and the version
// `lblVersion`. A key that produces a character, or a click on the frame's free area, raises
// dismissed(); the window itself stays open.
class LogoWindow : public QFrame
{
    Q_OBJECT

public:
    LogoWindow(QWidget *parent, Qt::WindowType type);

    // Places the window so that its client area's top left corner lies at topLeft.
    void moveClientTo(const QPoint &topLeft);

Q_SIGNALS:
    void dismissed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_client = nullptr;
};

} // namespace app
