#include "Image.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include "QtBridge.h"

namespace {

class ImageWidget : public QWidget {
public:
    TBitmap* bitmap = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!bitmap || bitmap->Width() == 0 || bitmap->Height() == 0)
            return;
        const QImage view = BitmapView(*bitmap);
        QPainter painter(this);
        for (const QRect& rect : event->region())
            painter.drawImage(rect.topLeft(), view, rect);
    }
};

} // namespace

// Canvas work not yet shown by an immediate repaint.
struct TImage::PendingArea {
    QRegion region;
};

TImage::TImage(TControl* parent)
    : TControl(parent, new ImageWidget)
    , bitmap_(std::make_unique<TBitmap>())
    , pending_(std::make_unique<PendingArea>())
{
    QWidget* widget = WidgetOf(*this);
    static_cast<ImageWidget*>(widget)->bitmap = bitmap_.get();
    // The picture covers the whole control, so nothing beneath it needs
    // painting first; an immediate repaint then costs only its own rows.
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    bitmap_->OnChange = [this](const TRect& area) { PictureChanged(area); };
}

TImage::~TImage() = default;

void TImage::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    if (autoSize_)
        PictureChanged({0, 0, bitmap_->Width(), bitmap_->Height()});
}

void TImage::PictureChanged(const TRect& area)
{
    QWidget* widget = WidgetOf(*this);
    if (autoSize_ && (widget->width() != bitmap_->Width() || widget->height() != bitmap_->Height()))
        widget->resize(bitmap_->Width(), bitmap_->Height());
    const QRect rect(QPoint(area.Left, area.Top), QPoint(area.Right - 1, area.Bottom - 1));
    pending_->region += rect;
    widget->update(rect);
}

void TImage::Repaint()
{
    if (RepaintObserver)
        RepaintObserver();
    const int width = bitmap_->Width();
    QRegion region = std::exchange(pending_->region, QRegion());
    for (int row : bitmap_->TakeRowsHandedOut())
        region += QRect(0, row, width, 1);
    if (!region.isEmpty())
        WidgetOf(*this)->repaint(region);
}
