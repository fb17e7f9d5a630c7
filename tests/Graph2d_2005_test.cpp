/*
 * Checks a 658 x 529 picture at two levels: raw pixel storage, and the mapping between world
 * coordinates and pixels that is set on top of it. A fresh white image is made for each test, so
 * the mapping, the last row fetched and the pixels never carry over from one test to the next.
 * Most expected values are exact doubles compared with ==, so even a change of rounding in the
 * arithmetic shows up. Failures are checked by the error they raise and, for the window, by the
 * fields left behind.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "Graph2d_2005.h"
#include "support/Printers.h"
#include "support/RunTimeErrors.h"

namespace {

// The world window of the picture.
constexpr double kXMin = -2, kXMax = 4, kYMin = -0.32370820668693007, kYMax = 4.5;

class Graph2d : public testing::Test {
protected:
    Graph2d()
    {
        // The size comes first so that the fill has pixels to cover; the loops and corner pixels
        // below repeat 658 and 529 as literals and must change with it.
        draw.SetImageSize(658, 529);
        draw.FillBackground(255, 255, 255);
    }

    Rgb PixelAt(int x, int y)
    {
        std::uint8_t r, g, b;
        draw.GetPixel({x, y}, r, g, b);
        return {r, g, b};
    }

    TDraw2D draw;
};

} // namespace

TEST_F(Graph2d, FillBackgroundColoursEveryPixel)
{
    for (const Rgb colour : {Rgb{255, 255, 255}, Rgb{0, 0, 255}, Rgb{10, 20, 30}}) {
        SCOPED_TRACE(testing::Message() << colour);
        draw.FillBackground(std::uint8_t(colour.R), std::uint8_t(colour.G), std::uint8_t(colour.B));
        // FAIL returns from the test, so a bad fill reports its first wrong pixel and not up to
        // 348082 of them.
        for (int y = 0; y < 529; ++y)
            for (int x = 0; x < 658; ++x)
                if (PixelAt(x, y) != colour)
                    FAIL() << "pixel (" << x << ", " << y << ") is " << PixelAt(x, y);
        const TCanvas& canvas = draw.Image1.Canvas();
        // Red is the low byte of a TColor: {10, 20, 30} gives 10 + 5120 + 1966080 = 1971210.
        const TColor word = TColor(colour.R) + TColor(colour.G) * 256 + TColor(colour.B) * 65536;
        EXPECT_EQ(canvas.Pen.Color, word);
        EXPECT_EQ(canvas.Brush.Color, word);
    }
}

TEST_F(Graph2d, PixelsAreStoredBlueGreenRedAndEachCallFetchesItsRow)
{
    draw.PutPixel({0, 0}, 10, 20, 30);
    const std::uint8_t* top = draw.Image1.Bitmap().ScanLine(0);
    EXPECT_EQ(top[0], 30);
    EXPECT_EQ(top[1], 20);
    EXPECT_EQ(top[2], 10);
    EXPECT_EQ(PixelAt(0, 0), (Rgb{10, 20, 30}));
    EXPECT_EQ(draw.ScanRow, top);

    draw.PutPixel({657, 528}, 1, 2, 3);
    // ScanRow follows the latest call, so it has moved from row 0 to the last row.
    EXPECT_EQ(draw.ScanRow, draw.Image1.Bitmap().ScanLine(528));
    EXPECT_EQ(PixelAt(657, 528), (Rgb{1, 2, 3}));
    EXPECT_EQ(PixelAt(656, 528), (Rgb{255, 255, 255}));

    std::uint8_t r, g, b;
    EXPECT_EQ(ErrorOf([&] { draw.GetPixel({0, 529}, r, g, b); }), kScanLine);
    EXPECT_EQ(ErrorOf([&] { draw.PutPixel({0, -1}, 0, 0, 0); }), kScanLine);
}

TEST_F(Graph2d, WorldWindowOfThePicture)
{
    draw.SetWorldWindow(kXMin, kXMax, kYMin, kYMax);
    // 658 pixels over 6 world units. kYMin is chosen so that 529 rows give the same scale, which
    // makes world units square on screen; the shifts are 2 and 4.5 times that scale.
    EXPECT_EQ(draw.ScaleX, 109.66666666666667);
    EXPECT_EQ(draw.ScaleY, 109.66666666666667);
    EXPECT_EQ(draw.ShiftX, 219.33333333333334);
    EXPECT_EQ(draw.ShiftY, 493.5);

    struct Case {
        double world;
        std::int32_t pixel;
    };
    // Results round to nearest: -1.9 lands at 10.97, so column 11. The right edge, 4, gives 658,
    // one past the last column.
    for (const Case c : {Case{-2, 0}, Case{-1.9, 11}, Case{-1.6, 44}, Case{-0.9, 121}, Case{4, 658}}) {
        SCOPED_TRACE(c.world);
        EXPECT_EQ(draw.ScreenX(c.world), c.pixel);
    }
    // Rows grow downwards, so y is subtracted: 3.5 gives 493.5 - 383.83 = 109.67, row 110.
    for (const Case c :
        {Case{4.5, 0}, Case{3.5, 110}, Case{2.5, 219}, Case{1.5, 329}, Case{0, 494}, Case{kYMin, 529}}) {
        SCOPED_TRACE(c.world);
        EXPECT_EQ(draw.ScreenY(c.world), c.pixel);
    }
    EXPECT_EQ(draw.WorldX(0), -2);
    EXPECT_EQ(draw.WorldY(0), 4.5);
}

// The row of a world y is the mapping's as it is now: asked twice running
// for the same y, after the scale, the shift or the y changed, or after
// the same y raised an error.
TEST_F(Graph2d, ScreenYFollowsTheMappingItIsAskedUnder)
{
    draw.SetWorldWindow(kXMin, kXMax, kYMin, kYMax);
    EXPECT_EQ(draw.ScreenY(1.5), 329);
    EXPECT_EQ(draw.ScreenY(1.5), 329);
    draw.ShiftY = 500;
    // ScaleY is a hair above 329/3, so the row is just under 335.5 and rounds to 335. A product
    // first rounded to double would be exactly 164.5, and the result 336.
    EXPECT_EQ(draw.ScreenY(1.5), 335);
    draw.ScaleY = 100;
    EXPECT_EQ(draw.ScreenY(1.5), 350);
    EXPECT_EQ(draw.ScreenY(-0.0), 500);
    EXPECT_EQ(draw.ScreenY(0.0), 500);
    // 500 + 1e10 does not fit 32 bits. With the smaller scale below, the same y gives 500 +
    // 100000.
    EXPECT_EQ(ErrorOf([&] { draw.ScreenY(-1e8); }), kInvalid);
    EXPECT_EQ(ErrorOf([&] { draw.ScreenY(-1e8); }), kInvalid);
    draw.ScaleY = 1e-3;
    EXPECT_EQ(draw.ScreenY(-1e8), 100500);
}

TEST_F(Graph2d, WorldAndPixelRoundTripOverEveryColumnAndRow)
{
    draw.SetWorldWindow(kXMin, kXMax, kYMin, kYMax);
    for (std::int32_t px = 0; px < 658; ++px)
        ASSERT_EQ(draw.ScreenX(draw.WorldX(px)), px);
    for (std::int32_t py = 0; py < 529; ++py)
        ASSERT_EQ(draw.ScreenY(draw.WorldY(py)), py);
}

TEST_F(Graph2d, MappingErrorsStopAtTheFieldBeingComputed)
{
    // 7 marks each field, so one that was not written can be told from one that was.
    draw.ScaleX = draw.ScaleY = draw.ShiftX = draw.ShiftY = 7;

    // Equal x bounds: ScaleX is the first field, so nothing changes.
    EXPECT_EQ(ErrorOf([&] { draw.SetWorldWindow(1, 1, 0, 1); }), kDivision);
    EXPECT_EQ(draw.ScaleX, 7);
    EXPECT_EQ(draw.ScaleY, 7);

    // Equal y bounds: ScaleX keeps its new value, the rest stay.
    EXPECT_EQ(ErrorOf([&] { draw.SetWorldWindow(0, 2, 3, 3); }), kDivision);
    EXPECT_EQ(draw.ScaleX, 329);
    EXPECT_EQ(draw.ScaleY, 7);
    EXPECT_EQ(draw.ShiftX, 7);

    // A coordinate whose pixel does not fit 32 bits.
    draw.SetWorldWindow(kXMin, kXMax, kYMin, kYMax);
    EXPECT_EQ(ErrorOf([&] { draw.ScreenX(1e8); }), kInvalid);
    EXPECT_EQ(ErrorOf([&] { draw.ScreenY(-1e8); }), kInvalid);
    // Large but in range: about -109666447, far outside the image yet no error.
    EXPECT_EQ(draw.ScreenX(-1e6), std::int32_t(std::lround(-109.66666666666667e6 + 219.33333333333334)));
}

TEST_F(Graph2d, EmptyImageMakesTheScaleZeroAndTheWorldConversionsFail)
{
    draw.SetImageSize(0, 0);
    // Setting the window still succeeds, since 0 is divided by a non-zero span; only the way back
    // divides by the zero scale.
    draw.SetWorldWindow(kXMin, kXMax, kYMin, kYMax);
    EXPECT_EQ(draw.ScaleX, 0);
    EXPECT_EQ(draw.ScaleY, 0);
    EXPECT_EQ(ErrorOf([&] { draw.WorldX(0); }), kInvalid); // 0 / 0
    EXPECT_EQ(ErrorOf([&] { draw.WorldX(5); }), kDivision);
    EXPECT_EQ(ErrorOf([&] { draw.WorldY(0); }), kInvalid);
    EXPECT_EQ(ErrorOf([&] { draw.WorldY(5); }), kDivision);
}

TEST_F(Graph2d, ProjectionShearsAndScalesAboutTheXAxis)
{
    TMatrix3 M;
    draw.BuildProjection({-0.5, 0.85, 1}, M);
    // Vectors are rows multiplied from the left, so the shear sits in the second row: {2, 4, 1}
    // gives x = 2 - 0.5 * 4 = 0 and y = 0.85 * 4 = 3.4.
    const double expected[3][3] = {{1, 0, 0}, {-0.5, 0.85, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(M.M[r][c], expected[r][c]) << M;

    struct Case {
        TVector3 in;
        TVector3 out;
    };
    for (const Case& c : {Case{{2, 4, 1}, {0, 3.4, 1}}, Case{{1, 0, 1}, {1, 0, 1}}}) {
        SCOPED_TRACE(testing::Message() << c.in);
        TVector3 result;
        draw.MultiplyVector(c.in, M, result);
        EXPECT_EQ(result.x, c.out.x) << result;
        EXPECT_EQ(result.y, c.out.y) << result;
        EXPECT_EQ(result.w, c.out.w) << result;

        // The result may overwrite the input.
        TVector3 inPlace = c.in;
        draw.MultiplyVector(inPlace, M, inPlace);
        // Compared as bytes, because == would let a zero of the other sign pass.
        EXPECT_EQ(std::memcmp(&inPlace, &result, sizeof result), 0) << inPlace;
    }
}

TEST_F(Graph2d, IdentityReturnsEveryVectorButNegativeZero)
{
    TMatrix3 identity;
    draw.BuildProjection({0, 1, 1}, identity);
    const TVector3 vectors[] = {{1.5, -2.25, 1}, {1e300, -1e-310, 3}, {-0.0, -0.0, -0.0}};
    for (const TVector3& v : vectors) {
        SCOPED_TRACE(testing::Message() << v);
        TVector3 result;
        draw.MultiplyVector(v, identity, result);
        EXPECT_EQ(result.x, v.x);
        EXPECT_EQ(result.y, v.y);
        EXPECT_EQ(result.w, v.w);
        // The == checks above accept either zero, so the sign needs its own check. For the all
        // -0.0 vector each product is -0.0 and they add up to -0.0 by themselves; a +0.0 must
        // enter the sum for this to hold.
        for (double component : {result.x, result.y, result.w}) {
            if (component == 0) {
                EXPECT_FALSE(std::signbit(component)) << result;
            }
        }
    }
}

