#include "Graph2d_2005.h"

#include <algorithm>
#include <bit>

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

void TDraw2D::TabulateWorld()
{
    ColumnWorldX.Fill(Image1.Width(), [this](std::int32_t j) { return WorldX(j); });
    RowWorldY.Fill(Image1.Height(), [this](std::int32_t i) { return WorldY(i); });
}

void TDraw2D::PrepareTransform(const TMatrix3& M)
{
    prepared_ = M;
    rowWorkedOut_ = false;
    const std::int32_t columns = Image1.Width();
    rowProducts_.resize(std::size_t(columns > 0 ? columns : 0));
    for (int c = 0; c < 3; ++c) {
        TPreparedCoordinate& coordinate = coordinates_[c];
        const double across = M.M[0][c];
        coordinate.columnTerm.Fill(columns, [this, across](std::int32_t j) {
            return StoreDouble(Extended(0) + Extended(ColumnWorldX[j]) * across);
        });
        coordinate.constantTerm.Set(Extended(1) * M.M[2][c]);
        // Compared bit for bit: +0 and -0 are different terms.
        const std::vector<double>& terms = coordinate.columnTerm.Values();
        coordinate.sameInEveryColumn
            = !terms.empty() && std::all_of(terms.begin(), terms.end(), [&terms](double term) {
                  return std::bit_cast<std::uint64_t>(term) == std::bit_cast<std::uint64_t>(terms.front());
              });
        coordinate.everyColumn = coordinate.sameInEveryColumn ? terms.front() : 0;
    }
}

// An error here is left for the pixels to meet: in a row without a
// background pixel the Draw never asks for these values.
void TDraw2D::TransformRow(std::int32_t i)
{
    row_ = i;
    rowWorkedOut_ = false;
    for (TPreparedCoordinate& coordinate : coordinates_)
        coordinate.wholeInRow = false;
    try {
        const double y = RowWorldY[i];
        for (int c = 0; c < 3; ++c)
            coordinates_[c].rowTerm.Set(Extended(y) * prepared_.M[1][c]);
        for (TPreparedCoordinate& coordinate : coordinates_)
            if (coordinate.sameInEveryColumn) {
                coordinate.whole
                    = coordinate.constantTerm.AddedTo(coordinate.rowTerm.AddedTo(coordinate.everyColumn));
                coordinate.wholeInRow = true;
            }
        constexpr double TVector3::*kCoordinate[3] = {&TVector3::x, &TVector3::y, &TVector3::w};
        for (int c = 0; c < 3; ++c)
            coordinates_[c].WorkOutRow(rowProducts_, kCoordinate[c]);
        rowWorkedOut_ = true;
    } catch (const ERunTimeError&) {
    }
}

void TDraw2D::TPreparedCoordinate::WorkOutRow(std::vector<TVector3>& products, double TVector3::*member) const
{
    const auto fill = [&products, member](auto value) {
        for (std::size_t j = 0; j < products.size(); ++j)
            products[j].*member = value(j);
    };
    const std::vector<double>& terms = columnTerm.Values();
    if (wholeInRow)
        fill([this](std::size_t) { return whole; });
    else if (!terms.empty())
        fill([this, &terms](std::size_t j) { return constantTerm.AddedTo(rowTerm.AddedTo(terms[j])); });
    else // the table keeps none: each column's term is worked out here
        fill([this](std::size_t j) {
            return constantTerm.AddedTo(rowTerm.AddedTo(columnTerm[std::int32_t(j)]));
        });
}

void TDraw2D::Observed(TPixelAccess access, TPixelPos P) const
{
    PixelObserver(access, P);
}
