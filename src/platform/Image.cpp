#include "Image.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <cstring>
#include <utility>
#include <vector>

#include "NativeRows.h"
#include "QtBridge.h"

// What the screen shows of the picture. An immediate repaint compares the
// rows that may have been written with it and sends only those that differ.
struct TImageScreenState {
    // Canvas work not yet sent by an immediate repaint.
    QRegion canvasChanges;
    // The bitmap's memory as last sent, row for row in the bitmap's layout.
    std::vector<std::uint8_t> shown;
    // 1 where `shown` holds the row exactly as the screen shows it.
    std::vector<std::uint8_t> rowKnown;
    std::vector<int> rows;

    void Resize(const TBitmap& bitmap)
    {
        shown.assign(std::size_t(bitmap.Stride()) * std::size_t(bitmap.Height()), 0);
        rowKnown.assign(std::size_t(bitmap.Height()), 0);
    }

    // Records that a row has been painted from memory across its full width.
    void RowSent(TBitmap& bitmap, int row)
    {
        const std::size_t offset = std::size_t(row) * std::size_t(bitmap.Stride());
        std::memcpy(&shown[offset], bitmap.Bits() + offset, std::size_t(3 * bitmap.Width()));
        rowKnown[std::size_t(row)] = 1;
    }

    bool RowDiffers(TBitmap& bitmap, int row) const
    {
        const std::size_t offset = std::size_t(row) * std::size_t(bitmap.Stride());
        return !rowKnown[std::size_t(row)]
            || std::memcmp(&shown[offset], bitmap.Bits() + offset, std::size_t(3 * bitmap.Width())) != 0;
    }
};

struct TImage::ScreenState : TImageScreenState { };

namespace {

class ImageWidget : public QWidget {
public:
    TBitmap* bitmap = nullptr;
    TImageScreenState* screen = nullptr;

private:
    std::vector<std::uint32_t> native_;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!bitmap || bitmap->Width() == 0 || bitmap->Height() == 0)
            return;
        const QRect picture(0, 0, bitmap->Width(), bitmap->Height());
        QPainter painter(this);
        for (const QRect& rect : event->region()) {
            const QRect rows = rect.intersected(picture);
            if (rows.isEmpty())
                continue;
            painter.drawImage(rows.topLeft(), WidenRows(*bitmap, rows, native_));
            const bool fullWidth = rows.left() == 0 && rows.width() == bitmap->Width();
            for (int row = rows.top(); row <= rows.bottom(); ++row) {
                if (fullWidth)
                    screen->RowSent(*bitmap, row);
                else
                    screen->rowKnown[std::size_t(row)] = 0;
            }
        }
    }
};

} // namespace

TImage::TImage(TControl* parent)
    : TControl(parent, new ImageWidget)
    , screen_(std::make_unique<ScreenState>())
{
    QWidget* widget = WidgetOf(*this);
    auto* imageWidget = static_cast<ImageWidget*>(widget);
    imageWidget->bitmap = &bitmap_;
    imageWidget->screen = screen_.get();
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
    if (screen_->rowKnown.size() != std::size_t(bitmap_.Height())
        || screen_->shown.size() != std::size_t(bitmap_.Stride()) * std::size_t(bitmap_.Height()))
        screen_->Resize(bitmap_);
    if (autoSize_ && (widget->width() != bitmap_.Width() || widget->height() != bitmap_.Height()))
        widget->resize(bitmap_.Width(), bitmap_.Height());
    const QRect rect(QPoint(area.Left, area.Top), QPoint(area.Right - 1, area.Bottom - 1));
    screen_->canvasChanges += rect;
    widget->update(rect);
}

void TImage::Repaint()
{
    if (RepaintObserver)
        RepaintObserver();
    const QRect picture(0, 0, bitmap_.Width(), bitmap_.Height());
    QRegion region;
    // Canvas work is sent as whole rows, so those rows are known afterwards.
    for (const QRect& rect : std::exchange(screen_->canvasChanges, QRegion())) {
        const QRect rows = rect.intersected(picture);
        if (!rows.isEmpty())
            region += QRect(0, rows.top(), picture.width(), rows.height());
    }
    bitmap_.TakeRowsHandedOut(screen_->rows);
    for (int row : screen_->rows)
        if (screen_->RowDiffers(bitmap_, row))
            region += QRect(0, row, picture.width(), 1);
    if (!region.isEmpty())
        WidgetOf(*this)->repaint(region);
}
