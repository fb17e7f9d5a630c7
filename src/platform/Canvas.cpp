#include "Canvas.h"

#include <QFontMetrics>
#include <QPainter>

#include "NativeRows.h"
#include "QtBridge.h"

namespace {

bool IsEmpty(TBitmap& bitmap)
{
    return bitmap.Width() == 0 || bitmap.Height() == 0;
}

QRect ToQRect(const TRect& rect)
{
    return QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1));
}

// Glyphs are drawn without anti-aliasing: every pixel they cover takes the
// font colour exactly, so the lettering stays recognisable by its colour at
// any size.
QFont CanvasFont(const TFont& font)
{
    QFont result = ToQFont(font);
    result.setStyleStrategy(QFont::NoAntialias);
    return result;
}

TRect FromQRect(const QRect& rect)
{
    return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

} // namespace

void TCanvas::FillRect(const TRect& rect)
{
    if (IsEmpty(bitmap_))
        return;
    {
        QImage view = BitmapView(bitmap_);
        QPainter painter(&view);
        painter.fillRect(ToQRect(rect), ToQColor(Brush.Color));
    }
    bitmap_.Changed(rect);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (IsEmpty(bitmap_) || right <= left || bottom <= top)
        return;
    {
        QImage view = BitmapView(bitmap_);
        QPainter painter(&view);
        painter.fillRect(ToQRect({left, top, right, bottom}), ToQColor(Brush.Color));
        const QColor pen = ToQColor(Pen.Color);
        painter.fillRect(ToQRect({left, top, right, top + 1}), pen);
        painter.fillRect(ToQRect({left, bottom - 1, right, bottom}), pen);
        painter.fillRect(ToQRect({left, top, left + 1, bottom}), pen);
        painter.fillRect(ToQRect({right - 1, top, right, bottom}), pen);
    }
    bitmap_.Changed({left, top, right, bottom});
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    if (IsEmpty(bitmap_))
        return;
    const QFont font = CanvasFont(Font);
    const QFontMetrics metrics(font);
    const QString qtext = ToQString(text);
    const QRect cell(x, y, metrics.horizontalAdvance(qtext), metrics.ascent() + metrics.descent());
    const QPoint baseline(x, y + metrics.ascent());
    // Glyphs may reach past their cell (italics, overhangs).
    const QRect touched = cell.united(metrics.boundingRect(qtext).translated(baseline))
                              .intersected(QRect(0, 0, bitmap_.Width(), bitmap_.Height()));
    if (touched.isEmpty())
        return;
    // Text is composed in Qt's native 32-bit format, where glyph blending
    // is fast, and the result is copied back into the 24-bit rows.
    std::vector<std::uint32_t> native;
    QImage work = WidenRows(bitmap_, touched, native);
    {
        QPainter painter(&work);
        painter.translate(-touched.topLeft());
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.fillRect(cell, ToQColor(Brush.Color));
        painter.setFont(font);
        painter.setPen(ToQColor(Font.Color));
        painter.drawText(baseline, qtext);
    }
    NarrowRows(work, bitmap_, touched);
    bitmap_.Changed(FromQRect(touched));
}

int TCanvas::TextWidth(const std::string& text) const
{
    return QFontMetrics(CanvasFont(Font)).horizontalAdvance(ToQString(text));
}

int TCanvas::TextHeight(const std::string&) const
{
    const QFontMetrics metrics(CanvasFont(Font));
    return metrics.ascent() + metrics.descent();
}
