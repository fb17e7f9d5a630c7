#pragma once

#include "DrawWatcher.h"
#include "Graph2d_2005.h"
#include "platform/Button.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/Memo.h"
#include "platform/SpinEdit.h"
#include "platform/StaticText.h"

// The window that tells one pixel's way through the last Draw: the pixel's
// X and Y in two fields, a magnified view of the picture around it and
// around the pixel the shadow pass looked at for it, and the story itself,
// the text the renderer's --explain gives. It stands below the two
// windows, clear of their places.
class TPixelStory : public TForm {
public:
    TPixelStory();
    ~TPixelStory() override;

    TStaticText LabelX{this};
    TSpinEdit EditX{this};
    TStaticText LabelY{this};
    TSpinEdit EditY{this};
    TImage Magnified{this};
    TStaticText AboutPixel{this};
    TStaticText AboutLookedAt{this};
    TMemo Story{this};
    // Opens the replay of the last Draw.
    TButton Replay{this};

    // Tells the pixel's story and brings the window up.
    void Explain(TPixelPos pixel);
    // Tells the same pixel's story again, of the Draw that has just run,
    // leaving the window where it is among the others.
    void Retell();

private:
    void Tell(TPixelPos pixel);
    void ShowMagnified(TPixelPos pixel, const std::optional<TPixelPos>& lookedAt);
};

extern TPixelStory* PixelStory;

// A click on the drawing window: the story of the pixel clicked, in the
// story window, made the first time.
void TellPixelStory(TPixelPos pixel);

// Lets the program's windows tell pixel stories, once they are made: the
// last Draw watches every Draw for what it starts from, a left click on
// the drawing window tells the story of the pixel under it, and after each
// Draw the open story and replay windows follow it. The Draw knows
// nothing of stories; the program's entry and the tests that ask for them
// call this.
void TellPixelStories(TDraw2D& drawing, TDrawWatchers& watchers);
