/*
 * Holds a picture as rows of three bytes a pixel and records which rows have been handed out since
 * the list was last taken. Whatever replaces the memory or takes the list also lets go of the row
 * in hand.
 */
#include "Bitmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Canvas.h"

TBitmap::TBitmap()
    : canvas_(std::make_unique<TCanvas>(*this))
{
}

TBitmap::~TBitmap() = default;

void TBitmap::SwapMemory(std::vector<std::uint8_t>& memory)
{
    // Width, height and stride stay as they are, so only a buffer of the same size can take the
    // place of the old one.
    if (memory.size() != pixels_.size())
        throw ERunTimeError("Range check error");
    pixels_.swap(memory);
    LetGoOfRowInHand();
}

void TBitmap::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Rounds a row up to a multiple of four bytes: width 5 needs 15 and gets 16.
    const int stride = (3 * width + 3) / 4 * 4;
    std::vector<std::uint8_t> pixels(std::size_t(stride) * std::size_t(height));
    const std::size_t keptBytes = 3 * std::size_t(std::min(width, width_));
    if (keptBytes > 0)
        for (int row = 0; row < std::min(height, height_); ++row)
            std::memcpy(pixels.data() + std::size_t(row) * std::size_t(stride),
                pixels_.data() + std::size_t(row) * std::size_t(stride_), keptBytes);
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    stride_ = stride;
    rowHandedOut_.assign(std::size_t(height), 0);
    rowsHandedOut_.clear();
    LetGoOfRowInHand();
    Changed({0, 0, width, height});
}

void TBitmap::TakeRowsHandedOut(std::vector<int>& rows)
{
    for (int row : rowsHandedOut_)
        rowHandedOut_[std::size_t(row)] = 0;
    rows.clear();
    rows.swap(rowsHandedOut_);
    LetGoOfRowInHand();
}

void TBitmap::TakeInHand(int row)
{
    CheckRow(row);
    // The flag keeps a row from being listed twice, however often it is taken.
    if (!rowHandedOut_[std::size_t(row)]) {
        rowHandedOut_[std::size_t(row)] = 1;
        rowsHandedOut_.push_back(row);
    }
    rowInHand_ = row;
    rowInHandStart_ = pixels_.data() + std::size_t(row) * std::size_t(stride_);
}

void TBitmap::Changed(const TRect& area)
{
    if (OnChange)
        OnChange(area);
}
