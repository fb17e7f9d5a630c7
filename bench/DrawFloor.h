#pragma once

// The floor of a Draw's two passes: the program's arithmetic, to the bit,
// with every value that depends only on a row or only on a column worked
// out once, the product with the shadow matrix cut to the one addition its
// shape leaves, and a darkened channel looked up among its 256 values, as
// plain loops over an RGB array. No program that makes the same picture the
// same way does less: a clamped level, for one, is truncated as the double
// it is.

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/RandomGenerator.h"
#include "support/ReferencePicture.h"

void FloorComposition(RgbImage& image, int clientWidth, int clientHeight, TRandomGenerator& random);
void FloorShadow(RgbImage& image, double shear, double squash);

// What both floors' shadow passes work out ahead: a channel darkened to
// seven tenths, for each of its 256 bytes, and the world x of each column
// under the picture's mapping, both in the program's arithmetic.
std::array<std::uint8_t, 256> DarkenedBytes();
std::vector<double> ColumnWorldX(int width, const PictureMapping& mapping);
