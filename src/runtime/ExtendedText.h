#pragma once

#include <string>

#include "Arithmetic.h"

// An extended value as text a reader can check by hand or by program: 21
// significant decimal digits, which tell every extended value apart, and
// in parentheses its exact binary value as a hexadecimal float whose digits
// are the 64-bit significand (0xc.8p+4 is 200).
std::string ExtendedText(Extended value);

// A double with the 17 significant digits that tell every double apart.
std::string DoubleText(double value);
