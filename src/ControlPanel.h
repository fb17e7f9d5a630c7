#pragma once

#include <cstdint>

#include "platform/Button.h"
#include "platform/FontDialog.h"
#include "platform/Form.h"
#include "platform/StaticText.h"
#include "runtime/Arithmetic.h"

// The picture's size: the drawing window's client area and image, as the
// control panel's creation makes them.
inline constexpr std::int32_t kPictureWidth = 658;
inline constexpr std::int32_t kPictureHeight = 529;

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
