#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DrawWatcher.h"
#include "platform/Font.h"

// What the last Draw started from, kept so that any pixel's way through it
// can be told afterwards, as the renderer's --explain tells it: the same
// Draw is run again from the same start, off the screen, with the pixel
// explainer watching alone, and everything it changed is put back. A Draw
// depends on nothing else: the picture it starts on, the random
// generator's state, the lettering font and the client size.
class TLastDraw : public TDrawWatcher {
public:
    // As a Draw starts: keeps one copy of the picture.
    void DrawStarting() override;
    // The start is all it keeps.
    bool WatchesPixels() const override { return false; }

    // The number of Draws started so far.
    int Draws() const { return draws_; }
    // The picture's size and stride as the last Draw started on it.
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }

    // The pixel's way through the last Draw, in the explainer's words, or
    // why there is none: no Draw yet, or a point outside the picture. A
    // Draw that ended on an error says where and with which text. The
    // picture, and all else the program shows or keeps, is as it was.
    struct TStory {
        std::string Text;
        // The same in plain words.
        std::string Plain;
        // The pixel the shadow pass looked at for it, if it got that far.
        std::optional<TPixelPos> LookedAt;
    };
    TStory Story(TPixelPos pixel);

    // A pixel's bytes (red, green, blue) as the last Draw found them, before
    // it changed anything; nothing outside the picture or before a Draw.
    std::optional<std::array<std::uint8_t, 3>> Before(TPixelPos pixel) const;

    // The moments of the last Draw, in order: the lettering done, then
    // each row of the composition pass done, then each row of the shadow
    // pass done; none before a Draw.
    int Moments() const;
    struct TMomentPlace {
        enum class TStage { Lettering, Composition, Shadow };
        TStage Stage;
        // The row just done; -1 for the lettering.
        int Row;
    };
    TMomentPlace Place(int moment) const;
    // The picture's memory (rows of the drawing window's bitmap, its
    // stride apart) as the last Draw left it at `moment`: the Draw is run
    // again from its start up to there. A Draw that an error ended before
    // it gives the picture as the error left it.
    std::vector<std::uint8_t> Picture(int moment);

private:
    // Runs the last Draw again from its start, off the screen, with
    // `watcher` watching alone (it may end the Draw with Abort), and puts
    // back everything it changed; "" or the error that ended it.
    std::string RunAgain(TDrawWatcher& watcher);

    std::vector<std::uint8_t> picture_;
    int width_ = 0;
    int stride_ = 0;
    int height_ = 0;
    std::uint32_t randomState_ = 0;
    TFont font_;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int draws_ = 0;
};

extern TLastDraw LastDraw;
