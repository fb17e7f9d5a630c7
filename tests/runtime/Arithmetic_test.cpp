#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "runtime/Arithmetic.h"
#include "runtime/RandomGenerator.h"
#include "support/RunTimeErrors.h"

namespace {

struct ConversionCase {
    const char* name;
    Extended value;
    std::int32_t expected; // ignored when the conversion must fail
    bool fails;
};

} // namespace

TEST(Arithmetic, RoundTiesToEvenWithin32Bits)
{
    const ConversionCase cases[] = {
        {"-2^31 - 0.6", -2147483648.6_ext, 0, true},
        {"-2^31 - 0.5 (tie to even -2^31)", -2147483648.5_ext, INT32_MIN, false},
        {"-2.5", -2.5_ext, -2, false},
        {"-1.5", -1.5_ext, -2, false},
        {"-0.5", -0.5_ext, 0, false},
        {"0", 0.0_ext, 0, false},
        {"0.5", 0.5_ext, 0, false},
        {"0.5 + 1 ulp", 0.5_ext + 0x1p-64, 1, false},
        {"1.5", 1.5_ext, 2, false},
        {"2.5", 2.5_ext, 2, false},
        {"493.5", 493.5_ext, 494, false},
        {"2^31 - 1.5 (tie to even 2^31 - 2)", 2147483646.5_ext, 2147483646, false},
        {"2^31 - 0.6", 2147483647.4_ext, INT32_MAX, false},
        {"2^31 - 0.5 (tie to even 2^31)", 2147483647.5_ext, 0, true},
        {"2^62", Extended(0x1p62), 0, true},
        {"infinity", std::numeric_limits<Extended>::infinity(), 0, true},
        {"NaN", std::numeric_limits<Extended>::quiet_NaN(), 0, true},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fails)
            EXPECT_EQ(ErrorOf([&] { Round(c.value); }), kInvalid);
        else
            EXPECT_EQ(Round(c.value), c.expected);
    }
}

TEST(Arithmetic, TruncTowardZeroWithin32Bits)
{
    const ConversionCase cases[] = {
        {"-2^31 - 1", -2147483649.0_ext, 0, true},
        {"-2^31 - 0.99", -2147483648.99_ext, INT32_MIN, false},
        {"-1.25", -1.25_ext, -1, false},
        {"-1 ulp below 0", -Extended(0x1p-70), 0, false},
        {"1 ulp below 45", 45.0_ext - 0x1p-58, 44, false},
        {"45", 45.0_ext, 45, false},
        {"2^31 - 0.01", 2147483647.99_ext, INT32_MAX, false},
        {"2^31", 2147483648.0_ext, 0, true},
        {"NaN", std::numeric_limits<Extended>::quiet_NaN(), 0, true},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fails)
            EXPECT_EQ(ErrorOf([&] { Trunc(c.value); }), kInvalid);
        else
            EXPECT_EQ(Trunc(c.value), c.expected);
    }
}

TEST(Arithmetic, TruncByteKeepsTheLow8Bits)
{
    EXPECT_EQ(TruncByte(255.9_ext), 255);
    EXPECT_EQ(TruncByte(256.0_ext), 0);
    EXPECT_EQ(TruncByte(300.5_ext), 44);
    EXPECT_EQ(TruncByte(-0.9_ext), 0);
    EXPECT_EQ(TruncByte(-1.25_ext), 255);
}

TEST(Arithmetic, DivideRaisesOnZeroDivisor)
{
    EXPECT_EQ(ErrorOf([] { Divide(1, 0); }), kDivision);
    EXPECT_EQ(ErrorOf([] { Divide(-658, 0); }), kDivision);
    EXPECT_EQ(ErrorOf([] { Divide(0, 0); }), kInvalid);
    EXPECT_EQ(ErrorOf([] { Divide(-0.0, 0); }), kInvalid);
    EXPECT_EQ(Divide(658, 6), Extended(658) / 6);
}

TEST(Arithmetic, StoreDoubleRaisesOverflowOnlyWhenTheValueNoLongerFits)
{
    EXPECT_EQ(StoreDouble(Extended(DBL_MAX)), DBL_MAX);
    EXPECT_EQ(ErrorOf([] { StoreDouble(Extended(DBL_MAX) * 2); }), kOverflow);
    EXPECT_EQ(ErrorOf([] { StoreDouble(-Extended(DBL_MAX) * 2); }), kOverflow);
    // Halfway between the largest double and 2^1024 rounds up, just below it
    // rounds down.
    EXPECT_EQ(ErrorOf([] { StoreDouble(Extended(0x1p1023) * 2 - 0x1p970); }), kOverflow);
    EXPECT_EQ(StoreDouble(Extended(0x1p1023) * 2 - 0x1p970 - 0x1p960), DBL_MAX);
    // Infinities and NaNs pass through; only finite values overflow.
    EXPECT_EQ(
        StoreDouble(std::numeric_limits<Extended>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(StoreDouble(std::numeric_limits<Extended>::quiet_NaN())));
    // Underflow and inexact results are not errors.
    EXPECT_EQ(StoreDouble(Extended(0x1p-1000) * 0x1p-100), 0.0);
    EXPECT_EQ(StoreDouble(Extended(1) / 3), 1.0 / 3);
}

TEST(Arithmetic, ExtendedStoresRoundToNearestEvenDouble)
{
    // 1 + 2^-53 lies halfway between two doubles: it rounds to the even one.
    EXPECT_EQ(StoreDouble(Extended(1) + 0x1p-53), 1.0);
    EXPECT_EQ(StoreDouble(Extended(1) + 0x1p-53 + 0x1p-63), 1.0 + 0x1p-52);
}

TEST(RandomGenerator, FollowsTheLinearCongruenceFromZero)
{
    TRandomGenerator generator;
    ASSERT_EQ(generator.State, 0u);
    EXPECT_EQ(generator.Next(), Extended(0x1p-32)); // state 1
    EXPECT_EQ(generator.State, 1u);
    EXPECT_EQ(generator.Next(), Extended(134775814.0) * 0x1p-32);
    EXPECT_EQ(generator.State, 134775814u);

    generator.State = 0xFFFFFFFFu; // wraps modulo 2^32
    const Extended value = generator.Next();
    EXPECT_EQ(generator.State, std::uint32_t(0xFFFFFFFFu * 134775813u + 1u));
    EXPECT_EQ(value, Extended(generator.State) * 0x1p-32);
    EXPECT_LT(value, 1);
}

TEST(Arithmetic, SevenTenthsIsHeldAtExtendedPrecision)
{
    // With 0.7 at extended precision every byte c darkens to exactly
    // (7 c) div 10; a double-precision 0.7 gives one less for 90, 170, 180.
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(TruncByte(0.7_ext * c), 7 * c / 10);
    }
    EXPECT_EQ(StoreDouble(0.7_ext), 0.7);
    EXPECT_EQ(StoreDouble(0.8_ext), 0.8);
    EXPECT_LT(Extended(0.7), 0.7_ext); // both lie below 0.7, the double further
}
