#include "Control.h"

#include <QWidget>

#include "QtBridge.h"

const char* const kWantedOuterSize = "wantedOuterSize";

QWidget* WidgetOf(const TControl& control)
{
    return control.widget_;
}

TControl::TControl(TControl* parent, QWidget* widget)
    : widget_(widget)
{
    if (parent)
        widget_->setParent(parent->widget_);
}

TControl::~TControl()
{
    delete widget_;
}

int TControl::Left() const
{
    return widget_->pos().x();
}

int TControl::Top() const
{
    return widget_->pos().y();
}

int TControl::Width() const
{
    return widget_->frameGeometry().width();
}

int TControl::Height() const
{
    return widget_->frameGeometry().height();
}

void TControl::SetLeft(int left)
{
    widget_->move(left, Top());
}

void TControl::SetTop(int top)
{
    widget_->move(Left(), top);
}

void TControl::SetWidth(int width)
{
    SetBounds(Left(), Top(), width, Height());
}

void TControl::SetHeight(int height)
{
    SetBounds(Left(), Top(), Width(), height);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Qt sizes the client area; the frame, once the window system has
    // given one, is what the outer size adds to it.
    const QSize frame = widget_->frameGeometry().size() - widget_->size();
    widget_->move(left, top);
    widget_->resize(qMax(0, width - frame.width()), qMax(0, height - frame.height()));
    // A window learns its frame only when it is shown; it then keeps this
    // outer size unless its client size is set meanwhile.
    if (widget_->isWindow())
        widget_->setProperty(kWantedOuterSize, QSize(width, height));
}

bool TControl::Visible() const
{
    return widget_->isVisible();
}

void TControl::SetVisible(bool visible)
{
    widget_->setVisible(visible);
}

void TControl::SetFont(const TFont& font)
{
    font_ = font;
    widget_->setFont(ToQFont(font));
}
