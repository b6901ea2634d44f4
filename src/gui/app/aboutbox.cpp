#include "gui/app/aboutbox.h"

#include "gui/widgets/accessibility.h"
#include "gui/widgets/look.h"

#include <QLabel>
#include <QStringList>

namespace app {

// A dialog, not a tool window: the owner's shortcuts go on working while a tool window of
// it is active, and they belong to the main window alone.
AboutBox::AboutBox(QWidget *parent) : LogoWindow(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("Form5"));
    setAttribute(Qt::WA_DeleteOnClose);
    moveClientTo(QPoint(widgets::twipsToPixels(3930), widgets::twipsToPixels(3570)));
    connect(this, &LogoWindow::dismissed, this, &QWidget::close);
    // A screen reader names it apart from the main window, whose title it bears, and reads
    // its product and version with its name: the box has nothing that takes the focus.
    widgets::setAccessibleWindowRole(this, QAccessible::Dialog);
    setAccessibleName(QStringLiteral("バージョン情報"));
    QStringList texts;
    for (const char *name : {"lblProductName", "lblVersion"}) {
        if (const auto *label = findChild<QLabel *>(QLatin1String(name)))
            texts.append(label->text());
    }
    setAccessibleDescription(texts.join(QLatin1Char(' ')));
}

} // namespace app
