#include "Image.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <utility>
#include <vector>
#include <xcb/xcb.h>

#include "NativeRows.h"
#include "QtBridge.h"
#include "X11ManagerRoundTrip.h"
#include "X11Properties.h"

// What has changed since the last immediate repaint, besides the rows the
// bitmap handed out for writing.
struct TImage::PendingChanges {
    // Canvas work not yet sent by an immediate repaint.
    QRegion canvas;
    std::vector<int> rows;
};

namespace {

class ImageWidget : public QWidget {
public:
    TBitmap* bitmap = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!bitmap || bitmap->Width() == 0 || bitmap->Height() == 0)
            return;
        const QRect picture(0, 0, bitmap->Width(), bitmap->Height());
        QPainter painter(this);
        for (const QRect& rect : event->region()) {
            const QRect part = rect.intersected(picture);
            if (!part.isEmpty())
                painter.drawImage(part.topLeft(), WidenRows(*bitmap, part, native_));
        }
    }

private:
    std::vector<std::uint32_t> native_;
};

// The images repainted immediately during the running handler.
std::vector<QPointer<QWidget>> RepaintedDuringHandler;

// True when a compositing manager draws the X screen (it owns the
// selection _NET_WM_CM_S<screen>); it then waits until the X server has
// done every request sent so far, so that the damage they cause has been
// reported.
bool SyncWithCompositedXServer()
{
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return false;
    static xcb_atom_t selection = XCB_ATOM_NONE;
    if (selection == XCB_ATOM_NONE) {
        // DISPLAY is host:display.screen; the screen is 0 when not given.
        const QByteArray display = qgetenv("DISPLAY");
        const qsizetype dot = display.lastIndexOf('.');
        const bool hasScreen = dot > display.lastIndexOf(':');
        const std::string name = "_NET_WM_CM_S" + (hasScreen ? display.mid(dot + 1).toStdString() : "0");
        selection = X11Atom(name.c_str());
        if (selection == XCB_ATOM_NONE)
            return false;
    }
    // The owner's reply also comes after every earlier request is done.
    xcb_get_selection_owner_reply_t* owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool composited = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return composited;
}

} // namespace

TImage::TImage(TControl* parent)
    : TControl(parent, new ImageWidget)
    , pending_(std::make_unique<PendingChanges>())
{
    QWidget* widget = WidgetOf(*this);
    static_cast<ImageWidget*>(widget)->bitmap = &bitmap_;
    // The picture covers the whole control, so nothing beneath it needs
    // painting first; an immediate repaint then costs only its own rows.
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    bitmap_.OnChange = [this](const TRect& area) { PictureChanged(area); };
}

TImage::~TImage() = default;

void TImage::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    if (autoSize_)
        PictureChanged({0, 0, bitmap_.Width(), bitmap_.Height()});
}

void TImage::PictureChanged(const TRect& area)
{
    QWidget* widget = WidgetOf(*this);
    if (autoSize_ && (widget->width() != bitmap_.Width() || widget->height() != bitmap_.Height()))
        widget->resize(bitmap_.Width(), bitmap_.Height());
    const QRect rect(QPoint(area.Left, area.Top), QPoint(area.Right - 1, area.Bottom - 1));
    pending_->canvas += rect;
    widget->update(rect);
}

void TImage::Repaint()
{
    if (RepaintObserver)
        RepaintObserver();
    QRegion region = std::exchange(pending_->canvas, QRegion());
    bitmap_.TakeRowsHandedOut(pending_->rows);
    for (int row : pending_->rows)
        region += QRect(0, row, bitmap_.Width(), 1);
    if (region.isEmpty())
        return;
    QWidget* widget = WidgetOf(*this);
    widget->repaint(region);
    if (RepaintedDuringHandler.empty() || RepaintedDuringHandler.back() != widget)
        RepaintedDuringHandler.emplace_back(widget);
}

// A compositing window manager can leave part of a burst of immediate
// repaints off the screen. Mutter asks for damage as a growing bounding box,
// and clears it (XDamageSubtract) as it starts a frame, but that request
// reaches the X server only when mutter next flushes, after the frame is
// drawn: paints that land in between are cleared without a report, and the
// window's part of the screen stays stale until something else changes
// there. So once the handler has ended, if a compositor draws the screen,
// the server is brought up to date, then the window manager is asked a
// question it answers only after that flush, and each image the handler
// repainted is sent whole once more, to be reported afresh.
void TImage::PresentImmediateRepaints()
{
    if (RepaintedDuringHandler.empty())
        return;
    const std::vector<QPointer<QWidget>> repainted = std::exchange(RepaintedDuringHandler, {});
    if (!SyncWithCompositedXServer())
        return;
    // Without an answer (no manager, or a stuck one) the resend still goes.
    RoundTripWithWindowManager(std::chrono::milliseconds(500));
    for (const QPointer<QWidget>& widget : repainted) {
        if (widget && widget->isVisible())
            widget->repaint();
    }
}
