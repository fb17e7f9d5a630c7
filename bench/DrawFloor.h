#pragma once

// The floor of a Draw's two passes: the program's arithmetic, to the bit,
// with every value that depends only on a row or only on a column worked
// out once, the product with the shadow matrix cut to the one addition its
// shape leaves, and a darkened channel looked up among its 256 values, as
// plain loops over an RGB array. No program that makes the same picture the
// same way does less: a clamped level, for one, is truncated as the double
// it is.

#include "runtime/RandomGenerator.h"
#include "support/ReferencePicture.h"

void FloorComposition(RgbImage& image, int clientWidth, int clientHeight, TRandomGenerator& random);
void FloorShadow(RgbImage& image, double shear, double squash);
