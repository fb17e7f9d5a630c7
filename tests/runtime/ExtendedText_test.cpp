// Extended values are printed so that a reader can check them: enough
// decimal digits to tell them apart, and the exact bits.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "runtime/ExtendedText.h"

TEST(ExtendedText, DecimalAndExactHexadecimal)
{
    struct Case {
        Extended value;
        const char* text;
    };
    const Case cases[] = {
        {Extended(0), "0 (0x0p+0)"},
        {Extended(200), "200 (0xc.8p+4)"},
        {Extended(-0.5), "-0.5 (-0x8p-4)"},
        {0.7_ext, "0.699999999999999999989 (0xb.333333333333333p-4)"},
        {Extended(1) / Extended(3), "0.333333333333333333342 (0xa.aaaaaaaaaaaaaabp-5)"},
        {Extended(0x1p-1074), "4.94065645841246544177e-324 (0x8p-1077)"},
        {Extended(0x1p80), "1.20892581961462917471e+24 (0x8p+77)"},
        {Extended(1e20), "100000000000000000000 (0xa.d78ebc5ac62p+63)"},
        {Extended(0.0001), "0.000100000000000000004792 (0xd.1b71758e21968p-17)"},
        {-Extended(1) / Extended(0), "-inf (-inf)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExtendedText(c.value), c.text);
    }
}

TEST(ExtendedText, DoublesRoundTrip)
{
    EXPECT_EQ(DoubleText(109.66666666666667), "109.66666666666667");
    EXPECT_EQ(DoubleText(-0.32370820668693007), "-0.32370820668693007");
}

#if SHADED_LETTERING_HARDWARE_EXTENDED
// Where the extended format is the hardware's, the C library prints it as
// well, and the two texts must agree on every value: random significands,
// exponents mostly near one and some anywhere, subnormals among them.
TEST(ExtendedText, DecimalAgreesWithTheCLibrary)
{
    std::mt19937_64 random(20261216);
    for (int i = 0; i < 100'000; ++i) {
        std::uint64_t significand = random() | std::uint64_t(1) << 63;
        int exponent = 16383 + int(random() % 401) - 200;
        if (i % 100 == 0)
            exponent = int(random() % 0x7fff);
        if (exponent == 0)
            significand >>= random() % 64;
        const std::uint16_t signAndExponent = std::uint16_t(exponent | (random() % 2 != 0 ? 0x8000 : 0));
        long double value = 0;
        std::memcpy(&value, &significand, 8);
        std::memcpy(reinterpret_cast<char*>(&value) + 8, &signAndExponent, 2);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.21Lg", value);
        const std::string text = ExtendedText(value);
        ASSERT_EQ(text.substr(0, text.find(" (")), expected) << text;
    }
}
#endif
