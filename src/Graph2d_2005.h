#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/Panel.h"
#include "runtime/Arithmetic.h"
#include "runtime/Tabulated.h"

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

    // The world mapping once per column and once per row, for a pass over
    // every pixel: ColumnWorldX[j] is WorldX(j) and RowWorldY[i] is
    // WorldY(i) for the image's columns and rows.
    TTabulated<double> ColumnWorldX;
    TTabulated<double> RowWorldY;
    void TabulateWorld();

    // For diagnostics (the renderer's --explain): runs after every PutPixel
    // with its position, and after every MultiplyVector or TransformPixel
    // (with no position); everything else about the current pixel is in the fields
    // above. GetPixel, the hottest call of a Draw, is not watched.
    enum class TPixelAccess { Put, Transform };
    std::function<void(TPixelAccess access, TPixelPos P)> PixelObserver;

    // Homogeneous transform.
    void BuildProjection(TVector3 V, TMatrix3& M) const;
    void MultiplyVector(TVector3 V, TMatrix3 M, TVector3& R) const;

    // The same product for every pixel of a pass: R = V x M for the pixel's
    // world point V = (ColumnWorldX[j], RowWorldY[i], 1), bit for bit what
    // MultiplyVector gives. Each coordinate of R is a sum of three terms,
    // x * M[0][c], y * M[1][c] and 1 * M[2][c]: the first is worked out once
    // per column (PrepareTransform, after TabulateWorld), the second once per
    // row, and only the terms that are not zero are added. A coordinate that
    // comes out the same in every column is worked out once per row.
    // TransformRow works out the products of the whole row, in a loop that
    // does nothing else, so that a pixel (TransformPixel) only looks its own
    // up.
    void PrepareTransform(const TMatrix3& M);
    void TransformRow(std::int32_t i);
    void TransformPixel(std::int32_t j, TVector3& R) const;

private:
    // A term of a sum of stored doubles, and what adding it does. A zero
    // term changes nothing, except that +0 turns a sum of -0 into +0 (a
    // stored sum is -0 where its terms are, or where it underflows from
    // below): so a -0 term is left out, and a +0 term only clears the sign
    // of a zero sum.
    struct TTerm {
        Extended value = 0;
        enum { Add, LeaveOut, ClearZeroSign } effect = Add;

        void Set(Extended term);
        double AddedTo(double sum) const;
    };
    // One coordinate c of the prepared product.
    struct TPreparedCoordinate {
        // 0 + x * M[0][c], stored, for each column.
        TTabulated<double> columnTerm;
        // Whether columnTerm is the same in every column, and its value.
        bool sameInEveryColumn = false;
        double everyColumn = 0;
        // 1 * M[2][c].
        TTerm constantTerm;
        // For the current row: y * M[1][c], and the whole coordinate when it
        // is the same in every column and could be worked out.
        TTerm rowTerm;
        bool wholeInRow = false;
        double whole = 0;

        // The coordinate for every column j of the current row, into that
        // member of products[j].
        void WorkOutRow(std::vector<TVector3>& products, double TVector3::*member) const;
    };
    TMatrix3 prepared_;
    TPreparedCoordinate coordinates_[3];
    std::int32_t row_ = 0;
    // The current row's products, one per column, where none of them
    // raised an error; where one did, each pixel's product is worked out
    // by MultiplyVector, which meets the error at that pixel, or never.
    std::vector<TVector3> rowProducts_;
    bool rowWorkedOut_ = false;

    // The last row ScreenY found, for the world y and mapping it found it
    // for, bit for bit: the shadow pass asks for the same y across a whole
    // row of pixels.
    struct TLastScreenY {
        std::uint64_t key[3] = {};
        std::int32_t row = 0;
        bool known = false;
    };
    mutable TLastScreenY lastScreenY_;

    // Runs the observer; out of the pixel loops' way.
    [[gnu::cold, gnu::noinline]] void Observed(TPixelAccess access, TPixelPos P) const;
};

extern TDraw2D* Draw2D;

// The per-pixel operations are defined here, inline, so that the loops of a
// Draw compile to straight-line code.

// Every call fetches its row afresh; ScanRow only records it.
inline void TDraw2D::GetPixel(TPixelPos P, std::uint8_t& R, std::uint8_t& G, std::uint8_t& B)
{
    // Fetched for reading: the image control then knows the row is unchanged.
    // The bytes are read through the local copy: writing R, G and B may
    // change any byte in the compiler's view, ScanRow included.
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
    // G reaches the row through an empty asm statement, which the compiler
    // cannot see into. Otherwise it reads the Green and Blue fields that the
    // scene has just written, a byte each, as one 16-bit word, to write them
    // as one; such a read cannot take its bytes from two writes still on their
    // way to memory, and waits until both have arrived.
    __asm__("" : "+r"(G));
    row[3 * P.X] = B;
    row[3 * P.X + 1] = G;
    row[3 * P.X + 2] = R;
    if (PixelObserver) [[unlikely]]
        Observed(TPixelAccess::Put, P);
}

inline std::int32_t TDraw2D::ScreenX(double x) const
{
    return Round(Extended(ScaleX) * x + ShiftX);
}

inline std::int32_t TDraw2D::ScreenY(double y) const
{
    const std::uint64_t key[3] = {std::bit_cast<std::uint64_t>(y), std::bit_cast<std::uint64_t>(ScaleY),
        std::bit_cast<std::uint64_t>(ShiftY)};
    if (lastScreenY_.known && key[0] == lastScreenY_.key[0] && key[1] == lastScreenY_.key[1]
        && key[2] == lastScreenY_.key[2])
        return lastScreenY_.row;
    const std::int32_t row = Round(Extended(ShiftY) - Extended(ScaleY) * y);
    lastScreenY_ = {{key[0], key[1], key[2]}, row, true};
    return row;
}

inline double TDraw2D::WorldX(std::int32_t px) const
{
    return StoreDouble(Divide(Extended(px) - ShiftX, ScaleX));
}

inline double TDraw2D::WorldY(std::int32_t py) const
{
    return StoreDouble(Divide(Extended(ShiftY) - py, ScaleY));
}

inline void TDraw2D::TTerm::Set(Extended term)
{
    value = term;
    effect = term != 0 ? Add : std::signbit(double(term)) ? LeaveOut : ClearZeroSign;
}

inline double TDraw2D::TTerm::AddedTo(double sum) const
{
    if (effect == Add)
        return StoreDouble(sum + value);
    if (effect == ClearZeroSign)
        return sum + 0.0;
    return sum;
}

inline void TDraw2D::TransformPixel(std::int32_t j, TVector3& R) const
{
    if (rowWorkedOut_) [[likely]]
        R = rowProducts_[std::size_t(j)];
    else
        MultiplyVector({ColumnWorldX[j], RowWorldY[row_], 1}, prepared_, R);
    if (PixelObserver) [[unlikely]]
        Observed(TPixelAccess::Transform, {});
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
    if (PixelObserver) [[unlikely]]
        Observed(TPixelAccess::Transform, {});
}
