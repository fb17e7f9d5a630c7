#pragma once

// The font chooser's window, built from Qt widgets. Only TFontDialog uses
// it; tests find its parts by object name.

#include <memory>

#include "Font.h"
#include "FontChoice.h"

class FontChooserDialog;

class FontChooser {
public:
    // Opens on `opening`: its face (shown by name even when not installed),
    // size, style, effects, colour and script.
    explicit FontChooser(const TFont& opening);
    ~FontChooser();
    FontChooser(const FontChooser&) = delete;
    FontChooser& operator=(const FontChooser&) = delete;

    // Runs modally; true when the user confirmed.
    bool Run();
    TFontChoice Choice() const;

private:
    std::unique_ptr<FontChooserDialog> dialog_;
};

// Font sizes in the chooser are points at 96 pixels per inch; a font's
// height is the negative character height in pixels.
int HeightFromPoints(int points);
int PointsFromHeight(int height);
