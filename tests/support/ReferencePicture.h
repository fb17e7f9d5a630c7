#pragma once

// The two passes of a Draw written as plain loops over an RGB array, from
// the formulas alone: no window, no canvas, no row access. Tests compare the
// real Draw, and what the program tells about a pixel, with it; the
// benchmark uses it as the yardstick.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/RandomGenerator.h"

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // red, green, blue per pixel, rows top-down

    std::uint8_t* At(int x, int y) { return &rgb[3 * (std::size_t(y) * width + x)]; }
};

using RgbBytes = std::array<std::uint8_t, 3>;

// What the composition worked out for one pixel.
struct ReferenceComposed {
    int x = 0, y = 0;
    RgbBytes found{};
    bool background = false; // all three bytes non-zero
    double ramp = 0; // the ramp's level
    // For background: the generator's state after its number, and the
    // level with the noise, before clamping.
    std::uint32_t randomState = 0;
    double noisy = 0;
    double level = 0; // the level the bytes come from
    RgbBytes composed{};
};

// Ramp with noise on the background, plain cyan ramp on the lettering;
// `each`, where given, learns every pixel's steps.
void ReferenceComposition(RgbImage& image, int clientWidth, int clientHeight, TRandomGenerator& random);
void ReferenceComposition(RgbImage& image, int clientWidth, int clientHeight, TRandomGenerator& random,
    const std::function<void(const ReferenceComposed&)>& each);

// The picture's world window on an image W x H: x from -2 to 4, y up to
// 4.5, square pixels; the mapping's scales and shifts as the Draw stores
// them.
struct PictureMapping {
    double scaleX, scaleY, shiftX, shiftY;
};
PictureMapping PictureWorldWindow(int W, int H);

// What the shadow pass worked out for one pixel.
struct ReferenceShadowed {
    int x = 0, y = 0;
    RgbBytes found{};
    bool background = false; // blue 0; the rest only for background
    double point[3] = {};
    double source[3] = {};
    int qx = 0, qy = 0;
    bool inside = false; // 0 < qx < W; the rest only inside
    RgbBytes lookedAt{};
    bool letter = false; // red 0 there
    RgbBytes darkened{};
};

// Darkens each background pixel whose shadow source is a letter pixel. The
// shadow matrix is the identity with its middle row (shear, squash, 0); it
// arrives at run time, as the program builds it, so that the compiler cannot
// fold it into the loop. The picture's matrix is (-0.5, 0.85). `each`,
// where given, learns every pixel's steps.
void ReferenceShadow(RgbImage& image, double shear, double squash);
void ReferenceShadow(
    RgbImage& image, double shear, double squash, const std::function<void(const ReferenceShadowed&)>& each);
