/*
 * Checks the conversions from Extended to 32-bit integers, bytes and doubles, the division, and
 * the random generator, mostly at the edges of their ranges. The two integer conversions walk
 * tables of cases; a case that must fail runs through ErrorOf, whose result is compared with the
 * expected error. Several inputs lie a single last place away from a tie or a whole number, so the
 * expected results hold only while Extended carries 64 significant bits.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "platform/Arithmetic.h"
#include "platform/RandomGenerator.h"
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
    // The range applies to the rounded result, not to the input: -2147483648.5 lies below
    // INT32_MIN but ties to the even -2147483648 and fits, while 2147483647.5 ties up to
    // 2147483648 and fails. 0.5 + 2^-64 is the next Extended above the tie; narrowed to a double
    // first, it would be 0.5 again and give 0.
    const ConversionCase cases[] = {
        {"-2^31 - 0.6", -2147483648.6L, 0, true},
        {"-2^31 - 0.5 (tie to even -2^31)", -2147483648.5L, INT32_MIN, false},
        {"-2.5", -2.5L, -2, false},
        {"-1.5", -1.5L, -2, false},
        {"-0.5", -0.5L, 0, false},
        {"0", 0.0L, 0, false},
        {"0.5", 0.5L, 0, false},
        {"0.5 + 1 ulp", 0.5L + 0x1p-64L, 1, false},
        {"1.5", 1.5L, 2, false},
        {"2.5", 2.5L, 2, false},
        {"493.5", 493.5L, 494, false},
        {"2^31 - 1.5 (tie to even 2^31 - 2)", 2147483646.5L, 2147483646, false},
        {"2^31 - 0.6", 2147483647.4L, INT32_MAX, false},
        {"2^31 - 0.5 (tie to even 2^31)", 2147483647.5L, 0, true},
        {"2^62", 0x1p62L, 0, true},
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
    // The fraction goes before the range is checked, so anything strictly between -2^31 - 1 and
    // 2^31 converts. 45 - 2^-58 is the next Extended below 45; a detour through double would round
    // it up and give 45.
    const ConversionCase cases[] = {
        {"-2^31 - 1", -2147483649.0L, 0, true},
        {"-2^31 - 0.99", -2147483648.99L, INT32_MIN, false},
        {"-1.25", -1.25L, -1, false},
        {"-1 ulp below 0", -0x1p-70L, 0, false},
        {"1 ulp below 45", 45.0L - 0x1p-58L, 44, false},
        {"45", 45.0L, 45, false},
        {"2^31 - 0.01", 2147483647.99L, INT32_MAX, false},
        {"2^31", 2147483648.0L, 0, true},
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
    EXPECT_EQ(TruncByte(255.9L), 255);
    EXPECT_EQ(TruncByte(256.0L), 0);
    // 300 is 256 + 44, so 44 is left.
    EXPECT_EQ(TruncByte(300.5L), 44);
    EXPECT_EQ(TruncByte(-0.9L), 0);
    // Truncation gives -1, whose low 8 bits are all set.
    EXPECT_EQ(TruncByte(-1.25L), 255);
}

TEST(Arithmetic, DivideRaisesOnZeroDivisor)
{
    EXPECT_EQ(ErrorOf([] { Divide(1, 0); }), kDivision);
    EXPECT_EQ(ErrorOf([] { Divide(-658, 0); }), kDivision);
    // Zero over zero has no quotient at all, so it counts as an invalid operation, whichever sign
    // the zero has.
    EXPECT_EQ(ErrorOf([] { Divide(0, 0); }), kInvalid);
    EXPECT_EQ(ErrorOf([] { Divide(-0.0L, 0); }), kInvalid);
    EXPECT_EQ(Divide(658, 6), 658.0L / 6.0L);
}

TEST(Arithmetic, StoreDoubleRaisesOverflowOnlyWhenTheValueNoLongerFits)
{
    EXPECT_EQ(StoreDouble(Extended(DBL_MAX)), DBL_MAX);
    EXPECT_EQ(ErrorOf([] { StoreDouble(Extended(DBL_MAX) * 2); }), kOverflow);
    EXPECT_EQ(ErrorOf([] { StoreDouble(-Extended(DBL_MAX) * 2); }), kOverflow);
    // Halfway between the largest double and 2^1024 rounds up, just below it
    // rounds down.
    EXPECT_EQ(ErrorOf([] { StoreDouble(0x1p1024L - 0x1p970L); }), kOverflow);
    // Extended values of this size are 2^960 apart, so this is the nearest one below the halfway
    // point.
    EXPECT_EQ(StoreDouble(0x1p1024L - 0x1p970L - 0x1p960L), DBL_MAX);
    // Infinities and NaNs pass through; only finite values overflow.
    EXPECT_EQ(
        StoreDouble(std::numeric_limits<Extended>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(StoreDouble(std::numeric_limits<Extended>::quiet_NaN())));
    // Underflow and inexact results are not errors.
    EXPECT_EQ(StoreDouble(0x1p-1100L), 0.0);
    EXPECT_EQ(StoreDouble(1.0L / 3), 1.0 / 3);
}

TEST(Arithmetic, ExtendedStoresRoundToNearestEvenDouble)
{
    // 1 + 2^-53 lies halfway between two doubles: it rounds to the even one.
    EXPECT_EQ(StoreDouble(1.0L + 0x1p-53L), 1.0);
    // 2^-63 is the last place of an Extended just above 1: enough to break the tie upwards.
    EXPECT_EQ(StoreDouble(1.0L + 0x1p-53L + 0x1p-63L), 1.0 + 0x1p-52);
}

TEST(RandomGenerator, FollowsTheLinearCongruenceFromZero)
{
    TRandomGenerator generator;
    ASSERT_EQ(generator.State, 0u);
    // Next advances the state to State * 134775813 + 1 and then scales the new state by 2^-32, so
    // 0 yields 1 and then 134775814.
    EXPECT_EQ(generator.Next(), 0x1p-32L); // state 1
    EXPECT_EQ(generator.State, 1u);
    EXPECT_EQ(generator.Next(), 134775814.0L * 0x1p-32L);
    EXPECT_EQ(generator.State, 134775814u);

    generator.State = 0xFFFFFFFFu; // wraps modulo 2^32
    const Extended value = generator.Next();
    // 0xFFFFFFFF is -1 modulo 2^32, so the new state is 2^32 - 134775812 = 4160191484 and the
    // value about 0.969.
    EXPECT_EQ(generator.State, std::uint32_t(0xFFFFFFFFu * 134775813u + 1u));
    EXPECT_EQ(value, Extended(generator.State) * 0x1p-32L);
    EXPECT_LT(value, 1.0L);
}
