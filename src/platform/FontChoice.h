#pragma once

#include <string>

#include "Font.h"

// What the user left in the font chooser when confirming it.
struct TFontChoice {
    std::string Name;
    int Height = 0; // negative: character height in pixels
    int Weight = 400; // 400 regular, 700 bold
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    TFontCharset Charset = DEFAULT_CHARSET;
    TColor Color = clBlack;
    // Whether the user picked an entry in the script list or the colour list.
    bool ScriptPicked = false;
    bool ColorPicked = false;
};

// Applies a confirmed choice to the chooser's own font. Face, height and
// style always change; the character set only when the face changed (not
// counting case) from `openedFace` or a script was picked; the colour only
// when a colour was picked.
void ApplyFontChoice(TFont& font, const TFontChoice& choice, const std::string& openedFace);
