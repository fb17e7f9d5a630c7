/*
 * Wraps a Qt push button so that the widget's clicked signal and a direct call of Click take the
 * same path through Application to OnClick; the caption lives only in the widget.
 */
#include "Button.h"

#include <QPushButton>

#include "Application.h"
#include "QtBridge.h"

TButton::TButton(TControl* parent)
    : TControl(parent, new QPushButton)
{
    QObject::connect(static_cast<QPushButton*>(WidgetOf(*this)), &QPushButton::clicked, [this] { Click(); });
}

std::string TButton::Caption() const
{
    return FromQString(static_cast<QPushButton*>(WidgetOf(*this))->text());
}

void TButton::SetCaption(const std::string& caption)
{
    static_cast<QPushButton*>(WidgetOf(*this))->setText(ToQString(caption));
}

void TButton::Click()
{
    Application->HandleEvent(OnClick, this);
}
