#include "ExtendedText.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct Bits {
    bool negative = false;
    int exponent = 0; // biased by 16383
    std::uint64_t significand = 0; // the integer bit included
};

Bits BitsOf(Extended value)
{
#if SHADED_LETTERING_HARDWARE_EXTENDED
    // x87 layout: the significand in the low eight bytes, then sign and
    // exponent (x86 is little-endian).
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &value, sizeof bytes);
    std::uint64_t significand = 0;
    std::memcpy(&significand, bytes, 8);
    const unsigned signAndExponent = bytes[8] | unsigned(bytes[9]) << 8;
#else
    const std::uint64_t significand = value.Significand();
    const unsigned signAndExponent = value.SignAndExponent();
#endif
    return {(signAndExponent & 0x8000) != 0, int(signAndExponent & 0x7fff), significand};
}

// The exact value: the significand's hexadecimal digits, trailing zero
// digits dropped, scaled by a power of two.
std::string HexText(const Bits& bits)
{
    const char* sign = bits.negative ? "-" : "";
    if (bits.significand == 0)
        return std::string(sign) + "0x0p+0";
    if (bits.exponent == 0x7fff)
        return std::string(sign) + ((bits.significand << 1) == 0 ? "inf" : "nan");
    std::uint64_t digits = bits.significand;
    // Subnormals (exponent 0) are scaled as exponent 1.
    // 0xL.FFF... is the significand / 2^60.
    int power = (bits.exponent == 0 ? 1 : bits.exponent) - 16383 - 3;
    int fraction = 15;
    while ((digits & 0xf) == 0) {
        digits >>= 4;
        --fraction;
    }
    char text[48];
    // One leading hexadecimal digit, the rest after the point.
    const std::uint64_t lead = digits >> (4 * fraction);
    if (fraction == 0)
        std::snprintf(text, sizeof text, "%s0x%" PRIx64 "p%+d", sign, lead, power);
    else
        std::snprintf(text, sizeof text, "%s0x%" PRIx64 ".%0*" PRIx64 "p%+d", sign, lead, fraction,
            digits & ((std::uint64_t(1) << (4 * fraction)) - 1), power);
    return text;
}

std::string DecimalText([[maybe_unused]] const Bits& bits, [[maybe_unused]] Extended value)
{
    char text[48];
#if SHADED_LETTERING_HARDWARE_EXTENDED
    std::snprintf(text, sizeof text, "%.21Lg", value);
#else
    // The compiler's long double holds every extended value exactly where
    // it has at least 64 significand bits (binary128); otherwise the
    // decimal is of the nearest double, and the hexadecimal is exact.
    const int power = (bits.exponent == 0 ? 1 : bits.exponent) - 16383 - 63;
    const long double magnitude = std::ldexp(static_cast<long double>(bits.significand), power);
    std::snprintf(
        text, sizeof text, LDBL_MANT_DIG >= 64 ? "%.21Lg" : "%.17Lg", bits.negative ? -magnitude : magnitude);
#endif
    return text;
}

} // namespace

std::string ExtendedText(Extended value)
{
    const Bits bits = BitsOf(value);
    return DecimalText(bits, value) + " (" + HexText(bits) + ")";
}

std::string DoubleText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}
