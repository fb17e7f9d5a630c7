/*
 * Wraps a Qt spin box, passing its value changes to OnChange through Application, except those
 * made by the setters here.
 */
#include "SpinEdit.h"

#include <QSignalBlocker>
#include <QSpinBox>

#include "Application.h"
#include "QtBridge.h"

TSpinEdit::TSpinEdit(TControl* parent)
    : TControl(parent, new QSpinBox)
{
    auto* box = static_cast<QSpinBox*>(WidgetOf(*this));
    // A value counts once typed whole, not at each key.
    box->setKeyboardTracking(false);
    // OnChange is read at each signal, so it can be assigned after construction.
    QObject::connect(box, &QSpinBox::valueChanged, [this] { Application->HandleEvent(OnChange, this); });
}

int TSpinEdit::Value() const
{
    return static_cast<QSpinBox*>(WidgetOf(*this))->value();
}

void TSpinEdit::SetValue(int value)
{
    auto* box = static_cast<QSpinBox*>(WidgetOf(*this));
    const QSignalBlocker quiet(box);
    box->setValue(value);
}

void TSpinEdit::SetRange(int least, int greatest)
{
    auto* box = static_cast<QSpinBox*>(WidgetOf(*this));
    // Narrowing the range can move the value: 50 becomes 10 under 0 to 10, here without OnChange.
    const QSignalBlocker quiet(box);
    box->setRange(least, greatest);
}
