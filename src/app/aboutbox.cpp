/*
 * Builds a self-deleting logo window placed at a fixed twip offset, which closes when dismissed.
 */
#include "app/aboutbox.h"

#include "platform/look.h"

namespace app {

AboutBox::AboutBox(QWidget *parent) : LogoWindow(parent)
{
    setObjectName(QStringLiteral("Form5"));
    setAttribute(Qt::WA_DeleteOnClose);
    moveClientTo(QPoint(platform::twipsToPixels(3930), platform::twipsToPixels(3570)));
    connect(this, &LogoWindow::dismissed, this, &QWidget::close);
}

} // namespace app
