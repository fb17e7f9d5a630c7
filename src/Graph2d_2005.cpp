#include "Graph2d_2005.h"

TDraw2D* Draw2D = nullptr;

TDraw2D::TDraw2D()
{
    SetBounds(263, 107, 508, 527);
    SetCaption("2D - Curves");
    SetColor(clWhite);
    SetFont({.Name = "MS Sans Serif", .Height = -10});
    Panel1.SetBounds(0, 0, 500, 500);
    // Between the window and the picture, as a screen reader finds them.
    Panel1.SetAccessibleText("Drawing area", "The area of the window that holds the picture");
    Image1.SetBounds(0, 0, 500, 500);
    Image1.SetAutoSize(true);
    Image1.SetAccessibleText("Picture",
        "Three Czech words of lettering over a colour-graded, noise-textured background, with the shadow "
        "they cast; Draw on the control panel draws it anew.");
}

TDraw2D::~TDraw2D()
{
    if (Draw2D == this)
        Draw2D = nullptr;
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

// Each field is stored as soon as it is computed, so an error leaves the
// fields before it with their new values.
// The bounds are the caller's; the fields of the same names are not read.
void TDraw2D::SetWorldWindow(double Left, double Right, double Bottom, double Top)
{
    const Extended W = Image1.Width();
    const Extended H = Image1.Height();
    ScaleX = StoreDouble(Divide(W, Extended(Right) - Left));
    ScaleY = StoreDouble(Divide(H, Extended(Top) - Bottom));
    ShiftX = StoreDouble(-Extended(Left) * ScaleX);
    ShiftY = StoreDouble(Extended(Top) * ScaleY);
}
