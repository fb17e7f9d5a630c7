#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Graph2d_2005.h"

// Follows one pixel through a Draw with the numbers the Draw itself used.
// It watches the drawing window's pixel operations and the image's
// immediate repaints, and at each step of the pixel reads the window's
// fields (Level, Red, Green, Blue, WorkPoint, MappedPoint) and the random
// generator; what exists only inside a pass it asks of the same functions
// the Draw calls (the ramp terms, the noise, the mapping, the matrix).
class PixelExplainer {
public:
    explicit PixelExplainer(TPixelPos pixel);

    // Watches the next Draw, keeping any repaint observer already set.
    void Watch();
    // Stops watching.
    void Stop();

    // The pixel's way through the watched Draw, one step a line, ending
    // with its bytes in the picture as it is now.
    std::string Text() const;

private:
    // What the Draw's fields held at one access of the pixel or of the one
    // it looks at.
    struct Access {
        TDraw2D::TPixelAccess kind;
        TPixelPos at;
        std::uint8_t red, green, blue;
        double level;
        std::uint32_t randomState;
    };

    void Observe(TDraw2D::TPixelAccess kind, TPixelPos at);
    bool IsNextPixel(TPixelPos at) const;
    std::string CompositionText() const;
    std::string ShadowText() const;

    TPixelPos pixel_;
    int repaints_ = 0;
    // The Draw's phase: 0 lettering, 1 composition, 2 shadow.
    int phase_ = 0;
    bool following_ = false;
    // After a MultiplyVector that carried a pixel into the picture's
    // columns, the next Get is the shadow pass's lookup, never a pixel's
    // own visit.
    bool lookupNext_ = false;
    std::uint32_t stateAtStart_ = 0;
    // The shadow vector, which WorkPoint holds when the shadow pass starts.
    TVector3 shadowVector_;
    bool shadowVectorSeen_ = false;
    std::vector<Access> composition_;
    std::vector<Access> shadow_;
    // The pixel's world point and where the matrix took it.
    TVector3 workPoint_;
    TVector3 mappedPoint_;
};
