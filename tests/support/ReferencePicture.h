#pragma once

// The two passes of a Draw written as plain loops over an RGB array, from
// the formulas alone: no window, no canvas, no row access. Tests compare the
// real Draw with it; the benchmark uses it as the yardstick.

#include <cstdint>
#include <vector>

#include "runtime/RandomGenerator.h"

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // red, green, blue per pixel, rows top-down

    std::uint8_t* At(int x, int y) { return &rgb[3 * (std::size_t(y) * width + x)]; }
};

// Ramp with noise on the background, plain cyan ramp on the lettering.
void ReferenceComposition(RgbImage& image, int clientWidth, int clientHeight, TRandomGenerator& random);

// The picture's world window on an image W x H: x from -2 to 4, y up to
// 4.5, square pixels; the mapping's scales and shifts as the Draw stores
// them.
struct PictureMapping {
    double scaleX, scaleY, shiftX, shiftY;
};
PictureMapping PictureWorldWindow(int W, int H);

// Darkens each background pixel whose shadow source is a letter pixel. The
// shadow matrix is the identity with its middle row (shear, squash, 0); it
// arrives at run time, as the program builds it, so that the compiler cannot
// fold it into the loop. The picture's matrix is (-0.5, 0.85).
void ReferenceShadow(RgbImage& image, double shear, double squash);
