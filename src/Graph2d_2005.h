#pragma once

#include <cstdint>
#include <utility>

#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/Panel.h"
#include "runtime/Arithmetic.h"

// A pixel of the image: column X from the left, row Y from the top.
struct TPixelPos {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

// A plane point in homogeneous coordinates; w is 1 for an ordinary point.
struct TVector3 {
    double x = 0;
    double y = 0;
    double w = 0;
};

// A 3x3 matrix stored row by row. It multiplies a TVector3 held as a row
// vector: result = vector x matrix.
struct TMatrix3 {
    double M[3][3] = {};
};

// The drawing window: its image is the picture. It also keeps the state of
// the current Draw, which the scene reaches through the global Draw2D.
class TDraw2D : public TForm {
public:
    TDraw2D();
    // Leaves no dangling global behind.
    ~TDraw2D() override;

    TPanel Panel1{this};
    TImage Image1{&Panel1};

    // The row of image memory fetched last, by GetPixel or PutPixel.
    const std::uint8_t* ScanRow = nullptr;
    // Pixels per world unit across and down.
    double ScaleX = 0;
    double ScaleY = 0;
    // Pixel column of world x = 0 and pixel row of world y = 0.
    double ShiftX = 0;
    double ShiftY = 0;
    // The vector handed to the transform, and its result.
    TVector3 WorkPoint;
    TVector3 MappedPoint;
    // The world window, in world units.
    double XMin = 0;
    double XMax = 0;
    double YMin = 0;
    double YMax = 0;
    // Grey level of the current pixel while the background is composed.
    double Level = 0;
    // Channel bytes of the current pixel.
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;

    // Pixel surface.
    void SetImageSize(std::int32_t Width, std::int32_t Height);
    void FillBackground(std::uint8_t R, std::uint8_t G, std::uint8_t B);
    void GetPixel(TPixelPos P, std::uint8_t& R, std::uint8_t& G, std::uint8_t& B);
    void PutPixel(TPixelPos P, std::uint8_t R, std::uint8_t G, std::uint8_t B);

    // World window mapping: world Left..Right falls on columns 0..W, world
    // Top..Bottom on rows 0..H of the image. Nothing is clipped.
    void SetWorldWindow(double Left, double Right, double Bottom, double Top);
    std::int32_t ScreenX(double x) const;
    std::int32_t ScreenY(double y) const;
    double WorldX(std::int32_t px) const;
    double WorldY(std::int32_t py) const;

    // Homogeneous transform.
    void BuildProjection(TVector3 V, TMatrix3& M) const;
    void MultiplyVector(TVector3 V, TMatrix3 M, TVector3& R) const;
};

extern TDraw2D* Draw2D;

// The operations a pass calls for every pixel are defined here, inline.

// Every call fetches its row afresh; ScanRow only records it.
inline void TDraw2D::GetPixel(TPixelPos P, std::uint8_t& R, std::uint8_t& G, std::uint8_t& B)
{
    // Fetched for reading: the image control then knows the row is unchanged.
    const std::uint8_t* row = std::as_const(Image1.Bitmap()).ScanLine(P.Y);
    ScanRow = row;
    B = row[3 * P.X];
    G = row[3 * P.X + 1];
    R = row[3 * P.X + 2];
}

inline void TDraw2D::PutPixel(TPixelPos P, std::uint8_t R, std::uint8_t G, std::uint8_t B)
{
    std::uint8_t* row = Image1.Bitmap().ScanLine(P.Y);
    ScanRow = row;
    row[3 * P.X] = B;
    row[3 * P.X + 1] = G;
    row[3 * P.X + 2] = R;
}

inline std::int32_t TDraw2D::ScreenX(double x) const
{
    return Round(Extended(ScaleX) * x + ShiftX);
}

inline std::int32_t TDraw2D::ScreenY(double y) const
{
    return Round(Extended(ShiftY) - Extended(ScaleY) * y);
}

inline double TDraw2D::WorldX(std::int32_t px) const
{
    return StoreDouble(Divide(Extended(px) - ShiftX, ScaleX));
}

inline double TDraw2D::WorldY(std::int32_t py) const
{
    return StoreDouble(Divide(Extended(ShiftY) - py, ScaleY));
}

// The identity with its middle row replaced by (V.x, V.y, 0): it shears a
// point across in proportion to its height and scales the height.
inline void TDraw2D::BuildProjection(TVector3 V, TMatrix3& M) const
{
    M = {{{1, 0, 0}, {V.x, V.y, 0}, {0, 0, 1}}};
}

// V and M arrive as copies, so R may be the same storage as either.
inline void TDraw2D::MultiplyVector(TVector3 V, TMatrix3 M, TVector3& R) const
{
    constexpr double TVector3::*kCoordinate[3] = {&TVector3::x, &TVector3::y, &TVector3::w};
    R = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
        for (int n = 0; n < 3; ++n)
            R.*kCoordinate[c] = StoreDouble(R.*kCoordinate[c] + Extended(V.*kCoordinate[n]) * M.M[n][c]);
}
