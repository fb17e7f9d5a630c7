#include "WindowPlacement.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "x11/X11Events.h"
#include "x11/X11Frame.h"
#include "x11/X11Server.h"

namespace {

constexpr int kSettleMilliseconds = 50;
constexpr int kDeadlineMilliseconds = 5000;
// Corrections of the position after the first request. Two reach the frame
// under a manager that reads requests consistently; Qt's own requests while
// the window is framed can move it once or twice more in between.
constexpr int kMoves = 6;

// The client side for an outer side asked for, with a frame of `frame`
// pixels across. A frame that would take more than half the window is not
// taken at the manager's word (sway's X11 bridge has given 464 by 853 px for
// no frame at all): the client then keeps its controls' extent. A frame
// read off the window tree may hold more than the frame drawn, and never
// leaves the client less than that.
int FromOuter(int outer, int frame, int controls, bool stated)
{
    if (frame * 2 > outer)
        return std::max(controls, 1);
    return stated ? outer - frame : std::max(outer - frame, controls);
}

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
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] { Place(); });
    deadline_.setSingleShot(true);
    deadline_.setInterval(kDeadlineMilliseconds);
    connect(&deadline_, &QTimer::timeout, this, [this] { Forget(); });
}

WindowPlacement::~WindowPlacement() = default;

void WindowPlacement::AskLeft(int left)
{
    left_ = left;
    MoveToAsked();
}

void WindowPlacement::AskTop(int top)
{
    top_ = top;
    MoveToAsked();
}

void WindowPlacement::MoveToAsked()
{
    const QPoint at = window_->windowHandle() ? window_->windowHandle()->framePosition() : window_->pos();
    requested_ = QPoint(left_.value_or(at.x()), top_.value_or(at.y()));
    MoveFrame(window_, *requested_);
}

void WindowPlacement::Resized()
{
    askedSize_ = window_->size();
}

void WindowPlacement::AskWidth(int pixels, Size size)
{
    width_ = {pixels, size};
    sized_ = false;
}

void WindowPlacement::AskHeight(int pixels, Size size)
{
    height_ = {pixels, size};
    sized_ = false;
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Show)
        Start();
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::Start()
{
    const bool asked = left_ || top_ || width_.pixels >= 0 || height_.pixels >= 0;
    if (!asked)
        return Forget();
    placing_ = true;
    // Off X11 the platform knows its frame at once, and nothing reports it
    // later.
    if (!x11::Available()) {
        Place();
        return Forget();
    }
    // With no manager to frame it, the window already is where and as large
    // as it was asked to be.
    const x11::Window window = x11::Window(window_->winId());
    if (!x11::ManagerRunning(x11::RootOf(window)))
        return Forget();
    moves_ = 0;
    refusals_ = 0;
    awaitingManager_ = false;
    if (!askedSize_)
        askedSize_ = window_->size();
    watch_ = std::make_unique<x11::WindowWatch>(window, [this](x11::Change change) {
        // A frame where it was asked may still be moved by the manager (fvwm
        // and openbox place a window once more as they map it): it is
        // judged once the reports have settled.
        if (change == x11::Change::Configured)
            awaitingManager_ = false;
        settle_.start();
    });
    deadline_.start();
    settle_.start();
}

void WindowPlacement::Place()
{
    if (!placing_ || awaitingManager_ || !window_->isVisible())
        return;
    const std::optional<x11::Frame> frame = CurrentFrame();
    if (!frame)
        return; // not framed yet: the manager's reports will come
    if (!sized_) {
        sized_ = true;
        // A manager that gave the window another size than it was last
        // asked to have lays windows out itself (a tiling one, or one that
        // maximises them): where and how large the window is, is its call.
        // Asked again while it rearranges, sway has left the X window at a
        // stale size.
        const x11::Size now = x11::SizeOf(x11::Window(window_->winId()));
        if (x11::Available() && QSize(now.width, now.height) != askedSize_)
            return Forget();
        // Only an outer size depends on the frame; a client size was the
        // window's when it was shown.
        QSize client = window_->size();
        const int across = frame->sides.left() + frame->sides.right();
        const int down = frame->sides.top() + frame->sides.bottom();
        if (width_.pixels >= 0 && width_.size == Size::Outer && across != 0)
            client.setWidth(FromOuter(width_.pixels, across, ControlsWidth(), frame->stated));
        if (height_.pixels >= 0 && height_.size == Size::Outer && down != 0)
            client.setHeight(FromOuter(height_.pixels, down, ControlsHeight(), frame->stated));
        if (client != window_->size()) {
            awaitingManager_ = true;
            window_->resize(client);
            return;
        }
    }
    const QPoint target(left_.value_or(frame->outer.left()), top_.value_or(frame->outer.top()));
    const QPoint missed = target - frame->outer.topLeft();
    // A manager that answered a move by leaving the frame where it was has
    // refused it (a tiling one does): the window stays where it put it. A
    // busy manager's report may come before it has read the request, so it
    // takes two such answers in a row, to the same request.
    refusals_ = moves_ > 0 && lastFrame_ == frame->outer.topLeft() ? refusals_ + 1 : 0;
    if (missed.isNull() || moves_ == kMoves || refusals_ == 2) {
        Forget();
        return;
    }
    ++moves_;
    lastFrame_ = frame->outer.topLeft();
    // After a report that did not move the frame, the same request again.
    if (refusals_ == 0 || !requested_)
        requested_ = requested_.value_or(target) + missed;
    awaitingManager_ = true;
    MoveFrame(window_, *requested_);
}

int WindowPlacement::ControlsWidth() const
{
    return window_->childrenRect().right() + 1;
}

int WindowPlacement::ControlsHeight() const
{
    return window_->childrenRect().bottom() + 1;
}

std::optional<x11::Frame> WindowPlacement::CurrentFrame() const
{
    if (x11::Available())
        return x11::FrameOf(x11::Window(window_->winId()));
    const QWindow* handle = window_->windowHandle();
    if (!handle)
        return std::nullopt;
    return x11::Frame{window_->frameGeometry(), handle->frameMargins(), true};
}

void WindowPlacement::MoveFrame(QWidget* window, QPoint topLeft)
{
    // Once Qt has made the native window, QWidget::move asks for the
    // client's position; the frame's is asked of the native window. On X11
    // that is the one request, so that the manager's answer is to it alone
    // (Qt updates the widget from the answer). Elsewhere the widget takes
    // its new position at once as well.
    QWindow* handle = window->windowHandle();
    if (!handle || !x11::Available())
        window->move(topLeft);
    if (handle)
        handle->setFramePosition(topLeft);
}

void WindowPlacement::Forget()
{
    left_.reset();
    top_.reset();
    width_ = {};
    height_ = {};
    requested_.reset();
    placing_ = false;
    watch_.reset();
    settle_.stop();
    deadline_.stop();
}
