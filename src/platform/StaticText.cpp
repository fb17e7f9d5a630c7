/*
 * Wraps a QLabel made in the constructor: the label holds the only text, converted between QString
 * and std::string on each call.
 */
#include "StaticText.h"

#include <QLabel>

#include "QtBridge.h"

TStaticText::TStaticText(TControl* parent)
    : TControl(parent, new QLabel)
{
}

std::string TStaticText::Caption() const
{
    return FromQString(static_cast<QLabel*>(WidgetOf(*this))->text());
}

void TStaticText::SetCaption(const std::string& caption)
{
    static_cast<QLabel*>(WidgetOf(*this))->setText(ToQString(caption));
}
