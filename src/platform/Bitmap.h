#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/RunTimeError.h"

class TCanvas;

enum class TPixelFormat { pf24bit };

// A rectangle in pixels; Right and Bottom lie just outside it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// A 24-bit picture held top-down in memory. Row 0 is the top row. Within a
// row, the pixel in column X occupies bytes 3X, 3X + 1 and 3X + 2, holding
// blue, green and red. The stride is the distance in bytes from the first
// byte of a row to the first byte of the next: 3 * Width rounded up to a
// multiple of 4. The padding bytes at the end of a row are not pixels.
class TBitmap {
public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat format) { pixelFormat_ = format; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    // Keeps the overlapping part of the picture; new pixels are black.
    void SetSize(int width, int height);

    // The first byte of a row, for writing. Writes through it change the
    // picture and reach the screen at the image control's next repaint. A
    // row outside the bitmap is refused with "Scan line index out of range".
    // The row handed out last stays in hand, checked and recorded, until
    // the rows are taken or the memory changes: writing a row pixel by
    // pixel then costs one comparison per pixel.
    std::uint8_t* ScanLine(int row)
    {
        if (row != rowInHand_) [[unlikely]]
            TakeInHand(row);
        return rowInHandStart_;
    }

    // The first byte of a row, for reading only.
    const std::uint8_t* ScanLine(int row) const
    {
        CheckRow(row);
        return pixels_.data() + std::size_t(row) * std::size_t(stride_);
    }

    // A drawing canvas on the same memory. Each canvas operation is complete
    // when it returns, so a row fetched afterwards shows its result.
    TCanvas& Canvas() { return *canvas_; }

    // For the layer's own painting: the first byte of row 0.
    std::uint8_t* Bits() { return pixels_.data(); }

    // The picture's memory as it lies, rows with their padding: to keep a
    // copy of the picture.
    const std::vector<std::uint8_t>& Memory() const { return pixels_; }
    // Exchanges the picture's memory with `memory`, which must be as large,
    // without copying and without telling anyone: for a caller that puts
    // it back before anything is shown.
    void SwapMemory(std::vector<std::uint8_t>& memory);

    // Moves the rows handed out for writing since the last call into `rows`,
    // in the order first handed out; only these can have been written.
    void TakeRowsHandedOut(std::vector<int>& rows);

    // Called with the area a canvas operation or a resize changed.
    std::function<void(const TRect& changed)> OnChange;
    void Changed(const TRect& area);

private:
    void CheckRow(int row) const
    {
        if (static_cast<unsigned>(row) >= static_cast<unsigned>(height_))
            RaiseScanLineOutOfRange();
    }
    void TakeInHand(int row);
    // After the rows are taken, a row must be recorded again before it is
    // written; after the memory changes, it is no longer where it was.
    void LetGoOfRowInHand() { rowInHand_ = kNoRow; }

    TPixelFormat pixelFormat_ = TPixelFormat::pf24bit;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::vector<std::uint8_t> rowHandedOut_;
    std::vector<int> rowsHandedOut_;
    // Held wider than a row number, so that "no row" is a number no row
    // asked for can be, -1 included.
    static constexpr std::int64_t kNoRow = std::int64_t(INT32_MIN) - 1;
    std::int64_t rowInHand_ = kNoRow;
    std::uint8_t* rowInHandStart_ = nullptr;
    std::unique_ptr<TCanvas> canvas_;
};
