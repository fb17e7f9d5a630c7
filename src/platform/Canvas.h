#pragma once

#include <string>

#include "Bitmap.h"
#include "Font.h"
#include "Object.h"

struct TPen {
    TColor Color = clBlack;
};

struct TBrush {
    TColor Color = clWhite;
};

// Drawing on a bitmap, in its pixel coordinates. Every operation is finished
// in the bitmap's memory when it returns.
class TCanvas {
public:
    explicit TCanvas(TBitmap& bitmap)
        : bitmap_(bitmap)
    {
    }

    TPen Pen;
    TBrush Brush;
    TFont Font;

    // Fills the rectangle with the brush colour.
    void FillRect(const TRect& rect);
    // Fills the rectangle with the brush and outlines it with a one-pixel pen.
    void Rectangle(int left, int top, int right, int bottom);
    // Writes text opaquely: the text cell, whose top-left corner is (x, y),
    // is filled with the brush colour, then the glyphs are filled in the
    // font colour. The glyphs are their outlines as the face's file gives
    // them (unhinted), filled without anti-aliasing by one rule at every
    // size, so the font file alone decides which pixels are lettering.
    void TextOut(int x, int y, const std::string& text);
    // The face TextOut writes in: the font's own face where it is installed,
    // otherwise kFallbackFace; empty when neither is installed.
    std::string FontFace() const;
    // Where neither is installed, the face the system gives instead, which
    // TextOut then writes in; empty when there is none at all.
    std::string SubstituteFace() const;
    // The size of the text cell TextOut would fill.
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;

    // The file of a face that had no outline for a text TextOut was asked
    // to write (a damaged font file does that); empty while every text
    // written had ink.
    const std::string& InklessFaceFile() const { return inklessFaceFile_; }

private:
    TBitmap& bitmap_;
    std::string inklessFaceFile_;
};
