#pragma once

// The fastest floor: the same bytes as a Draw's two passes, made in double
// arithmetic wherever that is exact enough to decide them, as plain loops
// over an RGB array. Each byte is a truncation and each looked-up column a
// rounding of a value that double arithmetic gets to within about 1e-12;
// only a value within 2^-24 of the integer or half-integer where its
// result changes is worked out again in the program's extended arithmetic.
// The benchmark checks its pictures against the Draw's, byte for byte,
// over several Draws and client sizes.

#include "runtime/RandomGenerator.h"
#include "support/ReferencePicture.h"

void FastComposition(RgbImage& image, int clientWidth, int clientHeight, TRandomGenerator& random);
void FastShadow(RgbImage& image, double shear, double squash);
