#pragma once

// Moves pixels between the bitmap's 24-bit rows (blue, green, red) and Qt's
// native 32-bit format (0xFFRRGGBB per pixel), where Qt paints and blends
// without conversions of its own. Only the layer's own sources use this.

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

#include "Bitmap.h"

// The first byte of a part's row. Goes straight to memory rather than
// through ScanLine: the layer reports its own changes.
inline std::uint8_t* RowStart(TBitmap& bitmap, int row, int column)
{
    return bitmap.Bits() + std::size_t(row) * std::size_t(bitmap.Stride()) + 3 * std::size_t(column);
}

// Widens `width` pixels of a 24-bit row into 32-bit ones. Every paint of
// the picture runs through here, the immediate repaints of a Draw above
// all, so where the processor has SSSE3 its byte shuffle spreads four
// pixels at a time, and eight where it has AVX2.
void WidenRow(const std::uint8_t* bgr, std::uint32_t* xrgb, int width);

namespace native_rows_detail {
enum class TWidening { Bytes, Shuffles, WideShuffles };
// How WidenRow widens: the widest way the processor has, asked once, at
// start-up; tests may choose a narrower one to try every way.
extern TWidening widening;
} // namespace native_rows_detail

// Widens a part of the bitmap into 32-bit rows: the part's first row goes
// to `first`, each next one `bytesPerLine` further on.
inline void WidenRows(TBitmap& bitmap, const QRect& part, uchar* first, qsizetype bytesPerLine)
{
    for (int y = 0; y < part.height(); ++y)
        WidenRow(RowStart(bitmap, part.top() + y, part.left()),
            reinterpret_cast<std::uint32_t*>(first + y * bytesPerLine), part.width());
}

// Copies a part of the bitmap into `native`, row after row, and returns an
// image over that memory; it is valid while `native` is not resized.
inline QImage WidenRows(TBitmap& bitmap, const QRect& part, std::vector<std::uint32_t>& native)
{
    native.resize(std::size_t(part.width()) * std::size_t(part.height()));
    WidenRows(bitmap, part, reinterpret_cast<uchar*>(native.data()), qsizetype(part.width()) * 4);
    return QImage(reinterpret_cast<uchar*>(native.data()), part.width(), part.height(), part.width() * 4,
        QImage::Format_RGB32);
}

// Copies a native image back into a part of the bitmap of the same size.
inline void NarrowRows(const QImage& native, TBitmap& bitmap, const QRect& part)
{
    for (int y = 0; y < part.height(); ++y) {
        const auto* xrgb = reinterpret_cast<const std::uint32_t*>(native.constScanLine(y));
        std::uint8_t* bgr = RowStart(bitmap, part.top() + y, part.left());
        for (int x = 0; x < part.width(); ++x, bgr += 3) {
            bgr[0] = std::uint8_t(xrgb[x]);
            bgr[1] = std::uint8_t(xrgb[x] >> 8);
            bgr[2] = std::uint8_t(xrgb[x] >> 16);
        }
    }
}
