/*
 * Recomputes a Draw's two passes in place on an RGB image, row by row from the top. The
 * composition must run first: it paints background yellow with blue 0 and lettering cyan with red
 * 0, and the shadow pass tells the two apart by those bytes alone. The public functions only
 * choose whether the shared loops report to a callback or to an empty lambda.
 */
#include "ReferencePicture.h"

#include "runtime/Arithmetic.h"

namespace {

RgbBytes BytesOf(const std::uint8_t* pixel)
{
    return {pixel[0], pixel[1], pixel[2]};
}

// `Each` is told every pixel's steps; untraced it is a lambda that does
// nothing, which costs the loop nothing.
template <typename Each>
void Composition(
    RgbImage& image, int clientWidth, int clientHeight, TRandomGenerator& random, const Each& each)
{
    for (int i = 0; i < image.height; ++i) {
        for (int j = 0; j < image.width; ++j) {
            std::uint8_t* pixel = image.At(j, i);
            ReferenceComposed step{j, i, BytesOf(pixel)};
            const Extended horizontal = 0.5_ext - Divide(j * 0.5_ext, clientWidth);
            // The ramp falls from left to right and rises downwards: 155 at the top left, 55 at j
            // = clientWidth, 255 at i = clientHeight with j = 0. An image larger than the client
            // area runs past those limits.
            double level = StoreDouble((Divide(i * 0.5_ext, clientHeight) + horizontal) * 200 + 55);
            step.ramp = level;
            step.background = pixel[0] > 0 && pixel[1] > 0 && pixel[2] > 0;
            if (step.background) {
                // Only background draws a number, so one pixel classed differently shifts the
                // noise of every later one. A draw of 0.5 leaves the level unchanged.
                level = StoreDouble(random.Next() * 26 + level - 13);
                step.randomState = random.State;
                step.noisy = level;
                level = level < 0 ? 0 : level > 255 ? 255 : level;
                // Yellow: channel weights 1, 1, 0.
                pixel[0] = TruncByte(Extended(level) * 1);
                pixel[1] = TruncByte(Extended(level) * 1);
                pixel[2] = TruncByte(Extended(level) * 0);
            } else {
                // Cyan: channel weights 0, 0.8, 0.8.
                pixel[0] = TruncByte(Extended(level) * 0);
                pixel[1] = TruncByte(0.8_ext * level);
                pixel[2] = TruncByte(0.8_ext * level);
            }
            step.level = level;
            step.composed = BytesOf(pixel);
            each(step);
        }
    }
}

template <typename Each> void Shadow(RgbImage& image, double shear, double squash, const Each& each)
{
    const int W = image.width;
    const int H = image.height;
    const auto [scaleX, scaleY, shiftX, shiftY] = PictureWorldWindow(W, H);
    // Shear across by `shear` times the height, scale the height by `squash`.
    const double matrix[3][3] = {{1, 0, 0}, {shear, squash, 0}, {0, 0, 1}};

    for (int i = 0; i < H; ++i) {
        for (int j = 0; j < W; ++j) {
            std::uint8_t* pixel = image.At(j, i);
            ReferenceShadowed step{j, i, BytesOf(pixel)};
            step.background = pixel[2] == 0;
            if (!step.background) {
                // Reported here too, so pixel (x, y) is always call y * width + x, which lets
                // callers index the collected steps.
                each(step);
                continue;
            }
            const double point[3] = {StoreDouble(Divide(j - Extended(shiftX), scaleX)),
                StoreDouble(Divide(shiftY - Extended(i), scaleY)), 1};
            double source[3] = {0, 0, 0};
            // Row vector times matrix, with the sum stored as a double after each term; rounding
            // only once could change the last bits.
            for (int c = 0; c < 3; ++c)
                for (int n = 0; n < 3; ++n)
                    source[c] = StoreDouble(source[c] + Extended(point[n]) * matrix[n][c]);
            const int qx = Round(Extended(scaleX) * source[0] + shiftX);
            const int qy = Round(Extended(shiftY) - Extended(scaleY) * source[1]);
            for (int c = 0; c < 3; ++c) {
                step.point[c] = point[c];
                step.source[c] = source[c];
            }
            step.qx = qx;
            step.qy = qy;
            // Only the column is tested, and column 0 is excluded. The row relies on squash: with
            // 0.85 on 658 x 529, qy stays within 74 to 523.
            step.inside = 0 < qx && qx < W;
            if (step.inside) {
                // Read from the image being changed, so a source earlier in the scan may already
                // be darkened. Pixel (496, 221) looks at (360, 262), which is still to come.
                step.lookedAt = BytesOf(image.At(qx, qy));
                step.letter = step.lookedAt[0] == 0;
            }
            if (step.letter) {
                for (int channel = 0; channel < 3; ++channel)
                    pixel[channel] = TruncByte(0.7_ext * pixel[channel]);
                step.darkened = BytesOf(pixel);
            }
            each(step);
        }
    }
}

} // namespace

void ReferenceComposition(RgbImage& image, int clientWidth, int clientHeight, TRandomGenerator& random)
{
    Composition(image, clientWidth, clientHeight, random, [](const ReferenceComposed&) {});
}

void ReferenceComposition(RgbImage& image, int clientWidth, int clientHeight, TRandomGenerator& random,
    const std::function<void(const ReferenceComposed&)>& each)
{
    Composition(image, clientWidth, clientHeight, random, each);
}

PictureMapping PictureWorldWindow(int W, int H)
{
    // For 658 x 529 yMin is about -0.32, both scales about 109.67, and shiftY 493.5, so world y =
    // 0 falls between rows 493 and 494.
    const double yMin = StoreDouble(Extended(4.5) - Divide(Extended(6) * H, W));
    const double scaleX = StoreDouble(Divide(W, 6));
    const double scaleY = StoreDouble(Divide(H, Extended(4.5) - yMin));
    return {scaleX, scaleY, StoreDouble(Extended(2) * scaleX), StoreDouble(Extended(4.5) * scaleY)};
}

void ReferenceShadow(RgbImage& image, double shear, double squash)
{
    Shadow(image, shear, squash, [](const ReferenceShadowed&) {});
}

void ReferenceShadow(
    RgbImage& image, double shear, double squash, const std::function<void(const ReferenceShadowed&)>& each)
{
    // An empty `each` would throw at the first pixel; the overload without it serves callers that
    // need no steps.
    Shadow(image, shear, squash, each);
}
