/*
 * Backs the panel with a Qt frame drawn with raised edges.
 */
#include "Panel.h"

#include <QFrame>

#include "QtBridge.h"

TPanel::TPanel(TControl* parent)
    : TControl(parent, new QFrame)
{
    auto* frame = static_cast<QFrame*>(WidgetOf(*this));
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
}
