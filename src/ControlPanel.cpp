#include "ControlPanel.h"

#include "Graph2d_2005.h"
#include "platform/Application.h"
#include "runtime/Arithmetic.h"
#include "runtime/RandomGenerator.h"
#include "runtime/Tabulated.h"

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
    Draw2D->SetClientWidth(658);
    Draw2D->SetClientHeight(529);
    Draw2D->SetImageSize(658, 529);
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
    // The Draw works on the drawing window it starts with. Held here, the
    // window's address stays in a register; read from the global, it would be
    // fetched again after every byte the passes write, since a byte may be any
    // part of memory as far as the compiler knows.
    TDraw2D* const Draw2D = ::Draw2D;
    TImage& image = Draw2D->Image1;
    const std::int32_t W = image.Width();
    const std::int32_t H = image.Height();

    // 1. World window: one world unit covers as many pixels down as across.
    Draw2D->XMin = -2;
    Draw2D->XMax = 4;
    Draw2D->YMax = 4.5;
    Draw2D->YMin = StoreDouble(Draw2D->YMax - Divide((Extended(Draw2D->XMax) - Draw2D->XMin) * H, W));
    Draw2D->SetWorldWindow(Draw2D->XMin, Draw2D->XMax, Draw2D->YMin, Draw2D->YMax);

    // 2. Lettering, opaque on the canvas's brush colour.
    for (const TWord& word : kWords)
        image.Canvas().TextOut(Draw2D->ScreenX(word.X), Draw2D->ScreenY(word.Y), word.Text);

    // 3. Composition: a diagonal grey ramp over the client area, yellow with
    // noise where the pixel is background, plain cyan where it is lettering.
    // No events are handled while the pass runs, so the client size cannot
    // change under it.
    // The ramp's terms depend on the row only or on the column only, so
    // each is worked out once: down at the start of its row (where the
    // row's first pixel would), across once per column.
    const Extended CW = Draw2D->ClientWidth();
    const Extended CH = Draw2D->ClientHeight();
    TTabulated<Extended> horizontal;
    horizontal.Fill(W, [CW](std::int32_t j) { return RampAcross(j, CW); });
    TPixelPos P;
    for (std::int32_t i = 0; i < H; ++i) {
        if (i % DrawRepaints::kEveryRows == 0)
            image.Repaint();
        const Extended vertical = RampDown(i, CH);
        for (std::int32_t j = 0; j < W; ++j) {
            P = {j, i};
            Draw2D->Level = RampLevel(vertical, horizontal[j]);
            Draw2D->GetPixel(P, Draw2D->Red, Draw2D->Green, Draw2D->Blue);
            if (Draw2D->Red > 0 && Draw2D->Green > 0 && Draw2D->Blue > 0) {
                Draw2D->Level = NoisyLevel(Random(), Draw2D->Level);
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
        }
    }

    // 4. Shadow matrix: shear across by -0.5 and squash to 0.85 of the
    // height, about world y = 0.
    TMatrix3 M;
    Draw2D->WorkPoint = {-0.5, 0.85, 1};
    Draw2D->BuildProjection(Draw2D->WorkPoint, M);

    // 5. Shadow pass: a background pixel is darkened to seven tenths when
    // the matrix carries it onto a letter pixel. A pixel's world point is
    // the world x of its column and the world y of its row: the mapping is
    // worked out once per column and once per row, and so is each part of
    // the product with M that depends on only one of them.
    Draw2D->TabulateWorld();
    Draw2D->PrepareTransform(M);
    const auto CastShadow = [Draw2D, &image, W, H] {
        TPixelPos P;
        TPixelPos Q;
        for (std::int32_t i = 0; i < H; ++i) {
            if (i % DrawRepaints::kEveryRows == 0)
                image.Repaint();
            Draw2D->TransformRow(i);
            for (std::int32_t j = 0; j < W; ++j) {
                P = {j, i};
                Draw2D->GetPixel(P, Draw2D->Red, Draw2D->Green, Draw2D->Blue);
                if (!IsBackgroundPixel(Draw2D->Red, Draw2D->Green, Draw2D->Blue))
                    continue;
                Draw2D->WorkPoint = {Draw2D->ColumnWorldX[j], Draw2D->RowWorldY[i], 1};
                Draw2D->TransformPixel(j, Draw2D->MappedPoint);
                Q = {Draw2D->ScreenX(Draw2D->MappedPoint.x), Draw2D->ScreenY(Draw2D->MappedPoint.y)};
                if (!(0 < Q.X && Q.X < W))
                    continue;
                Draw2D->GetPixel(Q, Draw2D->Red, Draw2D->Green, Draw2D->Blue);
                if (IsLetterPixel(Draw2D->Red, Draw2D->Green, Draw2D->Blue)) {
                    Draw2D->GetPixel(P, Draw2D->Red, Draw2D->Green, Draw2D->Blue);
                    Draw2D->Red = TruncByte(0.7_ext * Draw2D->Red);
                    Draw2D->Green = TruncByte(0.7_ext * Draw2D->Green);
                    Draw2D->Blue = TruncByte(0.7_ext * Draw2D->Blue);
                    Draw2D->PutPixel(P, Draw2D->Red, Draw2D->Green, Draw2D->Blue);
                }
            }
            image.Repaint();
        }
    };
    CastShadow();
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
