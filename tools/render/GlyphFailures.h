#pragma once

// A damaged font file makes Qt report every glyph it fails to load, dozens
// of lines a Draw; the renderer says it once, after the Draws, naming the
// file. While a QuietGlyphFailures lives those reports are dropped; Qt's
// other messages pass as before.
class QuietGlyphFailures {
public:
    QuietGlyphFailures();
    ~QuietGlyphFailures();
    QuietGlyphFailures(const QuietGlyphFailures&) = delete;
    QuietGlyphFailures& operator=(const QuietGlyphFailures&) = delete;
};
