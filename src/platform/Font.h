#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Object.h"

enum TFontStyle : std::uint8_t {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};
using TFontStyles = std::uint8_t; // a set of TFontStyle bits

// Character sets a font can ask for; they steer which script the face
// is expected to cover.
using TFontCharset = std::uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset EASTEUROPE_CHARSET = 238;

// A font description. Height follows the classic convention: positive is
// the height of the whole character cell (ascent + descent) in pixels,
// negative is the character height (the em size) in pixels.
struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11;
    TFontStyles Style = 0;
    TColor Color = clBlack;
    TFontCharset Charset = DEFAULT_CHARSET;

    // Takes over every attribute of another font.
    void Assign(const TFont& source) { *this = source; }

    bool operator==(const TFont&) const = default;
};

// The colour the system draws window text in.
TColor WindowTextColor();

// The face a canvas writes text in when the font's own face is not
// installed. The program's package depends on it in every style text can
// ask for (regular, bold, oblique, bold oblique), so the picture never
// depends on which other fonts happen to be installed.
inline constexpr const char* kFallbackFace = "DejaVu Sans";

// The installed face family of this name, compared without regard to case,
// as the font database spells it; empty when no such face is installed.
// Substitutes are not considered.
std::string InstalledFace(const std::string& name);

// Every installed face family, sorted without regard to case: what a font
// chooser offers. Fontconfig's generic aliases are no faces.
std::vector<std::string> InstalledFaces();

// The face text of this font name is written in: the face itself where it
// is installed, else the fallback face, never a substitute picked by what
// else is installed; empty when neither is installed.
std::string WritingFace(const std::string& name);

// The installed face a font of this name is made in: the face itself where
// it is installed, else the one fontconfig matches to the name, else the
// fallback face; worked out once per name.
std::string ResolvedFace(const std::string& name);
