/*
 * Writes a confirmed chooser result into a font, replacing some attributes outright and others
 * only on a condition.
 */
#include "FontChoice.h"

#include <algorithm>
#include <cctype>

namespace {

bool SameFaceIgnoringCase(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace

void ApplyFontChoice(TFont& font, const TFontChoice& choice, const std::string& openedFace)
{
    font.Name = choice.Name;
    font.Height = choice.Height;
    // The set is rebuilt from zero, so earlier bits do not survive; weight 700 with Italic gives 1
    // + 2 = 3.
    font.Style = TFontStyles((choice.Weight > 400 ? fsBold : 0) | (choice.Italic ? fsItalic : 0)
        | (choice.Underline ? fsUnderline : 0) | (choice.StrikeOut ? fsStrikeOut : 0));
    if (choice.ScriptPicked || !SameFaceIgnoringCase(choice.Name, openedFace))
        font.Charset = choice.Charset;
    if (choice.ColorPicked)
        font.Color = choice.Color;
}
