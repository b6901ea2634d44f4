/*
 * Finds a visible window of a given type and object name among an owner's direct children, or
 * among unowned top-level widgets when there is no owner, and brings such a window to the front.
 */
#include "gui/widgets/singleinstance.h"

#include <QApplication>
#include <QWidget>

namespace widgets {

namespace {

bool isOpen(const QWidget *widget, const QString &name, const QMetaObject &type)
{
    return widget->isWindow() && widget->isVisible() && widget->objectName() == name &&
           widget->metaObject()->inherits(&type);
}

} // namespace

QWidget *openWindow(QWidget *owner, const QString &name, const QMetaObject &type)
{
    const QList<QWidget *> candidates =
        owner ? owner->findChildren<QWidget *>(name, Qt::FindDirectChildrenOnly)
              : QApplication::topLevelWidgets();
    for (QWidget *widget : candidates) {
        // With a null owner, topLevelWidgets also lists windows that have a parent, such as owned
        // dialogs; the parent check keeps only the unowned ones.
        if (widget->parentWidget() == owner && isOpen(widget, name, type))
            return widget;
    }
    return nullptr;
}

void bringForward(QWidget &window, bool isNew)
{
    window.show();
    // A new window is mapped in front already.
    if (!isNew)
        window.raise();
    window.activateWindow();
}

} // namespace widgets
