#include "gui/widgets/accessibility.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace widgets {

namespace {

constexpr char RoleProperty[] = "torviAccessibleRole";

// A window of ours that says what it is; any other object is left to Qt.
QAccessibleInterface *windowWithRole(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || !widget->isWindow())
        return nullptr;
    const QVariant role = widget->property(RoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void setAccessibleWindowRole(QWidget *window, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(windowWithRole);
        return true;
    }();
    Q_UNUSED(installed);
    window->setProperty(RoleProperty, static_cast<int>(role));
}

} // namespace widgets
