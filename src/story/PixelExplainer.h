#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "DrawWatcher.h"

// Follows one pixel through a Draw it watches, with what the Draw decided
// and the numbers it used: the kind it took the pixel for in each pass,
// its level and bytes, the random number it drew, the matrix, the world
// point and where it mapped, and what it found there. Only the ramp's two
// terms and the level before clamping are worked out here, from the same
// expressions, to be shown.
class PixelExplainer : public TDrawWatcher {
public:
    explicit PixelExplainer(TPixelPos pixel);

    // The pixel's way through the watched Draw, one step a line, ending
    // with its bytes in the picture as it is now.
    std::string Text() const;
    // The same in plain words and rounded numbers, a paragraph a step:
    // what the pixel was as the passes began (left by the previous Draw,
    // painted by the lettering), which byte decided each pass, and what it
    // became.
    std::string PlainText() const;
    // The pixel the shadow pass looked at for it, where it got that far.
    std::optional<TPixelPos> PixelLookedAt() const;

    void DrawStarting() override;
    void PassStarting(TDrawPass pass) override;
    void RowStarting(TDrawPass pass, std::int32_t row) override;
    void RowDone(TDrawPass pass, std::int32_t row) override;
    void PixelComposed(TPixelPos P, bool background) override;
    void MatrixBuilt(const TMatrix3& M) override;
    void PixelLookedUp(TPixelPos P, TPixelPos Q, bool inside, bool letter) override;
    void DrawEnded(bool completed, TDrawPass pass, TPixelPos P) override;

private:
    struct Bytes {
        std::uint8_t red = 0, green = 0, blue = 0;
    };
    // The composition pass's result for the pixel.
    struct Composed {
        bool background = false;
        Bytes bytes;
        double level = 0;
        // The generator's state after the pixel's number, when it drew one.
        std::uint32_t randomState = 0;
    };
    // The shadow pass's steps for a pixel it took for background.
    struct Shadowed {
        TVector3 workPoint;
        TVector3 mappedPoint;
        TPixelPos lookedAt;
        bool inside = false;
        Bytes source; // what it found there, and whether lettering
        bool letter = false;
        std::optional<Bytes> darkened;
    };

    bool IsThePixel(TPixelPos at) const { return at.X == pixel_.X && at.Y == pixel_.Y; }
    // A pixel taken for shadow is darkened right after; by the end of its
    // row, or of the Draw, its bytes are the darkened ones.
    void KeepDarkened();
    Bytes ImageAt(TPixelPos at) const;
    static Bytes Fields();
    static std::string BytesText(const Bytes& bytes);
    std::string CompositionText() const;
    std::string ShadowText() const;
    std::string PlainBefore() const;
    std::string PlainComposition() const;
    std::string PlainShadow() const;

    TPixelPos pixel_;
    // The client size the composition pass made its ramp over, as it started.
    struct {
        int width = 0, height = 0;
    } rampClient_;
    // The pixel as the Draw started, before the lettering.
    std::optional<Bytes> beforeDraw_;
    std::optional<Bytes> beforeComposition_;
    std::optional<Composed> composed_;
    std::optional<TMatrix3> matrix_;
    TVector3 shadowVector_;
    std::optional<Bytes> beforeShadow_;
    std::optional<Shadowed> shadowed_;
    // Whether the shadow pass finished the pixel's row.
    bool shadowRowDone_ = false;
    int imageWidth_ = 0;
};
