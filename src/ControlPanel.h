#pragma once

#include <cstdint>

#include "platform/Button.h"
#include "platform/FontDialog.h"
#include "platform/Form.h"
#include "platform/StaticText.h"
#include "runtime/Arithmetic.h"

// The control panel: Draw, Exit and Font, and the handlers behind them.
class TControl_Panel : public TForm {
public:
    TControl_Panel();
    // The program never destroys its windows; a test that does leaves no
    // dangling global behind.
    ~TControl_Panel() override;

    TButton Button1{this};
    TButton Button2{this};
    TStaticText StaticText9{this};
    TStaticText StaticText10{this};
    TButton Button3{this};
    TFontDialog FontDialog1;

    // Creation: builds, prepares and shows the drawing window.
    void SetDrawCaption(TObject* Sender);
    // Draw: makes the whole picture.
    void Construction(TObject* Sender);
    // Exit.
    void Finish(TObject* Sender);
    // Font: chooses the lettering font for the next Draw.
    void SetFonts(TObject* Sender);
};

extern TControl_Panel* Control_Panel;

// The steps of a Draw that are worth a name; the Draw and the renderer's
// --explain both use them.

// They are defined here, inline, because the passes call them for every
// pixel.

// After the composition pass the background is yellow (blue 0) and the
// lettering cyan (red 0); the shadow pass tells them apart by these bytes.
inline bool IsBackgroundPixel(std::uint8_t, std::uint8_t, std::uint8_t B)
{
    return B == 0;
}

inline bool IsLetterPixel(std::uint8_t R, std::uint8_t, std::uint8_t)
{
    return R == 0;
}

// The two terms of the grey ramp at row i and column j of a client area CW
// pixels wide and CH high: one grows down it, the other shrinks across it.
inline Extended RampDown(std::int32_t i, Extended CH)
{
    return Divide(i * 0.5_ext, CH);
}

inline Extended RampAcross(std::int32_t j, Extended CW)
{
    return 0.5_ext - Divide(j * 0.5_ext, CW);
}

// The grey level the two terms make: about 55 at the top right to 255 at
// the bottom left.
inline double RampLevel(Extended down, Extended across)
{
    return StoreDouble((down + across) * 200 + 55);
}

// A background pixel's level with the random number r in [0, 1) added as
// noise of -13 to +13, before it is clamped to 0..255.
inline double NoisyLevel(Extended r, double Level)
{
    return StoreDouble(r * 26 + Level - 13);
}

// When a Draw repaints the image at once, counted from 1 for each Draw:
// both passes repaint at the start of every tenth row, so the composition
// pass's first repaint shows the lettering, and the shadow pass's first
// shows the complete composition; the shadow pass also repaints after every
// row.
namespace DrawRepaints {
inline constexpr int kEveryRows = 10;
// The repaint that first shows the lettering.
inline constexpr int kLettering = 1;
// The repaint that first shows the finished composition of `rows` rows.
constexpr int Composition(int rows)
{
    return (rows + kEveryRows - 1) / kEveryRows + 1;
}
} // namespace DrawRepaints
