#include "Image.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <utility>
#include <vector>

#include "NativeRows.h"
#include "QtBridge.h"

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
    if (!region.isEmpty())
        WidgetOf(*this)->repaint(region);
}
