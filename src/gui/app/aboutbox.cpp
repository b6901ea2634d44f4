#include "gui/app/aboutbox.h"

#include "gui/widgets/look.h"

namespace app {

// A dialog, not a tool window: the owner's shortcuts go on working while a tool window of
// it is active, and they belong to the main window alone.
AboutBox::AboutBox(QWidget *parent) : LogoWindow(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("Form5"));
    setAttribute(Qt::WA_DeleteOnClose);
    moveClientTo(QPoint(widgets::twipsToPixels(3930), widgets::twipsToPixels(3570)));
    connect(this, &LogoWindow::dismissed, this, &QWidget::close);
}

} // namespace app
