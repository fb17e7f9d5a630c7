#pragma once

#include <cfloat>
#include <cstdint>
#include <limits>

#include "RunTimeError.h"

// Real arithmetic of the program: expressions are evaluated in the x87
// extended format (64-bit significand, round to nearest, ties to even) and
// rounded to double only where a result is stored into a double. Where
// `long double` is that format (x86), it is the hardware's; elsewhere, or
// when the build asks for it, the same arithmetic is done in software.
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64                                        \
    && !defined(SHADED_LETTERING_SOFT_EXTENDED)
#define SHADED_LETTERING_HARDWARE_EXTENDED 1
using Extended = long double;
#else
#include "SoftExtended.h"
using Extended = SoftExtended;
#endif

static_assert(
    std::numeric_limits<Extended>::digits == 64, "the picture is defined in 80-bit extended arithmetic");

// A decimal constant at extended precision: 0.7_ext is the extended value
// nearest to 0.7, as the x87 literal 0.7L is, whatever the compiler's own
// long double. Numerator and power of ten are exact, so their quotient is
// rounded once. Up to 15 digits, with or without a point.
consteval Extended operator""_ext(const char* literal)
{
    double numerator = 0;
    double denominator = 1;
    int digits = 0;
    bool point = false;
    for (const char* c = literal; *c != 0; ++c) {
        if (*c == '.' && !point) {
            point = true;
            continue;
        }
        if (*c < '0' || *c > '9' || ++digits > 15)
            throw "an _ext constant is up to 15 decimal digits with an optional point";
        numerator = numerator * 10 + (*c - '0');
        if (point)
            denominator *= 10;
    }
    return Extended(numerator) / Extended(denominator);
}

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

namespace arithmetic_detail {

#if SHADED_LETTERING_HARDWARE_EXTENDED
inline bool IsInfinite(Extended value)
{
    return __builtin_isinf(value);
}

// The x87 conversion to a 64-bit integer (FISTP), rounding as the control
// word says: to nearest, ties to even, as SetUpFloatingPointUnit leaves it.
// One instruction, whatever the value; exact for |value| < 2^63. A NaN, an
// infinity or a value beyond the range comes out as -2^63 (the "integer
// indefinite"; the invalid-operation exception is masked), far outside 32
// bits.
inline std::int64_t NearestInteger(Extended value)
{
    std::int64_t integer;
    __asm__("fistpll %0" : "=m"(integer) : "t"(value) : "st");
    return integer;
}

// Whether the processor has SSE3's FISTTP, the x87 conversion that
// truncates whatever the control word says. Nearly every x86-64 processor
// has it, but the x86-64 baseline does not promise it, so the processor is
// asked once, at start-up; tests may switch it off to try the other way.
extern bool truncatesAtOnce;

// Truncation: FISTTP where there is one. Elsewhere FISTP converts with the
// control word switched to rounding toward zero for that one conversion,
// and back. Both ways, and the choice between them, are one asm statement:
// the compiler then keeps no second copy of the value on the x87 stack for
// the way not taken, which cost a Draw about 5 % when the choice was a
// branch of its own around FISTTP.
inline std::int64_t TruncatedInteger(Extended value)
{
    std::int64_t integer;
    std::uint16_t control, chopping;
    __asm__("cmpb $0, %[atOnce]\n\t"
            "je 1f\n\t"
            "fisttpll %[integer]\n\t"
            "jmp 2f\n"
            "1:\n\t"
            "fnstcw %[control]\n\t"
            "fnstcw %[chopping]\n\t"
            "orw $0xC00, %[chopping]\n\t" // rounding control 11: toward zero
            "fldcw %[chopping]\n\t"
            "fistpll %[integer]\n\t"
            "fldcw %[control]\n"
            "2:"
            : [integer] "=m"(integer), [control] "=m"(control), [chopping] "=m"(chopping)
            : "t"(value), [atOnce] "m"(truncatesAtOnce)
            : "st", "cc");
    return integer;
}

// Whatever has no integer within 32 bits, a NaN and an infinity included,
// converts to an integer outside them: one test on the integer finds them
// all.
inline std::int32_t ToInt32(Extended value, bool nearest)
{
    const std::int64_t integer = nearest ? NearestInteger(value) : TruncatedInteger(value);
    if (integer < INT32_MIN || integer > INT32_MAX) [[unlikely]]
        RaiseInvalidOperation();
    return static_cast<std::int32_t>(integer);
}
#else
inline bool IsInfinite(Extended value)
{
    return value.IsInfinite();
}

// In software the integral value comes out as an integer directly.
inline std::int32_t ToInt32(Extended value, bool nearest)
{
    std::int64_t integer = 0;
    if (!value.ToInteger(nearest, integer) || integer < INT32_MIN || integer > INT32_MAX)
        RaiseInvalidOperation();
    return static_cast<std::int32_t>(integer);
}
#endif

} // namespace arithmetic_detail

// Stores an extended value into a double, raising an overflow when the
// rounded value no longer fits. The test looks at the stored double: only
// an infinity that did not come from an infinite value is an overflow. It
// is a floating-point comparison, where the double already is: taking its
// bits into an integer register first cost a Draw 3 % more.
inline double StoreDouble(Extended value)
{
    const double stored = static_cast<double>(value);
    if (__builtin_expect(__builtin_fabs(stored) == __builtin_inf(), 0)
        && !arithmetic_detail::IsInfinite(value))
        RaiseOverflow();
    return stored;
}

// Round to nearest, ties to even, into a 32-bit signed integer.
inline std::int32_t Round(Extended value)
{
    return arithmetic_detail::ToInt32(value, true);
}

// Truncation toward zero into a 32-bit signed integer.
inline std::int32_t Trunc(Extended value)
{
    return arithmetic_detail::ToInt32(value, false);
}

// A channel byte keeps the low 8 bits of a truncated level.
inline std::uint8_t TruncByte(Extended value)
{
    return static_cast<std::uint8_t>(Trunc(value));
}
