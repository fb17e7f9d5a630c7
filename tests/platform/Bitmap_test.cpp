/*
 * Checks the bitmap's memory layout, its row access and what the canvas draws into it. The tests
 * write and read raw bytes through ScanLine and draw through Canvas, so both must work on the same
 * memory. A ScanLine call also notes its row for the next repaint, which TakeRowsHandedOut
 * collects and clears.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "support/RunTimeErrors.h"

namespace {

// Distinct bytes per channel, column and row, so swapped channels, flipped
// rows and misplaced padding all show.
std::uint8_t Pattern(int x, int y, int channel)
{
    // The callers here pass a byte offset within the row as x and 0 as channel, so padding gets a
    // value too. The sum wraps at 256: byte 15 of row 2 is 300, stored as 44.
    return std::uint8_t(100 + 40 * y + 8 * x + channel);
}

} // namespace

TEST(Bitmap, RowsAreBgrTripletsPaddedToFourBytes)
{
    struct Case {
        int width;
        int stride;
    };
    // The stride is three bytes a pixel rounded up to a multiple of 4: width 5 needs 15 and takes
    // 16, width 658 needs 1974 and takes 1976, and width 4 fills its 12 without padding.
    for (const Case c : {Case{1, 4}, Case{2, 8}, Case{3, 12}, Case{4, 12}, Case{5, 16}, Case{658, 1976}}) {
        SCOPED_TRACE(c.width);
        TBitmap bitmap;
        bitmap.SetSize(c.width, 3);
        EXPECT_EQ(bitmap.Stride(), c.stride);
        EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), c.stride);
        EXPECT_EQ(bitmap.ScanLine(2) - bitmap.ScanLine(1), c.stride);
    }
}

TEST(Bitmap, ScanLineRefusesRowsOutsideTheBitmap)
{
    TBitmap bitmap;
    bitmap.SetSize(5, 3);
    for (int row : {-1, 3, 4, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(ErrorOf([&] { bitmap.ScanLine(row); }), kScanLine);
    }
    for (int row : {0, 1, 2})
        EXPECT_EQ(ErrorOf([&] { bitmap.ScanLine(row); }), "");

    // A bitmap without a size has no rows, so even row 0 is refused.
    TBitmap empty;
    EXPECT_EQ(ErrorOf([&] { empty.ScanLine(0); }), kScanLine);
}

// A row written pixel by pixel is recorded once for the next repaint, and
// again once the repaint has taken it; a row is written where the
// picture's memory is now, after the memory was swapped or resized.
TEST(Bitmap, RowsWrittenAreRecordedForEachRepaintAndFollowTheMemory)
{
    TBitmap bitmap;
    bitmap.SetSize(4, 3);
    std::vector<int> rows;
    bitmap.ScanLine(1)[0] = 1;
    bitmap.ScanLine(1)[3] = 2;
    bitmap.ScanLine(0)[0] = 3;
    bitmap.ScanLine(1)[6] = 4;
    // The rows come in the order they were first asked for, not by number. The vector's old
    // content is replaced, as the later calls show by leaving {1} and then nothing.
    bitmap.TakeRowsHandedOut(rows);
    EXPECT_EQ(rows, (std::vector<int>{1, 0}));
    bitmap.ScanLine(1)[1] = 5;
    bitmap.TakeRowsHandedOut(rows);
    EXPECT_EQ(rows, (std::vector<int>{1}));
    bitmap.TakeRowsHandedOut(rows);
    EXPECT_EQ(rows, std::vector<int>{});

    // The byte offset of row 2, here 2 * 12 = 24. After the swap the 7 has left with the old
    // memory, and the 9 must land in the new one.
    const std::size_t third = 2 * std::size_t(bitmap.Stride());
    std::vector<std::uint8_t> other(bitmap.Memory().size(), 0);
    bitmap.ScanLine(2)[0] = 7;
    bitmap.SwapMemory(other);
    bitmap.ScanLine(2)[0] = 9;
    EXPECT_EQ(bitmap.Memory()[third], 9);
    EXPECT_EQ(other[third], 7);

    // The stride grows from 12 to 20, so row 2 now starts at byte 40; a row address kept from
    // before the resize would miss it.
    bitmap.SetSize(6, 3);
    bitmap.ScanLine(2)[1] = 11;
    EXPECT_EQ(bitmap.Memory()[2 * std::size_t(bitmap.Stride()) + 1], 11);
}

TEST(Bitmap, CanvasDrawsIntoTheSameMemoryInBgrOrder)
{
    TBitmap bitmap;
    bitmap.SetSize(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < bitmap.Stride(); ++i)
            bitmap.ScanLine(y)[i] = Pattern(i, y, 0);

    // Brush (10, 20, 30) inside, pen (1, 2, 3) on the one-pixel outline.
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush.Color = RGBColor(10, 20, 30);
    canvas.Pen.Color = RGBColor(1, 2, 3);
    // The right and bottom edges are exclusive: columns 0 to 3 and rows 0 to 2 are drawn, which
    // leaves only pixels (1, 1) and (2, 1) to the brush and column 4 untouched.
    canvas.Rectangle(0, 0, 4, 3);

    for (int y = 0; y < 3; ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < 5; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel (" << x << ", " << y << ")");
            const bool inside = x < 4;
            const bool outline = inside && (x == 0 || x == 3 || y == 0 || y == 2);
            if (!inside) {
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_EQ(row[3 * x + channel], Pattern(3 * x + channel, y, 0));
            } else {
                EXPECT_EQ(row[3 * x + 0], outline ? 3 : 30); // blue
                EXPECT_EQ(row[3 * x + 1], outline ? 2 : 20); // green
                EXPECT_EQ(row[3 * x + 2], outline ? 1 : 10); // red
            }
        }
        // The padding is not pixels: drawing leaves it alone.
        EXPECT_EQ(row[15], Pattern(15, y, 0));
    }
}

TEST(Bitmap, TextOutFillsItsCellWithTheBrushFirst)
{
    TBitmap bitmap;
    bitmap.SetSize(120, 40);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush.Color = RGBColor(0, 0, 255);
    canvas.FillRect({0, 0, 120, 40});
    canvas.Brush.Color = RGBColor(255, 255, 255);
    canvas.Font.Name = "DejaVu Sans";
    canvas.Font.Height = -12;
    canvas.Font.Color = RGBColor(255, 0, 0);

    // Measured after the font is set, since these sizes mark out the cell that the loop expects
    // TextOut to fill.
    const int width = canvas.TextWidth("Ab");
    const int height = canvas.TextHeight("Ab");
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 12);
    canvas.TextOut(3, 4, "Ab");

    int glyphPixels = 0;
    for (int y = 0; y < 40; ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < 120; ++x) {
            const std::uint8_t blue = row[3 * x], green = row[3 * x + 1], red = row[3 * x + 2];
            const bool inCell = x >= 3 && x < 3 + width && y >= 4 && y < 4 + height;
            SCOPED_TRACE(testing::Message() << "pixel (" << x << ", " << y << ")");
            if (!inCell) {
                ASSERT_EQ(blue, 255);
                ASSERT_EQ(red, 0);
            } else {
                // Brush white, glyphs red: blue and green fall together.
                ASSERT_EQ(red, 255);
                // White and red both have full red, so smoothing a glyph's edge lowers only green
                // and blue, and by the same amount. Smoothing each colour channel separately would
                // set them apart, and the blue background showing through would lower red.
                ASSERT_EQ(blue, green);
                glyphPixels += blue < 255;
            }
        }
    }
    // Without this count, a cell filled with the brush but holding no text would pass.
    EXPECT_GT(glyphPixels, 20);
}
