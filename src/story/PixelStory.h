#pragma once

#include <optional>

#include "DrawWatcher.h"
#include "Graph2d_2005.h"
#include "platform/Button.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/Memo.h"
#include "platform/SpinEdit.h"
#include "platform/StaticText.h"

// The window that tells one pixel's way through the last Draw: the pixel's
// X and Y in two fields; the picture around the pixel P and the pixel Q
// the shadow pass looked at for it, with the line from P to Q and the line
// world y = 0 about which the shadow is squashed, at a whole-number zoom;
// a magnified view of both; and the story itself, in plain words first,
// and with every exact value (the renderer's --explain text) a button
// away. It opens inside the screen's area for windows, follows its own
// size, the desktop's text scale and Ctrl with plus, minus or the wheel.
class TPixelStory : public TForm {
public:
    TPixelStory();
    ~TPixelStory() override;

    TStaticText LabelX{this};
    TSpinEdit EditX{this};
    TStaticText LabelY{this};
    TSpinEdit EditY{this};
    // Opens the replay of the last Draw.
    TButton Replay{this};
    // Between the plain story and the exact one.
    TButton Exact{this};
    TStaticText LabelZoom{this};
    TSpinEdit EditZoom{this};
    TImage Geometry{this};
    TImage Magnified{this};
    TStaticText AboutPixel{this};
    TStaticText AboutLookedAt{this};
    TMemo Story{this};

    // Tells the pixel's story and brings the window up.
    void Explain(TPixelPos pixel);
    // Tells the same pixel's story again, of the Draw that has just run,
    // leaving the window where it is among the others.
    void Retell();
    // Whether the story shows the exact values.
    bool ShowsExactValues() const { return exact_; }
    void ShowExactValues(bool exact);
    // The pixel the shadow pass looked at for the pixel told, if any.
    const std::optional<TPixelPos>& LookedAt() const { return lookedAt_; }

private:
    void Tell(TPixelPos pixel);
    void Arrange();
    void ApplyTextSize();
    void ShowGeometry();
    void ShowMagnified();
    TPixelPos Pixel() const { return {EditX.Value(), EditY.Value()}; }

    // The view's pixels per picture pixel, and the picture's pixel at the
    // view's top-left corner.
    int zoom_ = 1;
    TPixelPos viewCorner_;
    std::optional<TPixelPos> lookedAt_;
    std::string plain_;
    std::string exactText_;
    bool exact_ = false;
    // Steps of Ctrl with plus or minus.
    int textSteps_ = 0;
    double scale_ = 1;
};

extern TPixelStory* PixelStory;

// A click on the drawing window: the story of the pixel clicked, in the
// story window, made the first time.
void TellPixelStory(TPixelPos pixel);

// Lets the program's windows tell pixel stories, once they are made: the
// last Draw watches every Draw for what it starts from, a left click on
// the drawing window tells the story of the pixel under it, Enter or Space
// on the picture that of the pixel asked last, and after each Draw the
// open story and replay windows follow it.
void TellPixelStories(TDraw2D& drawing, TDrawWatchers& watchers);
