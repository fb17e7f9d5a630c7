#include "Image.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "Accessibility.h"
#include "Application.h"
#include "EndingSignals.h"
#include "NativeRows.h"
#include "QtBridge.h"
#include "x11/X11Compositor.h"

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
    // Canvas work no paint has shown yet: what a paint shows, an immediate
    // repaint need not send again (the white picture of the start, above
    // all, which the first Draw's first repaint would otherwise send whole).
    QRegion* unpaintedCanvas = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!bitmap || bitmap->Width() == 0 || bitmap->Height() == 0)
            return;
        const QRect picture(0, 0, bitmap->Width(), bitmap->Height());
        QPainter painter(this);
        QPoint offset;
        QImage* window = WindowPixels(painter, offset);
        for (const QRect& rect : event->region()) {
            const QRect part = rect.intersected(picture);
            if (part.isEmpty())
                continue;
            const QRect there = part.translated(offset);
            if (window && Holds(painter, *window, there)) {
                WidenRows(
                    *bitmap, part, window->scanLine(there.top()) + 4 * there.left(), window->bytesPerLine());
            } else {
                painter.drawImage(part.topLeft(), WidenRows(*bitmap, part, native_));
            }
        }
        if (unpaintedCanvas && !unpaintedCanvas->isEmpty())
            *unpaintedCanvas -= event->region();
    }

private:
    // The memory the painter paints into, where it is the window's pixels
    // in Qt's native format, one per pixel of the widget, shifted by
    // `offset`: the rows are widened straight into it, with no image in
    // between to be copied again (the raster backing stores, on X11 and
    // offscreen alike). Elsewhere (a scaled screen, another engine) none.
    static QImage* WindowPixels(QPainter& painter, QPoint& offset)
    {
        QPaintEngine* engine = painter.paintEngine();
        if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
            || engine->paintDevice()->devType() != QInternal::Image)
            return nullptr;
        auto* window = static_cast<QImage*>(engine->paintDevice());
        const QTransform shift = painter.deviceTransform();
        if ((window->format() != QImage::Format_RGB32
                && window->format() != QImage::Format_ARGB32_Premultiplied)
            || window->devicePixelRatio() != 1.0 || shift.type() > QTransform::TxTranslate
            || shift.dx() != std::floor(shift.dx()) || shift.dy() != std::floor(shift.dy()))
            return nullptr;
        offset = QPoint(int(shift.dx()), int(shift.dy()));
        return window;
    }

    // Whether the part, where it falls in the window's memory, is there and
    // is the painter's to paint.
    static bool Holds(QPainter& painter, const QImage& window, const QRect& part)
    {
        if (!window.rect().contains(part))
            return false;
        const QRegion clip = painter.paintEngine()->systemClip();
        return clip.isEmpty() || clip.intersected(part) == QRegion(part);
    }

    std::vector<std::uint32_t> native_;
};

// The images repainted immediately during the running handler.
std::vector<QPointer<QWidget>> RepaintedDuringHandler;

} // namespace

TImage::TImage(TControl* parent)
    : TControl(parent, new ImageWidget)
    , pending_(std::make_unique<PendingChanges>())
{
    QWidget* widget = WidgetOf(*this);
    // The picture as a handler left it is on the screen before any error it
    // raised is shown over it.
    static const bool presenting = (Application->AtEveryHandlerEnd([] { PresentImmediateRepaints(); }), true);
    (void)presenting;
    static_cast<ImageWidget*>(widget)->bitmap = &bitmap_;
    static_cast<ImageWidget*>(widget)->unpaintedCanvas = &pending_->canvas;
    SetAccessibleRole(widget, QAccessible::Graphic);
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
    // An ending signal that comes during a Draw ends it here, with the
    // process: the rest of the picture would be for nobody.
    TEndingSignals::EndIfOneCame();
    if (paintingHeld_)
        return;
    QRegion region = std::exchange(pending_->canvas, QRegion());
    bitmap_.TakeRowsHandedOut(pending_->rows);
    // Rows come in the order they were first written, a pass's rows one
    // after another: each run of them joins the region as one rectangle.
    const std::vector<int>& rows = pending_->rows;
    for (std::size_t first = 0, end = 0; first < rows.size(); first = end) {
        for (end = first + 1; end < rows.size() && rows[end] == rows[end - 1] + 1;)
            ++end;
        region += QRect(0, rows[first], bitmap_.Width(), int(end - first));
    }
    if (region.isEmpty())
        return;
    QWidget* widget = WidgetOf(*this);
    widget->repaint(region);
    if (RepaintedDuringHandler.empty() || RepaintedDuringHandler.back() != widget)
        RepaintedDuringHandler.emplace_back(widget);
}

// A compositing window manager can leave part of a burst of immediate
// repaints off the screen (see AfterCompositorCatchesUp). So once the
// handler has ended, if a compositor draws the screen, each image the
// handler repainted is sent whole once more when the compositor has caught
// up, to be reported afresh.
void TImage::PresentImmediateRepaints()
{
    if (RepaintedDuringHandler.empty())
        return;
    std::vector<QPointer<QWidget>> repainted = std::exchange(RepaintedDuringHandler, {});
    if (!x11::Available() || !repainted.front())
        return;
    // The top-level window's id: asking a child widget for one would make
    // it a native window of its own.
    const x11::Window root = x11::RootOf(x11::Window(repainted.front()->window()->winId()));
    if (!x11::CompositorDrawsScreen(root))
        return;
    // Without an answer (a busy or stuck manager) the resend still goes.
    x11::AfterCompositorCatchesUp(root, std::chrono::milliseconds(500), [repainted = std::move(repainted)] {
        for (const QPointer<QWidget>& widget : repainted) {
            if (widget && widget->isVisible())
                widget->repaint();
        }
    });
}
