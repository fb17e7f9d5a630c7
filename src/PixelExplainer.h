#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Graph2d_2005.h"

// Follows one pixel through a Draw with the numbers the Draw itself used.
// It watches the image's immediate repaints and the drawing window's
// PutPixel and TransformPixel, reads the window's fields (Level, Red,
// Green, Blue, WorkPoint, MappedPoint), the random generator and the image
// at those moments, and asks what exists only inside a pass of the same
// functions the Draw calls (the ramp, the noise, the mapping, the matrix).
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
    // The pixel the shadow pass looked at for it, where it got that far.
    std::optional<TPixelPos> PixelLookedAt() const;

private:
    struct Bytes {
        std::uint8_t red = 0, green = 0, blue = 0;
    };
    // The composition pass's result for the pixel.
    struct Composed {
        Bytes bytes;
        double level = 0;
        // The generator's state after the pixel, when it drew a number.
        std::optional<std::uint32_t> randomState;
    };
    // The shadow pass's steps for a background pixel.
    struct Shadowed {
        TVector3 workPoint;
        TVector3 mappedPoint;
        Bytes lookedAt; // the bytes there, when it looks inside the picture
        std::optional<Bytes> darkened;
    };

    void Repainted(int composition);
    void Observe(TDraw2D::TPixelAccess access, TPixelPos at);
    bool IsThePixel(TPixelPos at) const { return at.X == pixel_.X && at.Y == pixel_.Y; }
    Bytes ImageAt(TPixelPos at) const;
    static std::string BytesText(const Bytes& bytes);
    std::string CompositionText() const;
    std::string ShadowText() const;

    TPixelPos pixel_;
    int repaints_ = 0;
    // The Draw's phase: 0 lettering, 1 composition, 2 shadow.
    int phase_ = 0;
    std::uint32_t lastRandomState_ = 0;
    std::optional<Bytes> beforeComposition_;
    // The client size the composition pass made its ramp over.
    struct {
        int width = 0, height = 0;
    } rampClient_;
    std::optional<Composed> composed_;
    std::optional<Bytes> beforeShadow_;
    // The shadow vector, which WorkPoint holds when the shadow pass starts.
    TVector3 shadowVector_;
    std::optional<Shadowed> shadowed_;
};
