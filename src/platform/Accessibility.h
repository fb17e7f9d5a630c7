#pragma once

// What assistive technology (a screen reader, through AT-SPI) is told of a
// widget that Qt would otherwise describe as a plain container. Only the
// layer's own sources include this header.

#include <QAccessible>

class QWidget;

// Makes `widget` known to assistive technology in this role.
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);
