#include "WindowPlacement.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "X11Properties.h"

namespace {

constexpr int kPollMilliseconds = 20;
constexpr int kPolls = 250; // five seconds
} // namespace

WindowPlacement& WindowPlacement::Of(QWidget* window)
{
    // Not findChild: without a meta-object of its own, this class can't be
    // told from other children that way.
    for (QObject* child : window->children()) {
        if (auto* placement = dynamic_cast<WindowPlacement*>(child))
            return *placement;
    }
    return *new WindowPlacement(window);
}

WindowPlacement::WindowPlacement(QWidget* window)
    : QObject(window)
    , window_(window)
{
    window->installEventFilter(this);
    poll_.setInterval(kPollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, [this] {
        ApplyOnceFramed();
        if (--pollsLeft_ > 0)
            return;
        // No frame came: there is no window manager, or one that does not
        // say. What start-up asked is done as far as it can be, and a later
        // move must not bring the old wishes back over the user's.
        Forget();
    });
}

void WindowPlacement::AskLeft(int left)
{
    left_ = left;
    ApplyOnceFramed();
}

void WindowPlacement::AskTop(int top)
{
    top_ = top;
    ApplyOnceFramed();
}

void WindowPlacement::AskWidth(int pixels, Size size)
{
    width_ = {pixels, size};
    ApplyOnceFramed();
}

void WindowPlacement::AskHeight(int pixels, Size size)
{
    height_ = {pixels, size};
    ApplyOnceFramed();
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Show:
            pollsLeft_ = kPolls;
            poll_.start();
            ApplyOnceFramed(); // a platform may know the frame at once
            break;
        case QEvent::Move:
        case QEvent::Resize:
            ApplyOnceFramed();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::ApplyOnceFramed()
{
    const bool asked = left_ || top_ || width_.pixels >= 0 || height_.pixels >= 0;
    const QWindow* handle = window_->windowHandle();
    if (!asked || !handle || !window_->isVisible())
        return;
    // Until the manager has said what its frame adds, Qt takes the frame
    // window's geometry for it; mutter 48's has invisible resize borders
    // round the one drawn, and the panel came out 28 by 29 px too small.
    const ManagerFrame said = X11ManagerFrame(window_);
    const QMargins frame = said.announced ? said.extents.value_or(QMargins()) : handle->frameMargins();
    if (frame.isNull())
        return;
    // The size asked for, not the current one: that may be left over from
    // before the frame was known.
    QSize client = window_->size();
    if (width_.pixels >= 0)
        client.setWidth(qMax(
            0, width_.size == Size::Outer ? width_.pixels - frame.left() - frame.right() : width_.pixels));
    if (height_.pixels >= 0)
        client.setHeight(qMax(
            0, height_.size == Size::Outer ? height_.pixels - frame.top() - frame.bottom() : height_.pixels));
    const QPoint frameTopLeft = window_->frameGeometry().topLeft();
    left_ = left_.value_or(frameTopLeft.x());
    top_ = top_.value_or(frameTopLeft.y());
    const QPoint frameAt(*left_, *top_);
    // Forgotten first: the resize and the move send events of their own.
    Forget();
    window_->resize(client);
    // A window's position is its frame's, once the frame is known.
    MoveFrame(window_, frameAt);
}

void WindowPlacement::MoveFrame(QWidget* window, QPoint topLeft)
{
    // The widget takes its new position at once; the native window's frame
    // position, asked last, is what the manager is told.
    window->move(topLeft);
    if (QWindow* handle = window->windowHandle())
        handle->setFramePosition(topLeft);
}

void WindowPlacement::Forget()
{
    left_.reset();
    top_.reset();
    width_ = {};
    height_ = {};
    poll_.stop();
}
