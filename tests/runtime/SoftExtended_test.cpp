// The software extended type against the x87 hardware, operation by
// operation, over generated operands that aim at the hard cases: random
// encodings over the whole exponent range, random doubles, values near the
// picture's, 32-bit extremes, ties and near-ties, exponent gaps around the
// significand's width, and stores near the double's overflow threshold and
// among its subnormals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <type_traits>

#include "runtime/SoftExtended.h"

static_assert(LDBL_MANT_DIG == 64, "the reference is the x87 long double");

namespace {

// A literal or value of the compiler's long double must never slip into the
// software arithmetic: on most CPUs it is another format.
template <class A, class B>
concept Multipliable = requires(A a, B b)
{
    a* b;
};
template <class A, class B>
concept Addable = requires(A a, B b)
{
    a + b;
};
template <class A, class B>
concept Comparable = requires(A a, B b)
{
    a < b;
};
static_assert(!std::is_convertible_v<long double, SoftExtended>);
static_assert(!std::is_constructible_v<SoftExtended, long double>);
static_assert(!std::is_convertible_v<SoftExtended, long double>);
static_assert(!std::is_convertible_v<SoftExtended, double>); // only by an explicit store
static_assert(!Multipliable<SoftExtended, long double> && !Multipliable<long double, SoftExtended>);
static_assert(!Addable<SoftExtended, long double> && !Addable<long double, SoftExtended>);
static_assert(!Comparable<SoftExtended, long double>);
static_assert(Multipliable<SoftExtended, double> && Addable<int, SoftExtended>);

constexpr int kCount = 1'000'000;
constexpr int kBias = 16383;

SoftExtended Soft(long double value)
{
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, &value, 8);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&value) + 8, 2);
    return SoftExtended::FromBits(signAndExponent, significand);
}

long double Hard(SoftExtended value)
{
    long double result = 0;
    const std::uint64_t significand = value.Significand();
    const std::uint16_t signAndExponent = value.SignAndExponent();
    std::memcpy(&result, &significand, 8);
    std::memcpy(reinterpret_cast<char*>(&result) + 8, &signAndExponent, 2);
    return result;
}

long double Make(bool negative, int exponent, std::uint64_t significand)
{
    return Hard(SoftExtended::FromBits(std::uint16_t((negative ? 0x8000 : 0) | exponent), significand));
}

// The same value to the bit; any NaN matches any NaN.
testing::AssertionResult Same(SoftExtended soft, long double hard)
{
    if (std::isnan(hard) ? soft.IsNaN()
                         : (Soft(hard).SignAndExponent() == soft.SignAndExponent()
                             && Soft(hard).Significand() == soft.Significand()))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
        << std::hex << "software " << soft.SignAndExponent() << ':' << soft.Significand() << ", hardware "
        << Soft(hard).SignAndExponent() << ':' << Soft(hard).Significand();
}

testing::AssertionResult SameDouble(double soft, double hard)
{
    if (std::isnan(hard) ? std::isnan(soft) : std::memcmp(&soft, &hard, sizeof soft) == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << std::hexfloat << "software " << soft << ", hardware " << hard;
}

class Operands {
public:
    std::uint64_t Bits() { return random_(); }
    int Below(int bound) { return int(random_() % std::uint64_t(bound)); }
    bool Coin() { return (random_() & 1) != 0; }

    // A valid encoding anywhere in the range: normal, subnormal or zero.
    long double AnyEncoding()
    {
        const int exponent = Below(8) == 0 ? 0 : Below(0x7FFF);
        std::uint64_t significand = Bits() >> Below(2) * Below(64);
        significand = exponent == 0 ? significand >> 1 : significand | std::uint64_t(1) << 63;
        return Make(Coin(), exponent, significand);
    }
    // A normal value with 2^exponent <= |value| < 2^(exponent + 1).
    long double Normal(int exponent)
    {
        return Make(Coin(), exponent + kBias, Bits() | std::uint64_t(1) << 63);
    }
    long double AnyDouble()
    {
        double value = 0;
        do {
            const std::uint64_t bits = Bits();
            std::memcpy(&value, &bits, sizeof value);
        } while (std::isnan(value));
        return value;
    }
    // The kind of numbers a Draw works with: pixel positions, levels and
    // scales, their quotients, and the constants.
    long double PictureValue()
    {
        switch (Below(6)) {
        case 0:
            return Below(1400) - 700;
        case 1:
            return (Below(1400) - 700) * 0.5L;
        case 2:
            return std::ldexp(double(Bits() >> 11), -53) * 512 - 256;
        case 3:
            return (long double)(Below(658)) / (Below(1000) + 1);
        case 4:
            return Coin() ? 0.7L : 0.8L;
        default:
            return Int32Extreme();
        }
    }
    long double Int32Extreme()
    {
        static constexpr long double kExtremes[]
            = {INT32_MIN, INT32_MIN + 1.0L, -1, 0, 1, INT32_MAX - 1.0L, INT32_MAX, UINT32_MAX, -0.0L};
        return kExtremes[Below(std::size(kExtremes))];
    }
    long double Any()
    {
        switch (Below(4)) {
        case 0:
            return AnyEncoding();
        case 1:
            return AnyDouble();
        case 2:
            return PictureValue();
        default:
            return Normal(Below(200) - 100);
        }
    }
    // A value with at most `bits` significant bits, so that products of two
    // of them are exact or fall on a tie.
    long double Short(int bits, int exponent)
    {
        const std::uint64_t significand = (Bits() | std::uint64_t(1) << 63) >> (64 - bits) << (64 - bits);
        return Make(Coin(), exponent + kBias, significand);
    }

private:
    std::mt19937_64 random_{20261216};
};

int ExponentOf(long double value)
{
    return (Soft(value).SignAndExponent() & 0x7FFF) - kBias;
}

struct BinaryOperation {
    const char* name;
    std::function<SoftExtended(SoftExtended, SoftExtended)> soft;
    std::function<long double(long double, long double)> hard;
};

void CheckPairs(
    const BinaryOperation& operation, const std::function<std::pair<long double, long double>()>& next)
{
    SCOPED_TRACE(operation.name);
    int failures = 0;
    for (int n = 0; n < kCount && failures < 10; ++n) {
        const auto [a, b] = next();
        const bool same = Same(operation.soft(Soft(a), Soft(b)), operation.hard(a, b));
        if (!same) {
            ++failures;
            ADD_FAILURE() << std::hexfloat << a << ' ' << operation.name << ' ' << b << ": "
                          << Same(operation.soft(Soft(a), Soft(b)), operation.hard(a, b)).message();
        }
    }
}

const BinaryOperation kAdd{"+", std::plus<SoftExtended>(), std::plus<long double>()};
const BinaryOperation kSubtract{"-", std::minus<SoftExtended>(), std::minus<long double>()};
const BinaryOperation kMultiply{"*", std::multiplies<SoftExtended>(), std::multiplies<long double>()};
const BinaryOperation kDivide{"/", std::divides<SoftExtended>(), std::divides<long double>()};

} // namespace

TEST(SoftExtended, ArithmeticMatchesTheHardwareOnMixedOperands)
{
    Operands operands;
    for (const BinaryOperation* operation : {&kAdd, &kSubtract, &kMultiply, &kDivide})
        CheckPairs(*operation, [&] { return std::pair(operands.Any(), operands.Any()); });
}

TEST(SoftExtended, AdditionAndSubtractionRoundTiesToEven)
{
    Operands operands;
    // b is half a unit in the last place of a, exactly or give or take a
    // few units of its own: the sum lies on or next to a tie.
    const auto nearTie = [&] {
        const long double a = operands.Normal(operands.Below(2000) - 1000);
        const std::uint64_t offset = operands.Below(3) == 0 ? 0 : operands.Bits() >> operands.Below(64);
        const long double b
            = Make(operands.Coin(), ExponentOf(a) - 64 + kBias, std::uint64_t(1) << 63 | offset);
        return std::pair(a, b);
    };
    CheckPairs(kAdd, nearTie);
    CheckPairs(kSubtract, nearTie);
    // Exponent gaps around the significand's width, where the smaller
    // operand only survives as round and sticky bits.
    const auto gap = [&] {
        const long double a = operands.Normal(operands.Below(200) - 100);
        const int exponent = ExponentOf(a) - 60 - operands.Below(8);
        return std::pair(a, operands.Coin() ? operands.Normal(exponent) : operands.Short(1, exponent));
    };
    CheckPairs(kAdd, gap);
    CheckPairs(kSubtract, gap);
}

TEST(SoftExtended, MultiplicationRoundsTiesToEvenAndLimits)
{
    Operands operands;
    // Two 33-bit significands make a 65- or 66-bit product: exact ties or
    // a bit either side.
    CheckPairs(kMultiply, [&] {
        const int bits = 30 + operands.Below(6);
        return std::pair(operands.Short(bits, operands.Below(40) - 20),
            operands.Short(66 - bits, operands.Below(40) - 20));
    });
    // Products that overflow, or underflow into the subnormals.
    CheckPairs(kMultiply, [&] {
        const int exponent = operands.Coin() ? 8000 + operands.Below(400) : -8100 - operands.Below(300);
        return std::pair(operands.Normal(exponent), operands.Normal(exponent + operands.Below(100) - 50));
    });
}

TEST(SoftExtended, DivisionRoundsNearTiesAndExactQuotients)
{
    Operands operands;
    // A quotient can't lie exactly on a tie; these lie within a hair of one.
    // a is b times a midpoint M between two 64-bit values, rounded to 64 bits.
    CheckPairs(kDivide, [&] {
        __extension__ using U128 = unsigned __int128;
        const std::uint64_t divisor = operands.Bits() >> (44 + operands.Below(20)) | 1;
        const U128 midpoint = (U128(operands.Bits() | std::uint64_t(1) << 63) << 1) | 1;
        U128 product = midpoint * divisor;
        const int shift = 64 - __builtin_clzll(std::uint64_t(product >> 64)); // bits above the top 64
        const U128 kept = product >> shift;
        const U128 rest = product & ((U128(1) << shift) - 1);
        const U128 half = U128(1) << (shift - 1);
        std::uint64_t significand = std::uint64_t(kept);
        if (rest > half || (rest == half && (significand & 1)))
            ++significand; // a whole product of ones doesn't occur: the divisor is short
        const long double a = Make(false, kBias + 63 + shift, significand);
        return std::pair(operands.Coin() ? a : -a, (long double)divisor);
    });
    // Exact quotients: b times a short c, divided by b.
    CheckPairs(kDivide, [&] {
        const long double b = operands.Short(32, operands.Below(100) - 50);
        return std::pair(b * operands.Short(32, operands.Below(100) - 50), b);
    });
    // Zeros, infinities and the ends of the range.
    CheckPairs(kDivide, [&] {
        static constexpr long double kSpecial[]
            = {0.0L, -0.0L, INFINITY, -INFINITY, LDBL_MAX, LDBL_MIN, LDBL_TRUE_MIN};
        return std::pair(operands.Coin() ? kSpecial[operands.Below(7)] : operands.Any(),
            operands.Coin() ? kSpecial[operands.Below(7)] : operands.Any());
    });
}

TEST(SoftExtended, NegationAndComparisonsMatchTheHardware)
{
    Operands operands;
    for (int n = 0; n < kCount; ++n) {
        long double a = operands.Any();
        long double b = operands.Below(4) == 0 ? a : operands.Any();
        if (operands.Below(16) == 0)
            b = operands.Coin() ? NAN : -a;
        const SoftExtended x = Soft(a);
        const SoftExtended y = Soft(b);
        ASSERT_TRUE(Same(-x, -a)) << std::hexfloat << a;
        ASSERT_EQ(x == y, a == b) << std::hexfloat << a << " == " << b;
        ASSERT_EQ(x != y, a != b) << std::hexfloat << a << " != " << b;
        ASSERT_EQ(x < y, a < b) << std::hexfloat << a << " < " << b;
        ASSERT_EQ(x <= y, a <= b) << std::hexfloat << a << " <= " << b;
        ASSERT_EQ(x > y, a > b) << std::hexfloat << a << " > " << b;
        ASSERT_EQ(x >= y, a >= b) << std::hexfloat << a << " >= " << b;
    }
}

TEST(SoftExtended, ConversionsInAreExact)
{
    Operands operands;
    for (int n = 0; n < kCount; ++n) {
        const auto whole = std::uint32_t(operands.Bits() >> operands.Below(33));
        ASSERT_TRUE(Same(SoftExtended(whole), (long double)whole)) << whole;
        const auto signedWhole = std::int32_t(whole);
        ASSERT_TRUE(Same(SoftExtended(signedWhole), (long double)signedWhole)) << signedWhole;
        const double real = operands.Coin() ? double(operands.AnyDouble()) : double(operands.PictureValue());
        ASSERT_TRUE(Same(SoftExtended(real), (long double)real)) << std::hexfloat << real;
    }
    for (const std::int32_t extreme : {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX})
        EXPECT_TRUE(Same(SoftExtended(extreme), (long double)extreme)) << extreme;
    for (const double special :
        {double(INFINITY), -double(INFINITY), double(NAN), DBL_MAX, DBL_MIN, DBL_TRUE_MIN, -0.0})
        EXPECT_TRUE(Same(SoftExtended(special), (long double)special)) << special;
}

TEST(SoftExtended, StoresToDoubleRoundOnce)
{
    Operands operands;
    // The largest double is 2^1024 - 2^971; from 2^1024 - 2^970 on, the
    // store overflows. Extended units there are 2^960.
    const long double threshold = Make(false, kBias + 1023, ~std::uint64_t(0) << 10 | std::uint64_t(1) << 9);
    const std::function<long double()> sources[] = {
        [&] { return operands.Any(); },
        [&] { return threshold + std::ldexp(1.0L, 960) * (operands.Below(64) - 32); },
        [&] { return operands.Normal(1000 + operands.Below(24)); },
        // Double subnormals, and ties among them.
        [&] { return operands.Normal(-1080 + operands.Below(64)); },
        [&] {
            const int exponent = -1075 + operands.Below(56);
            const int kept = std::max(1, exponent + 1075); // significant bits of the subnormal
            const std::uint64_t tie = std::uint64_t(1) << (63 - kept);
            const std::uint64_t high = (operands.Bits() | std::uint64_t(1) << 63) & ~(2 * tie - 1);
            return Make(operands.Coin(), exponent + kBias,
                high | (operands.Coin() ? tie : tie + (operands.Bits() % 3) - 1));
        },
        // Ties between two normal doubles.
        [&] {
            const std::uint64_t tie = std::uint64_t(1) << 10;
            return Make(operands.Coin(), operands.Below(0x7FFE) + 1,
                ((operands.Bits() | std::uint64_t(1) << 63) & ~(2 * tie - 1)) | tie);
        },
    };
    for (const auto& source : sources) {
        for (int n = 0; n < kCount / 4; ++n) {
            const long double value = source();
            ASSERT_TRUE(SameDouble(double(Soft(value)), double(value))) << std::hexfloat << value;
        }
    }
}

TEST(SoftExtended, IntegralRoundingAndTruncationMatchTheHardware)
{
    Operands operands;
    for (int n = 0; n < kCount; ++n) {
        long double value = 0;
        switch (operands.Below(3)) {
        case 0:
            value = operands.Normal(operands.Below(70) - 4);
            break;
        case 1:
            value = (long double)(std::int64_t(operands.Bits()) >> operands.Below(64))
                + (operands.Coin() ? 0.5L : 0);
            break;
        default:
            value = operands.Any();
        }
        ASSERT_TRUE(Same(Soft(value).RoundToIntegral(), __builtin_rintl(value))) << std::hexfloat << value;
        ASSERT_TRUE(Same(Soft(value).TruncToIntegral(), __builtin_truncl(value))) << std::hexfloat << value;
        std::int64_t rounded = 0;
        std::int64_t truncated = 0;
        const bool inRange = std::fabs(value) < 0x1p62L;
        ASSERT_EQ(Soft(value).ToInteger(true, rounded), inRange) << std::hexfloat << value;
        ASSERT_EQ(Soft(value).ToInteger(false, truncated), inRange) << std::hexfloat << value;
        if (inRange) {
            ASSERT_EQ(rounded, std::int64_t(__builtin_rintl(value))) << std::hexfloat << value;
            ASSERT_EQ(truncated, std::int64_t(__builtin_truncl(value))) << std::hexfloat << value;
        }
    }
}

TEST(SoftExtended, DecimalConstantsAreTheNearestExtendedValues)
{
    EXPECT_TRUE(Same(SoftExtended(7) / 10, 0.7L));
    EXPECT_TRUE(Same(SoftExtended(8) / 10, 0.8L));
    constexpr SoftExtended kSevenTenths = SoftExtended(7) / 10; // usable in constant expressions
    static_assert(
        kSevenTenths.SignAndExponent() == 0x3FFE && kSevenTenths.Significand() == 0xB333333333333333u);
}
