#include "ControlPanel.h"

#include <vector>

#include "DrawWatcher.h"
#include "Graph2d_2005.h"
#include "platform/Application.h"
#include "runtime/Arithmetic.h"
#include "runtime/RandomGenerator.h"

TControl_Panel* Control_Panel = nullptr;

namespace {

// The words and the world point where the top-left of each text cell goes.
struct TWord {
    const char* Text;
    double X;
    double Y;
};

constexpr TWord kWords[] = {
    {"Ukázka", -1.6, 3.5},
    {"stínovaného", -1.9, 2.5},
    {"písma", -0.9, 1.5},
};

} // namespace

TControl_Panel::TControl_Panel()
{
    SetBounds(24, 43, 172, 144);
    SetCaption("Control Panel");
    SetFont({.Name = "MS Sans Serif", .Height = -10});
    OnCreate = [this](TObject* Sender) { SetDrawCaption(Sender); };

    Button1.SetBounds(7, 7, 72, 33);
    Button1.SetCaption("Draw");
    Button1.SetFont(Font());
    Button1.OnClick = [this](TObject* Sender) { Construction(Sender); };

    Button2.SetBounds(91, 7, 59, 33);
    Button2.SetCaption("Exit");
    Button2.SetFont(Font());
    Button2.OnClick = [this](TObject* Sender) { Finish(Sender); };

    StaticText9.SetBounds(7, 91, 11, 15);
    StaticText9.SetCaption("©");
    StaticText9.SetFont({.Name = "Symbol", .Height = -9, .Charset = SYMBOL_CHARSET});

    StaticText10.SetBounds(20, 91, 74, 15);
    StaticText10.SetCaption("Shading demo");
    StaticText10.SetFont({.Name = "Small Fonts", .Height = -9, .Charset = EASTEUROPE_CHARSET});

    Button3.SetBounds(8, 48, 73, 33);
    Button3.SetCaption("Font");
    Button3.SetFont(Font());
    Button3.OnClick = [this](TObject* Sender) { SetFonts(Sender); };

    SetTabOrder({&Button1, &Button2, &StaticText9, &StaticText10, &Button3});

    FontDialog1.Font = {.Name = "MS Sans Serif", .Height = -11, .Color = WindowTextColor()};
}

TControl_Panel::~TControl_Panel()
{
    if (Control_Panel == this)
        Control_Panel = nullptr;
}

void TControl_Panel::SetDrawCaption(TObject*)
{
    Application->CreateForm(Draw2D);
    Draw2D->SetClientWidth(kPictureWidth);
    Draw2D->SetClientHeight(kPictureHeight);
    Draw2D->SetImageSize(kPictureWidth, kPictureHeight);
    Draw2D->FillBackground(255, 255, 255);
    Draw2D->SetLeft(220);
    Draw2D->SetTop(40);
    Draw2D->SetCaption("Shade Casted on Background");
    TFont& lettering = Draw2D->Image1.Canvas().Font;
    lettering.Name = "Lucida Sans";
    lettering.Color = clBlack;
    lettering.Height = 93; // positive: the whole character cell is 93 pixels high
    Draw2D->Show();
}

void TControl_Panel::Construction(TObject*)
{
    TImage& image = Draw2D->Image1;
    const std::int32_t W = image.Width();
    const std::int32_t H = image.Height();
    // The pixel the Draw is at. Whatever watches the Draw hears of each step
    // as it is reported, and of an error that ends the Draw here.
    TPixelPos P;
    ReportingSteps(P, [&](auto& report) {
        // 1. World window: one world unit covers as many pixels down as across.
        Draw2D->XMin = -2;
        Draw2D->XMax = 4;
        Draw2D->YMax = 4.5;
        Draw2D->YMin = StoreDouble(Draw2D->YMax - Divide((Extended(Draw2D->XMax) - Draw2D->XMin) * H, W));
        Draw2D->SetWorldWindow(Draw2D->XMin, Draw2D->XMax, Draw2D->YMin, Draw2D->YMax);

        // 2. Lettering, opaque on the canvas's brush colour.
        for (const TWord& word : kWords)
            image.Canvas().TextOut(Draw2D->ScreenX(word.X), Draw2D->ScreenY(word.Y), word.Text);
        report.LetteringDone();

        // 3. Composition: a diagonal grey ramp over the client area, yellow with
        // noise where the pixel is background, plain cyan where it is lettering.
        // No events are handled while the pass runs, so the client size cannot
        // change under it.
        report.PassStarting(TDrawPass::Composition);
        const Extended CW = Draw2D->ClientWidth();
        const Extended CH = Draw2D->ClientHeight();
        // The ramp's term across, 0.5 - (j * 0.5) / CW, depends on the column
        // alone: worked out once for each column j, it is the same value, bit
        // for bit.
        std::vector<Extended> across(W);
        for (std::int32_t j = 0; j < W; ++j)
            across[j] = 0.5_ext - Divide(j * 0.5_ext, CW);
        for (std::int32_t i = 0; i < H; ++i) {
            if (i % 10 == 0) {
                image.Repaint();
                report.Repainted();
            }
            report.RowStarting(TDrawPass::Composition, i);
            // The ramp's term down, (i * 0.5) / CH: the same value for the row.
            const Extended down = Divide(i * 0.5_ext, CH);
            for (std::int32_t j = 0; j < W; ++j) {
                P = {j, i};
                Draw2D->Level = StoreDouble((down + across[j]) * 200 + 55);
                Draw2D->GetPixel(P, Draw2D->Red, Draw2D->Green, Draw2D->Blue);
                const bool background = Draw2D->Red > 0 && Draw2D->Green > 0 && Draw2D->Blue > 0;
                if (background) {
                    Draw2D->Level = StoreDouble(Random() * 26 + Draw2D->Level - 13);
                    if (Draw2D->Level < 0)
                        Draw2D->Level = 0;
                    else if (Draw2D->Level > 255)
                        Draw2D->Level = 255;
                    Draw2D->Red = TruncByte(Extended(Draw2D->Level) * 1);
                    Draw2D->Green = TruncByte(Extended(Draw2D->Level) * 1);
                    Draw2D->Blue = TruncByte(Extended(Draw2D->Level) * 0);
                } else {
                    Draw2D->Red = TruncByte(Extended(Draw2D->Level) * 0);
                    Draw2D->Green = TruncByte(0.8_ext * Draw2D->Level);
                    Draw2D->Blue = TruncByte(0.8_ext * Draw2D->Level);
                }
                Draw2D->PutPixel(P, Draw2D->Red, Draw2D->Green, Draw2D->Blue);
                report.PixelComposed(P, background);
            }
            report.RowDone(TDrawPass::Composition, i);
        }

        // 4. Shadow matrix: shear across by -0.5 and squash to 0.85 of the
        // height, about world y = 0.
        TMatrix3 M;
        Draw2D->WorkPoint = {-0.5, 0.85, 1};
        Draw2D->BuildProjection(Draw2D->WorkPoint, M);
        report.MatrixBuilt(M);

        // 5. Shadow pass: a background pixel is darkened to seven tenths when
        // the matrix carries it onto a letter pixel.
        const auto CastShadow = [&] {
            TPixelPos Q;
            report.PassStarting(TDrawPass::Shadow);
            // A pixel's world point is (WorldX(j), WorldY(i), 1), and each
            // coordinate c of its product with M the sum 0 + x * M[0][c] +
            // y * M[1][c] + 1 * M[2][c], stored after every step. The world x
            // and the first step of the product's x depend on the column alone:
            // worked out once for each column, they are the same values, bit
            // for bit.
            std::vector<double> worldX(W);
            std::vector<double> xStep(W);
            for (std::int32_t j = 0; j < W; ++j) {
                worldX[j] = Draw2D->WorldX(j);
                xStep[j] = StoreDouble(0 + Extended(worldX[j]) * M.M[0][0]);
            }
            for (std::int32_t i = 0; i < H; ++i) {
                if (i % 10 == 0) {
                    image.Repaint();
                    report.Repainted();
                }
                report.RowStarting(TDrawPass::Shadow, i);
                // The row's world y, WorldY(i), and the product's steps that
                // depend on it alone. M's top row is (1, 0, 0), as
                // BuildProjection makes it, so the first step of the product's
                // y and w, 0 + x * 0, is +0 at every column: y and w, and the
                // row Q lies in, are the same values for the whole row.
                const double y = Draw2D->WorldY(i);
                const Extended xTerm = Extended(y) * M.M[1][0];
                const double mappedY
                    = StoreDouble(StoreDouble(0 + Extended(y) * M.M[1][1]) + Extended(1) * M.M[2][1]);
                const double mappedW
                    = StoreDouble(StoreDouble(0 + Extended(y) * M.M[1][2]) + Extended(1) * M.M[2][2]);
                const std::int32_t QY = Draw2D->ScreenY(mappedY);
                for (std::int32_t j = 0; j < W; ++j) {
                    P = {j, i};
                    Draw2D->GetPixel(P, Draw2D->Red, Draw2D->Green, Draw2D->Blue);
                    if (!IsBackgroundPixel(Draw2D->Red, Draw2D->Green, Draw2D->Blue))
                        continue;
                    Draw2D->WorkPoint = {worldX[j], y, 1};
                    // MultiplyVector(WorkPoint, M, MappedPoint), from the steps
                    // above: x's last two steps are the pixel's own.
                    Draw2D->MappedPoint
                        = {StoreDouble(StoreDouble(xStep[j] + xTerm) + Extended(1) * M.M[2][0]), mappedY,
                            mappedW};
                    Q = {Draw2D->ScreenX(Draw2D->MappedPoint.x), QY};
                    // Column 0 is left out, as are the columns from W on.
                    const bool inside = 0 < Q.X && Q.X < W;
                    bool letter = false;
                    if (inside) {
                        Draw2D->GetPixel(Q, Draw2D->Red, Draw2D->Green, Draw2D->Blue);
                        letter = IsLetterPixel(Draw2D->Red, Draw2D->Green, Draw2D->Blue);
                    }
                    report.PixelLookedUp(P, Q, inside, letter);
                    if (letter) {
                        Draw2D->GetPixel(P, Draw2D->Red, Draw2D->Green, Draw2D->Blue);
                        Draw2D->Red = TruncByte(0.7_ext * Draw2D->Red);
                        Draw2D->Green = TruncByte(0.7_ext * Draw2D->Green);
                        Draw2D->Blue = TruncByte(0.7_ext * Draw2D->Blue);
                        Draw2D->PutPixel(P, Draw2D->Red, Draw2D->Green, Draw2D->Blue);
                    }
                }
                image.Repaint();
                report.Repainted();
                report.RowDone(TDrawPass::Shadow, i);
            }
        };
        CastShadow();
    });
}

void TControl_Panel::Finish(TObject*)
{
    Draw2D->Hide();
    Halt(0);
}

void TControl_Panel::SetFonts(TObject*)
{
    if (FontDialog1.Execute())
        Draw2D->Image1.Canvas().Font.Assign(FontDialog1.Font);
}
