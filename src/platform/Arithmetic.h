#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "RunTimeError.h"

// Real arithmetic of the program: expressions are evaluated in the x87
// extended format (64-bit significand, round to nearest, ties to even) and
// rounded to double only where a result is stored into a double. On x86-64
// `long double` is that format.
using Extended = long double;

static_assert(
    std::numeric_limits<Extended>::digits == 64, "the picture is defined in 80-bit extended arithmetic");

// Puts the floating-point unit into the state the arithmetic assumes:
// 64-bit significand and rounding to nearest.
void SetUpFloatingPointUnit();

// Division that raises the run-time errors instead of producing an
// infinity or a NaN: 0 / 0 is an invalid operation, x / 0 a division by zero.
inline Extended Divide(Extended dividend, Extended divisor)
{
    if (divisor == 0) {
        if (dividend == 0 || dividend != dividend)
            RaiseInvalidOperation();
        RaiseDivisionByZero();
    }
    return dividend / divisor;
}

// Stores an extended value into a double, raising an overflow when the
// rounded value no longer fits. The test looks at the stored bits: only an
// infinity that did not come from an infinite value is an overflow.
inline double StoreDouble(Extended value)
{
    const double stored = static_cast<double>(value);
    if (__builtin_expect((std::bit_cast<std::uint64_t>(stored) << 1) == 0xFFE0000000000000u, 0)
        && !__builtin_isinf(value))
        RaiseOverflow();
    return stored;
}

namespace arithmetic_detail {

// Rounds to an integral value, ties to even. Adding 2^63 leaves no fraction
// bits in the 64-bit significand, so the addition itself performs the
// rounding; valid for |value| < 2^62.
inline Extended RoundIntegral(Extended value)
{
    constexpr Extended kNoFractionBits = 0x1p63L;
    return value >= 0 ? (value + kNoFractionBits) - kNoFractionBits
                      : (value - kNoFractionBits) + kNoFractionBits;
}

inline bool WithinRoundingRange(Extended value)
{
    return value > -0x1p62L && value < 0x1p62L; // false for NaN as well
}

// An integral extended value that fits 32 bits converts exactly through
// double, which avoids changing the x87 control word for the conversion.
inline std::int32_t ToInt32(Extended integral)
{
    if (integral < -0x1p31L || integral > 0x1p31L - 1)
        RaiseInvalidOperation();
    return static_cast<std::int32_t>(static_cast<double>(integral));
}

} // namespace arithmetic_detail

// Round to nearest, ties to even, into a 32-bit signed integer.
inline std::int32_t Round(Extended value)
{
    using namespace arithmetic_detail;
    if (!WithinRoundingRange(value))
        RaiseInvalidOperation();
    return ToInt32(RoundIntegral(value));
}

// Truncation toward zero into a 32-bit signed integer.
inline std::int32_t Trunc(Extended value)
{
    using namespace arithmetic_detail;
    if (!WithinRoundingRange(value))
        RaiseInvalidOperation();
    Extended integral = RoundIntegral(value);
    if (value >= 0 && integral > value)
        integral -= 1;
    else if (value < 0 && integral < value)
        integral += 1;
    return ToInt32(integral);
}

// A channel byte keeps the low 8 bits of a truncated level.
inline std::uint8_t TruncByte(Extended value)
{
    return static_cast<std::uint8_t>(Trunc(value));
}
