#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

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

#if SHADED_LETTERING_HARDWARE_EXTENDED
namespace {

// The conversions as they were before the x87 conversion instruction took
// them over: rounding by adding and taking away 2^63, which leaves no
// fraction bits in the 64-bit significand, and truncation as that rounding
// stepped back toward zero. The new ones must agree with them bit for bit.
Extended PreviousRoundIntegral(Extended value)
{
    constexpr Extended kNoFractionBits = 0x1p63L;
    return value >= 0 ? (value + kNoFractionBits) - kNoFractionBits
                      : (value - kNoFractionBits) + kNoFractionBits;
}

// What the previous conversion gave: the integer, or nothing for an
// invalid operation.
std::optional<std::int32_t> Previous(Extended value, bool nearest)
{
    if (!(value > -0x1p62 && value < 0x1p62))
        return std::nullopt;
    Extended integral = PreviousRoundIntegral(value);
    if (!nearest && value >= 0 && integral > value)
        integral -= 1;
    else if (!nearest && value < 0 && integral < value)
        integral += 1;
    if (integral < -0x1p31 || integral > 0x1p31 - 1)
        return std::nullopt;
    return static_cast<std::int32_t>(static_cast<double>(integral));
}

// Truncates by FISTTP or not while it lives.
class TTruncation {
public:
    explicit TTruncation(bool atOnce)
        : saved_(arithmetic_detail::truncatesAtOnce)
    {
        arithmetic_detail::truncatesAtOnce = atOnce;
    }
    ~TTruncation() { arithmetic_detail::truncatesAtOnce = saved_; }
    TTruncation(const TTruncation&) = delete;
    TTruncation& operator=(const TTruncation&) = delete;

private:
    bool saved_;
};

std::optional<std::int32_t> Now(Extended value, bool nearest)
{
    try {
        return nearest ? Round(value) : Trunc(value);
    } catch (const ERunTimeError&) {
        return std::nullopt;
    }
}

} // namespace

// The branch-free conversions give what the previous ones gave, for edge
// values (ties, signed zeros, the ends of the 32-bit range, the ends of the
// rounding range, infinities, NaN) and a neighbourhood of each, and for the
// values a Draw converts: levels, their noise, and channels darkened to
// seven tenths and eight tenths. Truncation is tried both ways: by FISTTP
// where the processor has it, and by FISTP with the control word switched
// to truncation.
TEST(Arithmetic, ConversionsAgreeWithThePreviousOnesBitForBit)
{
    std::vector<Extended> values = {0.0_ext, -0.0_ext, 0.5_ext, -0.5_ext, 1.5_ext, -1.5_ext, 2.5_ext,
        -2.5_ext, 0x1p31L, -0x1p31L, 0x1p31L - 1, -0x1p31L - 1, 0x1p31L - 0.5_ext, -0x1p31L - 0.5_ext,
        0x1p31L + 0.5_ext, 0x1p62L, -0x1p62L, 0x1p62L - 1, -0x1p62L + 1, 0x1p63L, -0x1p63L, 0x1p64L,
        std::numeric_limits<Extended>::max(), std::numeric_limits<Extended>::infinity(),
        -std::numeric_limits<Extended>::infinity(), std::numeric_limits<Extended>::quiet_NaN(),
        std::numeric_limits<Extended>::denorm_min(), -std::numeric_limits<Extended>::denorm_min(),
        std::numeric_limits<Extended>::min(), 255.0_ext, 256.0_ext};
    for (const Extended edge : std::vector<Extended>(values)) {
        Extended below = edge;
        Extended above = edge;
        for (int step = 0; step < 4; ++step) {
            below = std::nextafter(below, -std::numeric_limits<Extended>::infinity());
            above = std::nextafter(above, std::numeric_limits<Extended>::infinity());
            values.push_back(below);
            values.push_back(above);
        }
    }
    for (int byte = 0; byte < 256; ++byte) {
        values.push_back(0.7_ext * byte);
        values.push_back(Extended(byte) + 0.5_ext);
    }
    TRandomGenerator random;
    for (int k = 0; k < 200000; ++k) {
        const double level = StoreDouble(random.Next() * 200 + 55);
        const double noisy = StoreDouble(random.Next() * 26 + level - 13);
        values.push_back(Extended(noisy) * 1);
        values.push_back(0.8_ext * level);
        values.push_back(Extended(random.Next() * 4294967296.0_ext) - 2147483648.0_ext);
        values.push_back(Extended(level) * 10000000);
    }
    const bool chosen = arithmetic_detail::truncatesAtOnce;
    for (const bool atOnce : {false, chosen}) {
        const TTruncation way(atOnce);
        for (const Extended value : values) {
            for (const bool nearest : {true, false}) {
                const std::optional<std::int32_t> now = Now(value, nearest);
                const std::optional<std::int32_t> previous = Previous(value, nearest);
                ASSERT_EQ(now, previous) << (nearest ? "Round(" : "Trunc(") << double(value) << ")"
                                         << (atOnce ? " by FISTTP" : " by FISTP, chopping");
            }
        }
    }
    EXPECT_EQ(chosen, __builtin_cpu_supports("sse3") != 0);
}

// Truncating by FISTP switches the control word for that one conversion:
// the roundings after it still go to nearest. (The test above cannot tell,
// since its reference values are x87 sums under the same control word.)
TEST(Arithmetic, TruncationLeavesRoundingToNearest)
{
    for (const bool atOnce : {false, true}) {
        if (atOnce && !__builtin_cpu_supports("sse3"))
            continue;
        const TTruncation way(atOnce);
        EXPECT_EQ(Trunc(-2.7_ext), -2);
        EXPECT_EQ(Round(1.5_ext), 2) << (atOnce ? "by FISTTP" : "by FISTP, chopping");
        EXPECT_EQ(Round(-0.7_ext), -1);
        // Worked out at run time: a quotient the compiler folds is rounded by
        // the compiler, not under the control word.
        volatile int ten = 10;
        EXPECT_EQ(StoreDouble(Extended(1) / ten), 0.1); // 0.1 rounds up to its double
    }
}
#endif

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
