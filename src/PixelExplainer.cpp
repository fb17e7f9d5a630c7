#include "PixelExplainer.h"

#include <algorithm>
#include <sstream>

#include "ControlPanel.h"
#include "runtime/ExtendedText.h"
#include "runtime/RandomGenerator.h"

namespace {

// Text is put together through streams: GCC 12 warns wrongly (-Wrestrict)
// about prepending a literal to a temporary string.
std::string Position(TPixelPos at)
{
    std::ostringstream text;
    text << "(" << at.X << ", " << at.Y << ")";
    return text.str();
}

std::string Vector(const TVector3& v)
{
    std::ostringstream text;
    text << "(" << DoubleText(v.x) << ", " << DoubleText(v.y) << ", " << DoubleText(v.w) << ")";
    return text.str();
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
    return 0 < Q.X && Q.X < Draw2D->Image1.Width();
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
    lastRandomState_ = RandomGenerator.State;
    // The observer already set goes first: where it ends the Draw, the
    // step it ends before is not reached.
    image.RepaintObserver = [this, composition, previous = image.RepaintObserver] {
        if (previous)
            previous();
        Repainted(composition);
    };
    Draw2D->PixelObserver = [this](TDraw2D::TPixelAccess access, TPixelPos at) { Observe(access, at); };
}

void PixelExplainer::Stop()
{
    Draw2D->PixelObserver = nullptr;
    Draw2D->Image1.RepaintObserver = nullptr;
}

PixelExplainer::Bytes PixelExplainer::ImageAt(TPixelPos at) const
{
    const std::uint8_t* row = Draw2D->Image1.Bitmap().ScanLine(at.Y);
    return {row[3 * at.X + 2], row[3 * at.X + 1], row[3 * at.X]};
}

// A pass changes a pixel only at the pixel's own turn, so the repaint that
// starts a pass shows the pixel as the pass will find it.
void PixelExplainer::Repainted(int composition)
{
    ++repaints_;
    if (repaints_ == DrawRepaints::kLettering) {
        phase_ = 1;
        beforeComposition_ = ImageAt(pixel_);
        // The composition pass takes the ramp's sizes now, as it starts;
        // the window may be another size by the time the text is asked for.
        rampClient_ = {Draw2D->ClientWidth(), Draw2D->ClientHeight()};
    }
    if (repaints_ == composition) {
        phase_ = 2;
        beforeShadow_ = ImageAt(pixel_);
        shadowVector_ = Draw2D->WorkPoint;
    }
}

void PixelExplainer::Observe(TDraw2D::TPixelAccess access, TPixelPos at)
{
    if (phase_ == 1 && access == TDraw2D::TPixelAccess::Put) {
        // Only a background pixel draws a random number.
        const std::uint32_t state = RandomGenerator.State;
        if (IsThePixel(at))
            composed_ = Composed{{Draw2D->Red, Draw2D->Green, Draw2D->Blue}, Draw2D->Level,
                state != lastRandomState_ ? std::optional(state) : std::nullopt};
        lastRandomState_ = state;
    } else if (phase_ == 2 && access == TDraw2D::TPixelAccess::Transform) {
        // The pixel's turn: WorkPoint is its world point, from the pass's
        // tables of world x per column and world y per row.
        if (Draw2D->WorkPoint.x != Draw2D->ColumnWorldX[pixel_.X]
            || Draw2D->WorkPoint.y != Draw2D->RowWorldY[pixel_.Y])
            return;
        Shadowed shadowed{Draw2D->WorkPoint, Draw2D->MappedPoint, {}, std::nullopt};
        if (LooksInside(shadowed.mappedPoint))
            shadowed.lookedAt = ImageAt(LookedAt(shadowed.mappedPoint));
        shadowed_ = shadowed;
    } else if (phase_ == 2 && access == TDraw2D::TPixelAccess::Put && IsThePixel(at) && shadowed_) {
        shadowed_->darkened = Bytes{Draw2D->Red, Draw2D->Green, Draw2D->Blue};
    }
}

std::string PixelExplainer::BytesText(const Bytes& b)
{
    std::ostringstream text;
    text << "(" << int(b.red) << ", " << int(b.green) << ", " << int(b.blue) << ")";
    return text.str();
}

std::string PixelExplainer::CompositionText() const
{
    if (!composed_)
        return "composition: not reached\n";
    std::ostringstream text;
    const bool background = composed_->randomState.has_value();
    text << "composition: the pixel is " << BytesText(*beforeComposition_) << ", "
         << (background ? "all three bytes non-zero: background" : "a byte is zero: lettering") << "\n";
    const Extended down = RampDown(pixel_.Y, rampClient_.height);
    const Extended across = RampAcross(pixel_.X, rampClient_.width);
    const double level = RampLevel(down, across);
    text << "  ramp down   = (" << pixel_.Y << " * 0.5) / " << rampClient_.height << " = "
         << ExtendedText(down) << "\n";
    text << "  ramp across = 0.5 - (" << pixel_.X << " * 0.5) / " << rampClient_.width << " = "
         << ExtendedText(across) << "\n";
    text << "  Level = (down + across) * 200 + 55 = " << DoubleText(level) << "\n";
    if (background) {
        const Extended r = TRandomGenerator::Value(*composed_->randomState);
        const double noisy = NoisyLevel(r, level);
        text << "  random number r = " << *composed_->randomState << " / 2^32 = " << ExtendedText(r) << "\n";
        text << "  Level = r * 26 + Level - 13 = " << DoubleText(noisy);
        if (noisy != composed_->level)
            text << ", clamped to " << DoubleText(composed_->level);
        text << "\n";
        text << "  bytes: red = green = trunc(Level * 1), blue = trunc(Level * 0): yellow "
             << BytesText(composed_->bytes) << "\n";
    } else {
        text << "  bytes: red = trunc(Level * 0), green = blue = trunc(0.8 * Level): cyan "
             << BytesText(composed_->bytes) << "\n";
    }
    return text.str();
}

std::string PixelExplainer::ShadowText() const
{
    if (!beforeShadow_)
        return "shadow: not reached\n";
    std::ostringstream text;
    const Bytes& start = *beforeShadow_;
    if (!IsBackgroundPixel(start.red, start.green, start.blue)) {
        text << "shadow: the pixel is " << BytesText(start)
             << ", blue non-zero: not background, left as it is\n";
        return text.str();
    }
    text << "shadow: the pixel is " << BytesText(start) << ", blue 0: background\n";
    if (!shadowed_)
        return text.str() + "  the Draw ended before the pixel's turn\n";
    TMatrix3 M;
    Draw2D->BuildProjection(shadowVector_, M);
    text << "  world point (x, y, 1) = " << Vector(shadowed_->workPoint) << "\n";
    text << "  matrix M, built from " << Vector(shadowVector_) << ":\n";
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
    text << "  (x, y, 1) * M = " << Vector(shadowed_->mappedPoint) << "\n";
    text << "  it looks at pixel " << Position(LookedAt(shadowed_->mappedPoint));
    if (!LooksInside(shadowed_->mappedPoint)) {
        text << ", outside the columns 1.." << Draw2D->Image1.Width() - 1 << ": left as it is\n";
        return text.str();
    }
    const Bytes& looked = shadowed_->lookedAt;
    text << ", which is " << BytesText(looked);
    if (!IsLetterPixel(looked.red, looked.green, looked.blue)) {
        text << ", red non-zero: not lettering, left as it is\n";
        return text.str();
    }
    text << ", red 0: lettering, so the pixel is in its shadow\n";
    if (shadowed_->darkened)
        text << "  darkened: each byte = trunc(0.7 * byte) = " << BytesText(*shadowed_->darkened) << "\n";
    return text.str();
}

std::string PixelExplainer::Text() const
{
    std::ostringstream text;
    text << "pixel " << Position(pixel_) << " in the last Draw\n"
         << CompositionText() << ShadowText() << "pixel " << Position(pixel_) << " ends as "
         << BytesText(ImageAt(pixel_)) << "\n";
    return text.str();
}

std::optional<TPixelPos> PixelExplainer::PixelLookedAt() const
{
    if (!shadowed_)
        return std::nullopt;
    return LookedAt(shadowed_->mappedPoint);
}
