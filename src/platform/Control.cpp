/*
 * Wraps one QWidget per control: setters change the widget, and input comes back through an event
 * filter that calls MouseDown or KeyDown, which run the control's handler through Application.
 * Child widgets are moved and resized directly, while a window's position and outer size also pass
 * through WindowPlacement. A window shown before the message loop runs waits for a zero timer, and
 * a property on its widget, shared by Visible and SetVisible, marks it as pending.
 */
#include "Control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "Application.h"
#include "QtBridge.h"
#include "WindowPlacement.h"

QWidget* WidgetOf(const TControl& control)
{
    return control.widget_;
}

namespace {

// Hands the mouse buttons pressed on a control's widget to the control.
class MouseButtons : public QObject {
public:
    MouseButtons(TControl* control, QWidget* widget)
        : QObject(widget)
        , control_(control)
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            return Key(static_cast<QKeyEvent*>(event));
        // Without a handler the press is left to the widget, which then reacts as it would by
        // itself; a handled press returns true below and never reaches the widget.
        if (event->type() != QEvent::MouseButtonPress || !control_->OnMouseDown)
            return false;
        const auto* press = static_cast<QMouseEvent*>(event);
        const Qt::MouseButton button = press->button();
        if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
            return false;
        const QPoint at = press->position().toPoint();
        control_->MouseDown(button == Qt::LeftButton ? TMouseButton::mbLeft
                : button == Qt::RightButton          ? TMouseButton::mbRight
                                                     : TMouseButton::mbMiddle,
            at.x(), at.y());
        return true;
    }

private:
    bool Key(const QKeyEvent* press)
    {
        // Keypad keys carry KeypadModifier, so it is masked out and keypad Enter still counts.
        // With another modifier, such as Shift+Left, the key goes on to the widget.
        if (!control_->OnKeyDown || (press->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        switch (press->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            control_->KeyDown(TKey::Enter);
            return true;
        case Qt::Key_Space:
            control_->KeyDown(TKey::Space);
            return true;
        case Qt::Key_Left:
            control_->KeyDown(TKey::Left);
            return true;
        case Qt::Key_Right:
            control_->KeyDown(TKey::Right);
            return true;
        case Qt::Key_Up:
            control_->KeyDown(TKey::Up);
            return true;
        case Qt::Key_Down:
            control_->KeyDown(TKey::Down);
            return true;
        default:
            return false;
        }
    }

    TControl* control_;
};

} // namespace

TControl::TControl(TControl* parent, QWidget* widget)
    : widget_(widget)
{
    // Qt hides a widget when its parent changes, so the parent is set here, before anything is
    // shown.
    if (parent)
        widget_->setParent(parent->widget_);
    // The widget owns the filter, so the filter's pointer to this control lasts no longer than the
    // widget, which the destructor deletes.
    new MouseButtons(this, widget_);
}

void TControl::MouseDown(TMouseButton Button, int X, int Y)
{
    // The lambda refers to this call's parameters, so it must not be kept beyond the call.
    if (OnMouseDown)
        Application->HandleEvent([&](TObject* Sender) { OnMouseDown(Sender, Button, X, Y); }, this);
}

void TControl::SetHint(const std::string& hint)
{
    widget_->setToolTip(ToQString(hint));
}

void TControl::SetTakesKeyboard(bool takes)
{
    widget_->setFocusPolicy(takes ? Qt::StrongFocus : Qt::NoFocus);
}

void TControl::KeyDown(TKey Key)
{
    if (OnKeyDown)
        Application->HandleEvent([&](TObject* Sender) { OnKeyDown(Sender, Key); }, this);
}

TControl::~TControl()
{
    // Deleting a widget also deletes its child widgets, so a control placed on this one must be
    // destroyed first, or its widget would be deleted twice.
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

// Qt places a window by its frame but sizes its client area; the frame, once
// a window manager has given one, is what the outer size adds to it. Until
// then a window's placement keeps what was asked, to apply it again.

void TControl::SetLeft(int left)
{
    if (!widget_->isWindow()) {
        widget_->move(left, Top());
        return;
    }
    WindowPlacement::Of(widget_).AskLeft(left);
}

void TControl::SetTop(int top)
{
    if (!widget_->isWindow()) {
        widget_->move(Left(), top);
        return;
    }
    WindowPlacement::Of(widget_).AskTop(top);
}

void TControl::SetWidth(int width)
{
    if (widget_->isWindow())
        WindowPlacement::Of(widget_).AskWidth(width, WindowPlacement::Size::Outer);
    // Qt sizes the client area: an outer width of 400 with frame edges totalling 8 resizes it to
    // 392. A child has no such frame, so the difference is 0. The width asked for is recorded
    // before the resize and Resized is told after it.
    const int frame = widget_->frameGeometry().width() - widget_->width();
    widget_->resize(qMax(0, width - frame), widget_->height());
    if (widget_->isWindow())
        WindowPlacement::Of(widget_).Resized();
}

void TControl::SetHeight(int height)
{
    if (widget_->isWindow())
        WindowPlacement::Of(widget_).AskHeight(height, WindowPlacement::Size::Outer);
    const int frame = widget_->frameGeometry().height() - widget_->height();
    widget_->resize(widget_->width(), qMax(0, height - frame));
    if (widget_->isWindow())
        WindowPlacement::Of(widget_).Resized();
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    SetLeft(left);
    SetTop(top);
    SetWidth(width);
    SetHeight(height);
}

namespace {

// Set on a window whose showing waits for the message loop.
constexpr char kShowPending[] = "shadedLetteringShowPending";

bool ShowPending(const QWidget* window)
{
    // A property that was never set reads as false.
    return window->property(kShowPending).toBool();
}

} // namespace

bool TControl::Visible() const
{
    if (widget_->isVisible())
        return true;
    const QWidget* window = widget_->window();
    // While its window is pending, a child counts as visible unless it, or a parent between it and
    // the window, is hidden.
    return ShowPending(window) && (widget_ == window || widget_->isVisibleTo(window));
}

void TControl::SetVisible(bool visible)
{
    const bool beforeMessageLoop = QThread::currentThread()->loopLevel() == 0;
    if (visible && widget_->isWindow() && beforeMessageLoop && !widget_->isVisible()) {
        // The widget is the timer's context, so destroying it cancels the call. Show, Hide, Show
        // before the loop queues two timers: the first shows the window and clears the mark, and
        // the second then finds nothing to do.
        if (!ShowPending(widget_))
            QTimer::singleShot(0, widget_, [window = widget_] {
                if (ShowPending(window)) {
                    window->setProperty(kShowPending, false);
                    window->setVisible(true);
                }
            });
        widget_->setProperty(kShowPending, true);
        return;
    }
    // Clearing the mark makes a timer already queued do nothing, so a window hidden before the
    // loop starts stays hidden.
    if (widget_->isWindow())
        widget_->setProperty(kShowPending, false);
    widget_->setVisible(visible);
}

void TControl::SetFont(const TFont& font)
{
    // Font() returns the font as asked for, even where ToQFont settles on another face.
    font_ = font;
    widget_->setFont(ToQFont(font));
}

void TControl::SetAccessibleText(const std::string& name, const std::string& description)
{
    widget_->setAccessibleName(ToQString(name));
    widget_->setAccessibleDescription(ToQString(description));
}
