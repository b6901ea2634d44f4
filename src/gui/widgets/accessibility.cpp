#include "gui/widgets/accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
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

// Announces the list's current entry each time the list has taken the focus.
class HighlightedEntry : public QObject
{
public:
    explicit HighlightedEntry(QAbstractItemView &list) : QObject(&list), m_list(&list)
    {
        list.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The list's own focus is announced once this event has been handled: the entry
        // follows it, so that it is what is heard last.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, &HighlightedEntry::announce);
        return false;
    }

private:
    void announce()
    {
        if (!m_list || !m_list->hasFocus())
            return;
        const QModelIndex current = m_list->currentIndex();
        if (!current.isValid())
            return;
        QAccessibleEvent focus(m_list.data(), QAccessible::Focus);
        focus.setChild(current.row());
        QAccessible::updateAccessibility(&focus);
    }

    QPointer<QAbstractItemView> m_list;
};

} // namespace

void announceHighlightedEntry(QAbstractItemView &list)
{
    new HighlightedEntry(list);
}

void tieToCaption(QWidget &control, const QString &caption)
{
    // Qt relates a control to the labels beside it whose buddy it is.
    auto *label = new QLabel(caption, control.parentWidget());
    label->setObjectName(control.objectName() + QStringLiteral("Caption"));
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(&control);
    label->hide();
}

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
