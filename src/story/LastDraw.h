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

    // The pixel's way through the last Draw, in the explainer's words, or
    // why there is none: no Draw yet, or a point outside the picture. A
    // Draw that ended on an error says where and with which text. The
    // picture, and all else the program shows or keeps, is as it was.
    struct TStory {
        std::string Text;
        // The pixel the shadow pass looked at for it, if it got that far.
        std::optional<TPixelPos> LookedAt;
    };
    TStory Story(TPixelPos pixel);

    // A pixel's bytes (red, green, blue) as the last Draw found them, before
    // it changed anything; nothing outside the picture or before a Draw.
    std::optional<std::array<std::uint8_t, 3>> Before(TPixelPos pixel) const;

private:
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
