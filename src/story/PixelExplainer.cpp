/*
 * Follows one pixel through a Draw and tells its story twice, once with the full arithmetic and
 * once in plain words. The Draw calls the watcher methods as it goes, and they copy what concerns
 * the pixel while the drawing window still holds it. Much of it is kept in optionals, where an
 * empty one means the Draw never got that far, and the text methods choose their wording by that.
 * The ramp and noise terms are worked out again for the text from the kept client size and random
 * state. The closing colour is read from the live bitmap, so the texts are to be asked for while
 * it holds the Draw's result.
 */
#include "PixelExplainer.h"

#include <algorithm>
#include <sstream>
#include <vector>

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

} // namespace

PixelExplainer::PixelExplainer(TPixelPos pixel)
    : pixel_(pixel)
{
}

// Does not check bounds: TLastDraw::Story turns away points outside the picture, and DrawStarting
// tests the pixel before it calls this. The bitmap holds a pixel as blue, green, red, hence the
// reversed offsets.
PixelExplainer::Bytes PixelExplainer::ImageAt(TPixelPos at) const
{
    const std::uint8_t* row = Draw2D->Image1.Bitmap().ScanLine(at.Y);
    return {row[3 * at.X + 2], row[3 * at.X + 1], row[3 * at.X]};
}

// Gives the colour fields as they stand at the call, so it belongs in a callback about the pixel
// itself.
PixelExplainer::Bytes PixelExplainer::Fields()
{
    return {Draw2D->Red, Draw2D->Green, Draw2D->Blue};
}

void PixelExplainer::DrawStarting()
{
    // Assigning a fresh explainer drops whatever an earlier Draw left, so that an empty optional
    // speaks of this Draw alone.
    const TPixelPos pixel = pixel_;
    *this = PixelExplainer(pixel);
    imageWidth_ = Draw2D->Image1.Width();
    if (pixel_.X >= 0 && pixel_.Y >= 0 && pixel_.X < imageWidth_ && pixel_.Y < Draw2D->Image1.Height())
        beforeDraw_ = ImageAt(pixel_);
}

void PixelExplainer::PassStarting(TDrawPass pass)
{
    // The window may be another size by the time the text is asked for.
    if (pass == TDrawPass::Composition)
        rampClient_ = {Draw2D->ClientWidth(), Draw2D->ClientHeight()};
}

// A pass changes a pixel only at the pixel's own turn, so the start of its
// row shows it as the pass will find it.
void PixelExplainer::RowStarting(TDrawPass pass, std::int32_t row)
{
    if (row != pixel_.Y)
        return;
    (pass == TDrawPass::Composition ? beforeComposition_ : beforeShadow_) = ImageAt(pixel_);
}

void PixelExplainer::RowDone(TDrawPass pass, std::int32_t row)
{
    // The flag lets the texts tell a pixel the shadow pass went by without a look-up from one
    // whose turn never came.
    if (pass == TDrawPass::Shadow && row == pixel_.Y) {
        shadowRowDone_ = true;
        KeepDarkened();
    }
}

void PixelExplainer::DrawEnded(bool, TDrawPass, TPixelPos)
{
    // A Draw that ends in the middle of the pixel's row sends no RowDone for it, so the darkened
    // colour is fetched here. After a normal RowDone this changes nothing.
    KeepDarkened();
}

// The look-up is reported before the result is in the picture, so the darkened bytes are read back
// later. The first reading is kept.
void PixelExplainer::KeepDarkened()
{
    if (shadowed_ && shadowed_->letter && !shadowed_->darkened)
        shadowed_->darkened = ImageAt(pixel_);
}

void PixelExplainer::PixelComposed(TPixelPos P, bool background)
{
    // The random state is copied because the generator moves on; from it the texts get back the
    // very number this pixel used. Level is taken as the Draw left it, after any clamping.
    if (IsThePixel(P))
        composed_ = Composed{background, Fields(), Draw2D->Level, RandomGenerator.State};
}

void PixelExplainer::MatrixBuilt(const TMatrix3& M)
{
    // WorkPoint has to be copied now: by the time PixelLookedUp reads it, it holds a pixel's world
    // point.
    matrix_ = M;
    // It was built from the vector the drawing window holds for it.
    shadowVector_ = Draw2D->WorkPoint;
}

void PixelExplainer::PixelLookedUp(TPixelPos P, TPixelPos Q, bool inside, bool letter)
{
    // The colour fields are taken only when the point looked at is inside; otherwise source stays
    // a default Bytes and the texts do not print it. The darkened colour starts empty for
    // KeepDarkened to fill.
    if (IsThePixel(P))
        shadowed_ = Shadowed{Draw2D->WorkPoint, Draw2D->MappedPoint, Q, inside, inside ? Fields() : Bytes{},
            letter, std::nullopt};
}

std::string PixelExplainer::BytesText(const Bytes& b)
{
    // The casts make the stream print numbers, where a byte type would come out as a character.
    std::ostringstream text;
    text << "(" << int(b.red) << ", " << int(b.green) << ", " << int(b.blue) << ")";
    return text.str();
}

std::string PixelExplainer::CompositionText() const
{
    // beforeComposition_ is set at the start of the row, composed_ only at the pixel, so a Draw
    // that ends between the two counts as not reached.
    if (!composed_ || !beforeComposition_)
        return "composition: not reached\n";
    std::ostringstream text;
    const bool background = composed_->background;
    text << "composition: the pixel is " << BytesText(*beforeComposition_) << ", "
         << (background ? "all three bytes non-zero: background" : "a byte is zero: lettering") << "\n";
    // The ramp's terms and level, from the Draw's own expressions.
    const Extended down = Divide(pixel_.Y * 0.5_ext, rampClient_.height);
    const Extended across = 0.5_ext - Divide(pixel_.X * 0.5_ext, rampClient_.width);
    const double level = StoreDouble((down + across) * 200 + 55);
    text << "  ramp down   = (" << pixel_.Y << " * 0.5) / " << rampClient_.height << " = "
         << ExtendedText(down) << "\n";
    text << "  ramp across = 0.5 - (" << pixel_.X << " * 0.5) / " << rampClient_.width << " = "
         << ExtendedText(across) << "\n";
    text << "  Level = (down + across) * 200 + 55 = " << DoubleText(level) << "\n";
    if (background) {
        const Extended r = TRandomGenerator::Value(composed_->randomState);
        // The noise runs from -13 to just under 13: r = 0.75 adds 19.5 - 13 = 6.5, making 155 into
        // 161.5.
        const double noisy = StoreDouble(r * 26 + level - 13);
        text << "  random number r = " << composed_->randomState << " / 2^32 = " << ExtendedText(r) << "\n";
        text << "  Level = r * 26 + Level - 13 = " << DoubleText(noisy);
        // An exact comparison: any difference from the kept level is told as clamping. So noisy
        // must be rounded to a double and keep its order of operations.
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
    // The cases below follow the pass: not reached, no look-up, a look-up outside the columns, no
    // lettering there, and last the shadow. Each returns as soon as the story ends.
    if (!beforeShadow_ || !matrix_)
        return "shadow: not reached\n";
    std::ostringstream text;
    const std::string start = BytesText(*beforeShadow_);
    if (!shadowed_) {
        if (shadowRowDone_)
            text << "shadow: the pixel is " << start << ", blue non-zero: not background, left as it is\n";
        else
            text << "shadow: the pixel is " << start << "\n  the Draw ended before the pixel's turn\n";
        return text.str();
    }
    text << "shadow: the pixel is " << start << ", blue 0: background\n";
    const TMatrix3& M = *matrix_;
    text << "  world point (x, y, 1) = " << Vector(shadowed_->workPoint) << "\n";
    text << "  matrix M, built from " << Vector(shadowVector_) << ":\n";
    // A first round finds the longest entry and the second pads the others on the left, so the
    // columns line up: beside "-0.5", a "1" gets three spaces.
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
    text << "  it looks at pixel " << Position(shadowed_->lookedAt);
    // Column 0 does not count as inside: a picture 400 wide is looked at in columns 1 to 399.
    if (!shadowed_->inside) {
        text << ", outside the columns 1.." << imageWidth_ - 1 << ": left as it is\n";
        return text.str();
    }
    text << ", which is " << BytesText(shadowed_->source);
    if (!shadowed_->letter) {
        text << ", red non-zero: not lettering, left as it is\n";
        return text.str();
    }
    text << ", red 0: lettering, so the pixel is in its shadow\n";
    // For example (161, 161, 0) becomes (112, 112, 0), as 0.7 * 161 = 112.7 is cut to 112.
    if (shadowed_->darkened)
        text << "  darkened: each byte = trunc(0.7 * byte) = " << BytesText(*shadowed_->darkened) << "\n";
    return text.str();
}

std::string PixelExplainer::Text() const
{
    std::ostringstream text;
    // ImageAt reads the bitmap at this call, not a kept value. Story asks for the text after
    // RunAgain has put the picture back, so it is the picture on show that is read.
    text << "pixel " << Position(pixel_) << " in the last Draw\n"
         << CompositionText() << ShadowText() << "pixel " << Position(pixel_) << " ends as "
         << BytesText(ImageAt(pixel_)) << "\n";
    return text.str();
}

namespace {

// A number rounded to one decimal, as a learner reads it.
std::string Rounded(double value)
{
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(1);
    text << value;
    return text.str();
}

// Which of the bytes are zero, in words: "its blue byte is 0".
std::string ZeroBytes(int red, int green, int blue)
{
    // At least one byte must be 0, or zero[0] below would read from an empty vector.
    // PlainComposition calls this only for a pixel the pass took for lettering.
    std::vector<const char*> zero;
    if (red == 0)
        zero.push_back("red");
    if (green == 0)
        zero.push_back("green");
    if (blue == 0)
        zero.push_back("blue");
    if (zero.size() == 3)
        return "all three of its bytes are 0";
    if (zero.size() == 2)
        return std::string("its ") + zero[0] + " and " + zero[1] + " bytes are 0";
    return std::string("its ") + zero[0] + " byte is 0";
}

} // namespace

std::string PixelExplainer::PlainBefore() const
{
    if (!beforeComposition_)
        return "";
    const Bytes& now = *beforeComposition_;
    std::ostringstream text;
    text << "As the passes begin it is " << BytesText(now);
    const bool white = now.red == 255 && now.green == 255 && now.blue == 255;
    // Found by comparing the pixel before the Draw with the pixel as composition finds it.
    // Lettering that paints a pixel in the colour it already had therefore counts as not painted.
    const bool painted = beforeDraw_
        && (beforeDraw_->red != now.red || beforeDraw_->green != now.green || beforeDraw_->blue != now.blue);
    if (painted && white)
        text << ", white: the lettering painted it, part of a word's white text cell.";
    else if (painted)
        text << ": the lettering painted it, the ink of a letter.";
    else if (white)
        text << ", white, as the picture starts.";
    else
        text << ", left by the previous Draw.";
    return text.str() + "\n\n";
}

std::string PixelExplainer::PlainComposition() const
{
    if (!composed_ || !beforeComposition_)
        return "Composition: the Draw ended before it reached the pixel.\n\n";
    const Bytes& b = *beforeComposition_;
    // The same terms as in CompositionText, so that both texts tell the same numbers.
    const Extended down = Divide(pixel_.Y * 0.5_ext, rampClient_.height);
    const Extended across = 0.5_ext - Divide(pixel_.X * 0.5_ext, rampClient_.width);
    const double level = StoreDouble((down + across) * 200 + 55);
    std::ostringstream text;
    text << "Composition: ";
    if (composed_->background) {
        const Extended r = TRandomGenerator::Value(composed_->randomState);
        const double noisy = StoreDouble(r * 26 + level - 13);
        // Only a plus sign is added here, as Rounded prints a minus itself. The three numbers are
        // rounded separately, so they may seem 0.1 off: 155.04 and 6.54 read as 155.0 and 6.5,
        // their sum as 161.6.
        text << "all three bytes are above 0, so the pass takes it for background. The ramp gives a level of "
             << Rounded(level) << "; the noise adds " << (noisy >= level ? "+" : "") << Rounded(noisy - level)
             << ", making " << Rounded(noisy);
        if (noisy != composed_->level)
            text << ", held to " << Rounded(composed_->level);
        text << ". Red and green take the level, blue none: yellow " << BytesText(composed_->bytes) << ".";
    } else {
        text << ZeroBytes(b.red, b.green, b.blue) << ", so the pass takes it for lettering";
        // Background needs all three bytes above 0, so yellow left by an earlier Draw, such as
        // (161, 161, 0), is taken for lettering and turns cyan.
        if (b.blue == 0 && b.red > 0 && b.green > 0)
            text << " (it is the previous Draw's yellow, and yellow has no blue)";
        text << ". The ramp gives a level of " << Rounded(level)
             << "; green and blue take 0.8 of it, red none: cyan " << BytesText(composed_->bytes) << ".";
    }
    return text.str() + "\n\n";
}

std::string PixelExplainer::PlainShadow() const
{
    // Goes through the same cases in the same order as ShadowText, leaving out the world point and
    // the matrix entries. A new case belongs in both.
    if (!beforeShadow_ || !matrix_)
        return "Shadow: the Draw ended before the shadow pass.\n\n";
    const Bytes& b = *beforeShadow_;
    std::ostringstream text;
    text << "Shadow: ";
    // beforeShadow_ is set here, so the pass did reach the row; shadowRowDone_ tells whether it
    // also finished it.
    if (!shadowed_) {
        if (shadowRowDone_)
            text << "its blue byte is " << int(b.blue) << ", not 0, so the shadow pass leaves it as it is.";
        else
            text << "the Draw ended before the pixel's turn.";
        return text.str() + "\n\n";
    }
    const TPixelPos Q = shadowed_->lookedAt;
    text << "its blue byte is 0, so the shadow pass takes it for background. The matrix carries it to the "
            "pixel "
         << Position(Q);
    if (!shadowed_->inside) {
        text << ", outside the columns 1 to " << imageWidth_ - 1
             << " that the pass looks in: it is left as it is.";
        return text.str() + "\n\n";
    }
    // Read only after the inside test, since source holds no picture colour for a point outside
    // the columns.
    const Bytes& q = shadowed_->source;
    text << ", which is " << BytesText(q);
    if (!shadowed_->letter) {
        text << "; its red byte is " << int(q.red)
             << ", not 0, so that is no lettering: this pixel is left as it is.";
        return text.str() + "\n\n";
    }
    text << "; its red byte is 0, so that is lettering: this pixel lies in the letter's shadow";
    if (shadowed_->darkened)
        text << ", and each byte is darkened to seven tenths: " << BytesText(*shadowed_->darkened);
    text << ".";
    return text.str() + "\n\n";
}

std::string PixelExplainer::PlainText() const
{
    std::ostringstream text;
    text << "Pixel " << Position(pixel_) << " in the last Draw.\n\n"
         << PlainBefore() << PlainComposition() << PlainShadow() << "It ends as "
         << BytesText(ImageAt(pixel_)) << ".\n";
    return text.str();
}

std::optional<TPixelPos> PixelExplainer::PixelLookedAt() const
{
    // Empty when the pixel had no look-up. Otherwise the point is given even if it lies outside
    // the columns or is no lettering, so a caller cannot take it for a pixel of the picture.
    if (!shadowed_)
        return std::nullopt;
    return shadowed_->lookedAt;
}
