/*
 * Tells, with the numbers, how one pixel came by its colour, from accesses recorded while the
 * picture was drawn. Watch hooks the image's repaints and the window's pixel operations; the count
 * of repaints moves the phase on, and Observe files the pixel's accesses under composition or
 * shadow. Text turns these records into lines, working out again the ramp terms, the noise and the
 * matrix. Watch comes before the Draw and Text after it; counters and records are not reset, so an
 * explainer serves one Draw.
 */
#include "PixelExplainer.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <utility>

#include "ControlPanel.h"
#include "runtime/ExtendedText.h"
#include "runtime/RandomGenerator.h"

namespace {

std::string Position(TPixelPos at)
{
    return "(" + std::to_string(at.X) + ", " + std::to_string(at.Y) + ")";
}

std::string Bytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // std::to_string takes each byte as an int, so 65 comes out as "65", not as the letter a
    // stream would print.
    return "(" + std::to_string(red) + ", " + std::to_string(green) + ", " + std::to_string(blue) + ")";
}

// The pixel a mapped point falls on, as the shadow pass finds it.
TPixelPos LookedAt(const TVector3& mapped)
{
    return {Draw2D->ScreenX(mapped.x), Draw2D->ScreenY(mapped.y)};
}

// Whether the shadow pass looks there: column 0 and the columns from the
// width on are left out.
bool LooksInside(const TVector3& mapped)
{
    const TPixelPos Q = LookedAt(mapped);
    // With a width of 400, columns 1 and 399 pass, 0 and 400 do not; the row plays no part.
    return 0 < Q.X && Q.X < Draw2D->Image1.Width();
}

std::string Vector(const TVector3& v)
{
    return "(" + DoubleText(v.x) + ", " + DoubleText(v.y) + ", " + DoubleText(v.w) + ")";
}

} // namespace

PixelExplainer::PixelExplainer(TPixelPos pixel)
    : pixel_(pixel)
{
}

void PixelExplainer::Watch()
{
    TImage& image = Draw2D->Image1;
    const int composition = DrawRepaints::Composition(image.Height());
    stateAtStart_ = RandomGenerator.State;
    // The capture copies the earlier observer before the assignment replaces it, so it still runs
    // after each count.
    image.RepaintObserver = [this, composition, previous = image.RepaintObserver] {
        ++repaints_;
        if (repaints_ == DrawRepaints::kLettering)
            phase_ = 1;
        if (repaints_ == composition)
            phase_ = 2;
        following_ = false; // rows end before the repaints that follow them
        if (previous)
            previous();
    };
    // Both observers hold this object's address, so Stop has to come before the explainer is
    // destroyed.
    Draw2D->PixelObserver = [this](TDraw2D::TPixelAccess kind, TPixelPos at) { Observe(kind, at); };
}

void PixelExplainer::Stop()
{
    Draw2D->PixelObserver = nullptr;
    Draw2D->Image1.RepaintObserver = nullptr;
}

// The scene visits the pixels row by row, left to right: the pixel's steps
// are every access from its own first one up to the next pixel's first.
bool PixelExplainer::IsNextPixel(TPixelPos at) const
{
    // For pixel (5, 3) that is (6, 3), or (0, 4) where column 5 is the last.
    return (at.Y == pixel_.Y && at.X == pixel_.X + 1) || (at.Y == pixel_.Y + 1 && at.X == 0);
}

void PixelExplainer::Observe(TDraw2D::TPixelAccess kind, TPixelPos at)
{
    // Taken at the pass's first access, ahead of the Transform branch, because WorkPoint holds a
    // pixel's world point from then on.
    if (phase_ == 2 && !shadowVectorSeen_) {
        shadowVector_ = Draw2D->WorkPoint;
        shadowVectorSeen_ = true;
    }
    if (phase_ == 0)
        return;
    // The exchange stands first so that the flag is cleared whatever the access is: only the one
    // right after a Transform can be a lookup.
    const bool lookup = std::exchange(lookupNext_, false) && kind == TDraw2D::TPixelAccess::Get;
    if (kind == TDraw2D::TPixelAccess::Transform) {
        // Decided for pixels not followed too: their lookup may land on this pixel and would
        // otherwise pass for its own visit.
        lookupNext_ = LooksInside(Draw2D->MappedPoint);
        if (following_) {
            workPoint_ = Draw2D->WorkPoint;
            mappedPoint_ = Draw2D->MappedPoint;
        }
        return;
    }
    std::vector<Access>& steps = phase_ == 1 ? composition_ : shadow_;
    const bool ownVisit = kind == TDraw2D::TPixelAccess::Get && !lookup;
    // The empty test lets following start only once in a pass.
    if (ownVisit && at.X == pixel_.X && at.Y == pixel_.Y && steps.empty())
        following_ = true;
    else if (following_ && ownVisit && IsNextPixel(at))
        following_ = false;
    // Transforms have returned above, so a shadow record is the pixel's own Get, then the lookup
    // if there was one, then the darkened bytes.
    if (following_)
        steps.push_back(
            {kind, at, Draw2D->Red, Draw2D->Green, Draw2D->Blue, Draw2D->Level, RandomGenerator.State});
}

std::string PixelExplainer::CompositionText() const
{
    std::ostringstream text;
    if (composition_.empty())
        return "composition: not reached\n";
    // The first access still has the ramp's Level, before any noise; the last has the Level and
    // bytes the pass ended with.
    const Access& before = composition_.front();
    const Access& put = composition_.back();
    // Only a background pixel draws a random number.
    const bool background = put.randomState != before.randomState;
    text << "composition: the pixel is " << Bytes(before.red, before.green, before.blue) << ", "
         << (background ? "all three bytes non-zero: background" : "a byte is zero: lettering") << "\n";
    const Extended CW = Draw2D->ClientWidth();
    const Extended CH = Draw2D->ClientHeight();
    // At pixel (0, 0) down is 0 and across 0.5, so Level is 0.5 * 200 + 55 = 155.
    const Extended down = RampDown(pixel_.Y, CH);
    const Extended across = RampAcross(pixel_.X, CW);
    text << "  ramp down   = (" << pixel_.Y << " * 0.5) / " << Draw2D->ClientHeight() << " = "
         << ExtendedText(down) << "\n";
    text << "  ramp across = 0.5 - (" << pixel_.X << " * 0.5) / " << Draw2D->ClientWidth() << " = "
         << ExtendedText(across) << "\n";
    text << "  Level = (down + across) * 200 + 55 = " << DoubleText(before.level) << "\n";
    if (background) {
        // The state after the draw is itself the number: 2^31 gives r = 0.5, which leaves Level
        // unchanged (13 - 13), while r = 0 lowers it by 13.
        const Extended r = TRandomGenerator::Value(put.randomState);
        const double noisy = NoisyLevel(r, before.level);
        text << "  random number r = " << put.randomState << " / 2^32 = " << ExtendedText(r) << "\n";
        text << "  Level = r * 26 + Level - 13 = " << DoubleText(noisy);
        // NoisyLevel gives the value before clamping, so a difference from the recorded Level
        // shows that the clamp took effect.
        if (noisy != put.level)
            text << ", clamped to " << DoubleText(put.level);
        text << "\n";
        text << "  bytes: red = green = trunc(Level * 1), blue = trunc(Level * 0): yellow "
             << Bytes(put.red, put.green, put.blue) << "\n";
    } else {
        text << "  bytes: red = trunc(Level * 0), green = blue = trunc(0.8 * Level): cyan "
             << Bytes(put.red, put.green, put.blue) << "\n";
    }
    return text.str();
}

std::string PixelExplainer::ShadowText() const
{
    std::ostringstream text;
    if (shadow_.empty())
        return "shadow: not reached\n";
    const Access& first = shadow_.front();
    // Composition left blue 0 in yellow pixels only: a cyan one at Level 101 has green and blue
    // 80.
    if (!IsBackgroundPixel(first.red, first.green, first.blue)) {
        text << "shadow: the pixel is " << Bytes(first.red, first.green, first.blue)
             << ", blue non-zero: not background, left as it is\n";
        return text.str();
    }
    text << "shadow: the pixel is " << Bytes(first.red, first.green, first.blue) << ", blue 0: background\n";
    const Access& last = shadow_.back();
    TMatrix3 M;
    Draw2D->BuildProjection(shadowVector_, M);
    text << "  world point (x, y, 1) = " << Vector(workPoint_) << "\n";
    text << "  matrix M, built from " << Vector(shadowVector_) << ":\n";
    // The widest entry is found first, so the padding below, a subtraction of unsigned sizes,
    // can't wrap below zero.
    std::size_t width = 0;
    for (const auto& row : M.M)
        for (const double entry : row)
            width = std::max(width, DoubleText(entry).size());
    for (const auto& row : M.M) {
        text << "    |";
        for (const double entry : row)
            text << " " << std::string(width - DoubleText(entry).size(), ' ') << DoubleText(entry);
        text << " |\n";
    }
    text << "  (x, y, 1) * M = " << Vector(mappedPoint_) << "\n";
    text << "  it looks at pixel " << Position(LookedAt(mappedPoint_));
    if (!LooksInside(mappedPoint_)) {
        text << ", outside the columns 1.." << Draw2D->Image1.Width() - 1 << ": left as it is\n";
        return text.str();
    }
    // LooksInside held, so the Get after the Transform was recorded as the second step.
    const Access& looked = shadow_[1];
    text << ", which is " << Bytes(looked.red, looked.green, looked.blue);
    if (!IsLetterPixel(looked.red, looked.green, looked.blue)) {
        text << ", red non-zero: not lettering, left as it is\n";
        return text.str();
    }
    text << ", red 0: lettering, so the pixel is in its shadow\n";
    text << "  darkened: each byte = trunc(0.7 * byte) = " << Bytes(last.red, last.green, last.blue) << "\n";
    return text.str();
}

std::string PixelExplainer::Text() const
{
    std::uint8_t red = 0, green = 0, blue = 0;
    // The bitmap keeps blue, green, red in that order; the pixel must lie inside the picture, as
    // no range is checked here.
    const std::uint8_t* row = Draw2D->Image1.Bitmap().ScanLine(pixel_.Y);
    blue = row[3 * pixel_.X];
    green = row[3 * pixel_.X + 1];
    red = row[3 * pixel_.X + 2];
    return "pixel " + Position(pixel_) + " in the last Draw\n" + CompositionText() + ShadowText() + "pixel "
        + Position(pixel_) + " ends as " + Bytes(red, green, blue) + "\n";
}
