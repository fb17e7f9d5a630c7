/*
 * Keeps a role number as a property on the widget, which a factory installed with Qt reads back
 * when it makes the widget's accessible interface.
 */
#include "Accessibility.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kRoleProperty = "shadedLetteringAccessibleRole";

QAccessibleInterface* RoleFromProperty(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    const QVariant role = widget ? widget->property(kRoleProperty) : QVariant();
    // Null declines the object, leaving it to Qt's other factories.
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
}

} // namespace

void SetAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    // The static's initialiser runs once, so repeated calls install one factory.
    static const bool installed = [] {
        QAccessible::installFactory(RoleFromProperty);
        return true;
    }();
    static_cast<void>(installed);
    widget->setProperty(kRoleProperty, int(role));
}
