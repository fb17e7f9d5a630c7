#include "Graph2d_2005.h"

#include "platform/Arithmetic.h"

TDraw2D* Draw2D = nullptr;

TDraw2D::TDraw2D()
{
    SetBounds(263, 107, 508, 527);
    SetCaption("2D - Curves");
    SetColor(clWhite);
    SetFont({.Name = "MS Sans Serif", .Height = -10});
    Panel1.SetBounds(0, 0, 500, 500);
    Image1.SetBounds(0, 0, 500, 500);
    Image1.SetAutoSize(true);
}

void TDraw2D::SetImageSize(std::int32_t Width, std::int32_t Height)
{
    Panel1.SetWidth(Width);
    Panel1.SetHeight(Height);
    // The format is fixed before the size, so the memory is laid out as
    // 24-bit rows from the start.
    Image1.Bitmap().SetPixelFormat(TPixelFormat::pf24bit);
    Image1.Bitmap().SetWidth(Width);
    Image1.Bitmap().SetHeight(Height);
    Image1.SetWidth(Width);
    Image1.SetHeight(Height);
    Show();
}

void TDraw2D::FillBackground(std::uint8_t R, std::uint8_t G, std::uint8_t B)
{
    const TColor color = TColor(R) + TColor(G) * 256 + TColor(B) * 65536;
    TCanvas& canvas = Image1.Canvas();
    canvas.Pen.Color = color;
    canvas.Brush.Color = color;
    canvas.Rectangle(0, 0, Image1.Width(), Image1.Height());
}

// Every call fetches its row afresh; ScanRow only records it.
void TDraw2D::GetPixel(TPixelPos P, std::uint8_t& R, std::uint8_t& G, std::uint8_t& B)
{
    ScanRow = Image1.Bitmap().ScanLine(P.Y);
    B = ScanRow[3 * P.X];
    G = ScanRow[3 * P.X + 1];
    R = ScanRow[3 * P.X + 2];
}

void TDraw2D::PutPixel(TPixelPos P, std::uint8_t R, std::uint8_t G, std::uint8_t B)
{
    ScanRow = Image1.Bitmap().ScanLine(P.Y);
    ScanRow[3 * P.X] = B;
    ScanRow[3 * P.X + 1] = G;
    ScanRow[3 * P.X + 2] = R;
}

// Each field is stored as soon as it is computed, so an error leaves the
// fields before it with their new values.
void TDraw2D::SetWorldWindow(double XMin, double XMax, double YMin, double YMax)
{
    const Extended W = Image1.Width();
    const Extended H = Image1.Height();
    ScaleX = StoreDouble(Divide(W, Extended(XMax) - XMin));
    ScaleY = StoreDouble(Divide(H, Extended(YMax) - YMin));
    ShiftX = StoreDouble(-Extended(XMin) * ScaleX);
    ShiftY = StoreDouble(Extended(YMax) * ScaleY);
}

std::int32_t TDraw2D::ScreenX(double x) const
{
    return Round(Extended(ScaleX) * x + ShiftX);
}

std::int32_t TDraw2D::ScreenY(double y) const
{
    return Round(Extended(ShiftY) - Extended(ScaleY) * y);
}

double TDraw2D::WorldX(std::int32_t px) const
{
    return StoreDouble(Divide(Extended(px) - ShiftX, ScaleX));
}

double TDraw2D::WorldY(std::int32_t py) const
{
    return StoreDouble(Divide(Extended(ShiftY) - py, ScaleY));
}

// The identity with its middle row replaced by (V.x, V.y, 0): it shears a
// point across in proportion to its height and scales the height.
void TDraw2D::BuildProjection(TVector3 V, TMatrix3& M) const
{
    M = {{{1, 0, 0}, {V.x, V.y, 0}, {0, 0, 1}}};
}

// V and M arrive as copies, so R may be the same storage as either.
void TDraw2D::MultiplyVector(TVector3 V, TMatrix3 M, TVector3& R) const
{
    static constexpr double TVector3::*kCoordinate[3] = {&TVector3::x, &TVector3::y, &TVector3::w};
    R = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
        for (int n = 0; n < 3; ++n)
            R.*kCoordinate[c] = StoreDouble(R.*kCoordinate[c] + Extended(V.*kCoordinate[n]) * M.M[n][c]);
}
