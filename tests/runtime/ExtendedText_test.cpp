// Extended values are printed so that a reader can check them: enough
// decimal digits to tell them apart, and the exact bits.

#include <gtest/gtest.h>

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
