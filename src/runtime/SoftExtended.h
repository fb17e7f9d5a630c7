#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <limits>

// The few steps that need 128 bits (a 64 x 64-bit product, a 128 / 64-bit
// quotient, shifts, leading zeros) take the compiler's unsigned __int128
// where it has one, and 64-bit halves elsewhere (32-bit CPUs, MSVC). Tests
// force the halves on x86-64 too, to prove them against the hardware.
#if defined(__SIZEOF_INT128__) && !defined(SHADED_LETTERING_PORTABLE_WIDE)
#define SHADED_LETTERING_NATIVE_WIDE 1
#else
#include "PortableU128.h"
#endif

// A real in the x87 extended format, computed with integers, for CPUs whose
// long double is another format. It holds what the hardware's format holds:
// a sign, a 15-bit biased exponent and a 64-bit significand whose top bit is
// the integer bit (clear only in zero and subnormals). Every operation is
// exact up to one rounding, to nearest with ties to even, and rounding to
// this format is done in one place, RoundPackNormal (RoundPack normalises
// first); a store to double and a conversion to an integer round in their
// own short steps. Infinities and
// NaNs exist so that overflow and the error rules behave as on the
// hardware; NaN payloads are not kept.
class SoftExtended {
public:
    constexpr SoftExtended() = default;
    // Conversions in are exact.
    constexpr SoftExtended(std::int32_t value);
    constexpr SoftExtended(std::uint32_t value);
    constexpr SoftExtended(double value);
    // The compiler's long double may be a double or a binary128: mixing it
    // in would route a value through another arithmetic, so it is an error.
    SoftExtended(long double) = delete;

    static constexpr SoftExtended FromBits(std::uint16_t signAndExponent, std::uint64_t significand)
    {
        return Make((signAndExponent & kSign) != 0, signAndExponent & kMaxExponent, significand);
    }
    static constexpr SoftExtended Infinity(bool negative = false)
    {
        return Make(negative, kMaxExponent, kIntegerBit);
    }
    static constexpr SoftExtended NaN() { return Make(true, kMaxExponent, kIntegerBit | kIntegerBit >> 1); }

    constexpr std::uint16_t SignAndExponent() const
    {
        return std::uint16_t((negative_ ? kSign : 0) | exponent_);
    }
    constexpr std::uint64_t Significand() const { return significand_; }
    constexpr bool IsNaN() const { return Exponent() == kMaxExponent && (significand_ << 1) != 0; }
    constexpr bool IsInfinite() const { return Exponent() == kMaxExponent && (significand_ << 1) == 0; }

    // Rounded once from the extended value, to nearest with ties to even;
    // too large a value becomes an infinity, as the hardware's store does.
    explicit constexpr operator double() const;

    // The nearest integral value, ties to even; and the integral value
    // toward zero.
    constexpr SoftExtended RoundToIntegral() const { return ToIntegral(true); }
    constexpr SoftExtended TruncToIntegral() const { return ToIntegral(false); }
    // The same as a signed integer, for |value| < 2^62; false for anything
    // else, NaN included.
    constexpr bool ToInteger(bool nearest, std::int64_t& integer) const
    {
        if (Exponent() >= kBias + 62)
            return false;
        const std::uint64_t magnitude = IntegralMagnitude(nearest);
        integer = Negative() ? -std::int64_t(magnitude) : std::int64_t(magnitude);
        return true;
    }

    friend constexpr SoftExtended operator-(SoftExtended a)
    {
        return Make(!a.negative_, a.exponent_, a.significand_);
    }
    // A Draw adds and multiplies a dozen times per pixel, and a call costs
    // about as much as the usual case of the operation itself: addition
    // and multiplication are inlined wherever they are used, down to their
    // usual case (Add, AddUnpacked); what is rare stays out of line.
    [[gnu::always_inline]] friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b)
    {
        return Add(a, b, false);
    }
    [[gnu::always_inline]] friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b)
    {
        return Add(a, b, true);
    }
    friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b);
    friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b);
    constexpr SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
    constexpr SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
    constexpr SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
    constexpr SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

    friend constexpr bool operator==(SoftExtended a, SoftExtended b);
    friend constexpr std::partial_ordering operator<=>(SoftExtended a, SoftExtended b);

private:
#if SHADED_LETTERING_NATIVE_WIDE
    __extension__ using U128 = unsigned __int128;
    static constexpr U128 WideProduct(std::uint64_t a, std::uint64_t b)
    {
        return U128(a) * b;
    }
    static constexpr std::uint64_t Divide(
        std::uint64_t high, std::uint64_t low, std::uint64_t divisor, std::uint64_t& remainder)
    {
        const U128 dividend = U128(high) << 64 | low;
        const auto quotient = std::uint64_t(dividend / divisor);
        remainder = low - quotient * divisor;
        return quotient;
    }
#else
    using U128 = PortableU128;
    static constexpr U128 WideProduct(std::uint64_t a, std::uint64_t b)
    {
        return U128::WideProduct(a, b);
    }
    static constexpr std::uint64_t Divide(
        std::uint64_t high, std::uint64_t low, std::uint64_t divisor, std::uint64_t& remainder)
    {
        return PortableDivide(high, low, divisor, remainder);
    }
#endif
    static constexpr std::uint16_t kSign = 0x8000;
    static constexpr std::int32_t kMaxExponent = 0x7FFF;
    static constexpr std::int32_t kBias = 16383;
    static constexpr std::uint64_t kIntegerBit = std::uint64_t(1) << 63;

    // A finite non-zero value as sign, exponent and a significand with its
    // top bit set: value = significand * 2^(exponent - kBias - 63). A
    // subnormal gets an exponent below 1 instead of leading zeros.
    struct Unpacked {
        bool negative = false;
        std::int32_t exponent = 0;
        std::uint64_t significand = 0;
    };

    // Sign and exponent are kept apart, which saves masking them in every
    // operation; FromBits and SignAndExponent give the hardware's layout.
    static constexpr SoftExtended Make(bool negative, std::int32_t exponent, std::uint64_t significand)
    {
        SoftExtended result;
        result.significand_ = significand;
        result.exponent_ = std::uint16_t(exponent);
        result.negative_ = negative;
        return result;
    }
    constexpr bool Negative() const
    {
        return negative_;
    }
    constexpr std::int32_t Exponent() const
    {
        return exponent_;
    }
    constexpr bool IsZero() const
    {
        return Exponent() == 0 && significand_ == 0;
    }
    constexpr bool IsFinite() const
    {
        return Exponent() != kMaxExponent;
    }
    // Finite, non-zero and not subnormal: the common case, which every
    // operation tries first.
    constexpr bool IsNormal() const
    {
        return std::uint32_t(Exponent() - 1) < std::uint32_t(kMaxExponent - 1);
    }
    static constexpr SoftExtended Zero(bool negative)
    {
        return Make(negative, 0, 0);
    }

    constexpr Unpacked Unpack() const
    {
        const std::int32_t exponent = Exponent();
        if (exponent != 0)
            return {Negative(), exponent, significand_};
        const int shift = std::countl_zero(significand_);
        return {Negative(), 1 - shift, significand_ << shift};
    }

    // The one rounding step. value = wide * 2^(exponent - kBias - 127);
    // bits shifted out on the way here are kept as a 1 in bit 0.
    static constexpr SoftExtended RoundPack(bool negative, std::int32_t exponent, U128 wide);
    static constexpr SoftExtended RoundPackNormal(
        bool negative, std::int32_t exponent, std::uint64_t kept, std::uint64_t rest);
    static constexpr SoftExtended RoundPackSubnormal(bool negative, std::int32_t exponent, U128 wide);
    static constexpr SoftExtended FromMagnitude(bool negative, std::uint64_t magnitude);
    static constexpr SoftExtended FromUnusualDouble(std::uint64_t bits);
    static constexpr U128 ShiftRightJam(U128 wide, std::int32_t count)
    {
        if (count <= 0)
            return wide;
        if (count >= 128)
            return wide != 0;
        return (wide >> count) | U128((wide << (128 - count)) != 0);
    }
    // significand * 2^63, shifted right by `gap` with the bits shifted out
    // jammed into bit 0: the smaller addend lined up with the larger.
    static constexpr U128 Align(std::uint64_t significand, std::int32_t gap)
    {
        if (gap <= 63)
            return U128(significand) << (63 - gap);
        if (gap < 127)
            return (significand >> (gap - 63)) | std::uint64_t((significand << (127 - gap)) != 0);
        return 1;
    }
    static constexpr int CountLeadingZeros(U128 wide)
    {
        const auto high = std::uint64_t(wide >> 64);
        return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(std::uint64_t(wide));
    }
    // Above one half, or exactly one half with an odd `kept` (ties to even),
    // in one comparison.
    static constexpr bool RoundsUp(std::uint64_t kept, std::uint64_t rest)
    {
        return rest > kIntegerBit - (kept & 1);
    }

    static constexpr SoftExtended Add(SoftExtended a, SoftExtended b, bool subtract);
    static constexpr SoftExtended AddSpecial(SoftExtended a, SoftExtended b);
    static constexpr SoftExtended AddUnpacked(Unpacked x, Unpacked y);
    static constexpr SoftExtended MultiplySpecial(SoftExtended a, SoftExtended b);
    static constexpr SoftExtended MultiplyUnpacked(bool negative, Unpacked x, Unpacked y);
    static constexpr SoftExtended DivideSpecial(SoftExtended a, SoftExtended b);
    static constexpr SoftExtended DivideUnpacked(bool negative, Unpacked x, Unpacked y);
    static constexpr std::uint64_t DivideWide(
        std::uint64_t high, std::uint64_t divisor, std::uint64_t& remainder);
    static std::uint64_t DivideWideByReciprocal(
        std::uint64_t high, std::uint64_t divisor, std::uint64_t& remainder);
    constexpr Unpacked Raw() const
    {
        return {Negative(), Exponent(), significand_};
    }
    constexpr SoftExtended ToIntegral(bool nearest) const;
    constexpr std::uint64_t IntegralMagnitude(bool nearest) const;

    std::uint64_t significand_ = 0;
    std::uint16_t exponent_ = 0; // biased
    bool negative_ = false;
};

constexpr SoftExtended SoftExtended::RoundPack(bool negative, std::int32_t exponent, U128 wide)
{
    // The top word is non-zero after nearly every operation; its leading
    // zeros are then counted and shifted out without a branch.
    if ((wide >> 64) == 0) [[unlikely]] {
        if (wide == 0)
            return Zero(negative);
        wide <<= 64;
        exponent -= 64;
    }
    const int shift = std::countl_zero(std::uint64_t(wide >> 64));
    wide <<= shift;
    return RoundPackNormal(negative, exponent - shift, std::uint64_t(wide >> 64), std::uint64_t(wide));
}

// The same for a significand whose top bit is set: `kept` holds the 64 bits
// that stay, `rest` those below, with the bits shifted out on the way here
// kept as a 1 in bit 0. Multiplication and division come here directly.
constexpr SoftExtended SoftExtended::RoundPackNormal(
    bool negative, std::int32_t exponent, std::uint64_t kept, std::uint64_t rest)
{
    if (exponent <= 0) [[unlikely]]
        return RoundPackSubnormal(negative, exponent, U128(kept) << 64 | rest);
    kept += RoundsUp(kept, rest);
    if (kept == 0) [[unlikely]] { // rounded up to the next power of two
        kept = kIntegerBit;
        ++exponent;
    }
    if (exponent >= kMaxExponent) [[unlikely]]
        return Infinity(negative);
    return Make(negative, exponent, kept);
}

// The significand moves down to the smallest exponent, and may round up
// into the smallest normal value.
constexpr SoftExtended SoftExtended::RoundPackSubnormal(bool negative, std::int32_t exponent, U128 wide)
{
    wide = ShiftRightJam(wide, 1 - exponent);
    std::uint64_t kept = std::uint64_t(wide >> 64);
    if (RoundsUp(kept, std::uint64_t(wide)))
        ++kept;
    return Make(negative, std::int32_t(kept >> 63), kept);
}

constexpr SoftExtended SoftExtended::FromMagnitude(bool negative, std::uint64_t magnitude)
{
    if (magnitude == 0)
        return Zero(negative);
    const int shift = std::countl_zero(magnitude);
    return Make(negative, kBias + 63 - shift, magnitude << shift);
}

constexpr SoftExtended::SoftExtended(std::int32_t value)
    : SoftExtended(FromMagnitude(value < 0, value < 0 ? 0 - std::uint64_t(std::int64_t(value)) : value))
{
}

constexpr SoftExtended::SoftExtended(std::uint32_t value)
    : SoftExtended(FromMagnitude(false, value))
{
}

constexpr SoftExtended::SoftExtended(double value)
{
    // A Draw converts a dozen doubles per pixel, nearly all of them normal
    // or zero: those two take the short way.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto exponent = std::int32_t(bits >> 52 & 0x7FF);
    significand_ = bits << 11 | kIntegerBit;
    exponent_ = std::uint16_t(exponent - 1023 + kBias);
    negative_ = (bits >> 63) != 0;
    if (std::uint32_t(exponent - 1) >= 0x7FE) [[unlikely]]
        *this = FromUnusualDouble(bits);
}

// Zeros, subnormals, infinities and NaNs, out of the way of the usual ones.
constexpr SoftExtended SoftExtended::FromUnusualDouble(std::uint64_t bits)
{
    const bool negative = (bits >> 63) != 0;
    if ((bits << 1) == 0)
        return Zero(negative);
    if ((bits >> 52 & 0x7FF) == 0x7FF)
        return (bits << 12) != 0 ? NaN() : Infinity(negative);
    // subnormal: fraction * 2^-1074
    return RoundPack(negative, kBias - 1074 + 127, bits & ((std::uint64_t(1) << 52) - 1));
}

constexpr SoftExtended::operator double() const
{
    const std::uint64_t sign = std::uint64_t(Negative()) << 63;
    std::int32_t exponent = Exponent() - kBias + 1023;
    if (IsNormal() && std::uint32_t(exponent - 1) < 0x7FE) [[likely]] {
        // 53 of the 64 significand bits stay, the integer bit landing on
        // the exponent's lowest bit (hence exponent - 1). A round up that
        // carries out of the significand goes on into the exponent, up to
        // the infinity's bits, as the double's layout has it.
        const std::uint64_t kept = significand_ >> 11;
        return std::bit_cast<double>(
            sign | ((std::uint64_t(exponent - 1) << 52) + kept + RoundsUp(kept, significand_ << 53)));
    }
    if (IsZero())
        return std::bit_cast<double>(sign);
    if (IsNaN())
        return std::numeric_limits<double>::quiet_NaN();
    if (!IsFinite() || exponent >= 0x7FF)
        return std::bit_cast<double>(sign | std::uint64_t(0x7FF) << 52);
    // Below the smallest normal double: a subnormal double keeps fewer
    // bits, and may round up to the smallest normal one, whose bits follow
    // on.
    const Unpacked value = Unpack();
    exponent = value.exponent - kBias + 1023;
    const U128 wide = ShiftRightJam(U128(value.significand) << 64, 12 - exponent);
    const auto kept = std::uint64_t(wide >> 64);
    return std::bit_cast<double>(sign | (kept + RoundsUp(kept, std::uint64_t(wide))));
}

[[gnu::always_inline]] constexpr SoftExtended SoftExtended::Add(SoftExtended a, SoftExtended b, bool subtract)
{
    if (subtract)
        b = -b;
    if (a.IsNormal() && b.IsNormal()) [[likely]]
        return AddUnpacked(a.Raw(), b.Raw());
    // Adding a zero is common enough (a matrix with zeros) to be handled here.
    if (b.IsZero())
        return a.IsZero() ? Zero(a.Negative() && b.Negative()) : a;
    if (a.IsZero())
        return b;
    return AddSpecial(a, b);
}

constexpr SoftExtended SoftExtended::AddSpecial(SoftExtended a, SoftExtended b)
{
    if (a.IsNaN() || b.IsNaN())
        return NaN();
    if (!a.IsFinite())
        return !b.IsFinite() && a.Negative() != b.Negative() ? NaN() : a;
    if (!b.IsFinite())
        return b;
    return AddUnpacked(a.Unpack(), b.Unpack());
}

[[gnu::always_inline]] constexpr SoftExtended SoftExtended::AddUnpacked(Unpacked x, Unpacked y)
{
    const bool swap = x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand);
    const Unpacked first = swap ? y : x;
    y = swap ? x : y;
    x = first;
    // Nearly every sum of a Draw has its smaller operand fewer than 64
    // places below the larger one. Lined up, it then splits into the bits
    // beside the larger significand and those shifted out below them
    // (`below`, whose lowest bit is always 0), and no bit is lost. A sum
    // carries at most one place out, shifting `below` one place down with
    // nothing lost; a difference two or more places apart cancels at most
    // one place. So 64-bit steps do it all.
    const std::int32_t gap = x.exponent - y.exponent;
    if (gap < 64) [[likely]] {
        const std::uint64_t aligned = y.significand >> gap;
        const std::uint64_t below = (y.significand << 1) << (63 - gap);
        if (x.negative == y.negative) {
            const std::uint64_t sum = x.significand + aligned;
            if (sum >= x.significand)
                return RoundPackNormal(x.negative, x.exponent, sum, below);
            return RoundPackNormal(
                x.negative, x.exponent + 1, kIntegerBit | sum >> 1, sum << 63 | below >> 1);
        }
        if (gap >= 2) {
            std::uint64_t low = 0 - below;
            std::uint64_t high = x.significand - aligned - std::uint64_t(below != 0);
            const int shift = int(~high >> 63);
            high = high << shift | (low >> 63 & std::uint64_t(shift));
            low <<= shift;
            return RoundPackNormal(x.negative, x.exponent - shift, high, low);
        }
    }
    // One bit of headroom for a carry, 63 below for the smaller operand.
    const U128 larger = U128(x.significand) << 63;
    const U128 smaller = Align(y.significand, x.exponent - y.exponent);
    if (x.negative == y.negative)
        return RoundPack(x.negative, x.exponent + 1, larger + smaller);
    const U128 difference = larger - smaller;
    return difference == 0 ? Zero(false) : RoundPack(x.negative, x.exponent + 1, difference);
}

[[gnu::always_inline]] constexpr SoftExtended operator*(SoftExtended a, SoftExtended b)
{
    const bool negative = a.Negative() != b.Negative();
    if (a.IsNormal() && b.IsNormal()) [[likely]] {
        // Scaling by a power of two (x 1, x 0.5, x 2^-32 are common in a
        // Draw) is exact while the result stays normal: only the exponent
        // changes.
        if (a.significand_ == SoftExtended::kIntegerBit || b.significand_ == SoftExtended::kIntegerBit) {
            const std::int32_t exponent = a.Exponent() + b.Exponent() - SoftExtended::kBias;
            if (std::uint32_t(exponent - 1) < std::uint32_t(SoftExtended::kMaxExponent - 1))
                return SoftExtended::Make(
                    negative, exponent, a.significand_ ^ b.significand_ ^ SoftExtended::kIntegerBit);
        }
        return SoftExtended::MultiplyUnpacked(negative, a.Raw(), b.Raw());
    }
    // So is multiplying by a zero.
    if ((a.IsZero() && b.IsFinite()) || (b.IsZero() && a.IsFinite()))
        return SoftExtended::Zero(negative);
    return SoftExtended::MultiplySpecial(a, b);
}

constexpr SoftExtended SoftExtended::MultiplySpecial(SoftExtended a, SoftExtended b)
{
    const bool negative = a.Negative() != b.Negative();
    if (a.IsNaN() || b.IsNaN())
        return NaN();
    if (!a.IsFinite() || !b.IsFinite())
        return a.IsZero() || b.IsZero() ? NaN() : Infinity(negative);
    if (a.IsZero() || b.IsZero())
        return Zero(negative);
    return MultiplyUnpacked(negative, a.Unpack(), b.Unpack());
}

constexpr SoftExtended SoftExtended::MultiplyUnpacked(bool negative, Unpacked x, Unpacked y)
{
    // Two significands with their top bits set: the product's top bit is
    // bit 127 or 126, so at most one place to shift.
    const U128 product = WideProduct(x.significand, y.significand);
    auto high = std::uint64_t(product >> 64);
    auto low = std::uint64_t(product);
    const int shift = int(~high >> 63);
    high = high << shift | (low >> 63 & std::uint64_t(shift));
    low <<= shift;
    return RoundPackNormal(negative, x.exponent + y.exponent - kBias + 1 - shift, high, low);
}

constexpr SoftExtended operator/(SoftExtended a, SoftExtended b)
{
    if (!a.IsNormal() || !b.IsNormal()) [[unlikely]]
        return SoftExtended::DivideSpecial(a, b);
    return SoftExtended::DivideUnpacked(a.Negative() != b.Negative(), a.Raw(), b.Raw());
}

constexpr SoftExtended SoftExtended::DivideSpecial(SoftExtended a, SoftExtended b)
{
    const bool negative = a.Negative() != b.Negative();
    if (a.IsNaN() || b.IsNaN() || (!a.IsFinite() && !b.IsFinite()) || (a.IsZero() && b.IsZero()))
        return NaN();
    if (!a.IsFinite() || b.IsZero())
        return Infinity(negative);
    if (!b.IsFinite() || a.IsZero())
        return Zero(negative);
    return DivideUnpacked(negative, a.Unpack(), b.Unpack());
}

// high * 2^64 divided by a divisor with its top bit set, for high below the
// divisor: the quotient, which fits 64 bits, and the remainder.
constexpr std::uint64_t SoftExtended::DivideWide(
    std::uint64_t high, std::uint64_t divisor, std::uint64_t& remainder)
{
    if (!std::is_constant_evaluated())
        return DivideWideByReciprocal(high, divisor, remainder);
    return Divide(high, 0, divisor, remainder);
}

// A 128-bit division is slow, and a Draw divides by the same few values
// again and again, so their reciprocals are kept and a division becomes two
// multiplications and a correction (Moller and Granlund, "Improved division
// by invariant integers", 2011).
inline std::uint64_t SoftExtended::DivideWideByReciprocal(
    std::uint64_t high, std::uint64_t divisor, std::uint64_t& remainder)
{
    struct Reciprocal {
        std::uint64_t divisor = 0;
        std::uint64_t inverse = 0; // floor((2^128 - 1) / divisor) - 2^64
    };
    thread_local Reciprocal kept[2];
    thread_local unsigned older = 0;
    Reciprocal* reciprocal = &kept[0];
    if (kept[0].divisor != divisor) {
        reciprocal = &kept[1];
        if (kept[1].divisor != divisor) {
            reciprocal = &kept[older];
            older ^= 1;
            // 2^128 - 1 - divisor * 2^64, over the divisor.
            std::uint64_t unused = 0;
            *reciprocal = {divisor, Divide(~divisor, ~std::uint64_t(0), divisor, unused)};
        }
    }
    const U128 estimate = WideProduct(reciprocal->inverse, high) + (U128(high + 1) << 64);
    auto quotient = std::uint64_t(estimate >> 64);
    remainder = 0 - quotient * divisor;
    if (remainder > std::uint64_t(estimate)) {
        --quotient;
        remainder += divisor;
    }
    if (remainder >= divisor) {
        ++quotient;
        remainder -= divisor;
    }
    return quotient;
}

constexpr SoftExtended SoftExtended::DivideUnpacked(bool negative, Unpacked x, Unpacked y)
{
    // The quotient of the significands lies in (1/2, 2). Its integer bit
    // comes first, so that the long division's remainder always fits 64
    // bits; the 64 bits after the point follow from it.
    const std::uint64_t divisor = y.significand;
    const bool atLeastOne = x.significand >= divisor;
    std::uint64_t remainder = 0;
    const std::uint64_t fraction = DivideWide(x.significand - (atLeastOne ? divisor : 0), divisor, remainder);
    const std::int32_t exponent = x.exponent - y.exponent + kBias;
    if (atLeastOne) // the last fraction bit rounds, the remainder lies below it
        return RoundPackNormal(
            negative, exponent, kIntegerBit | fraction >> 1, fraction << 63 | std::uint64_t(remainder != 0));
    // The fraction's top bit is set and all its bits stay. What lies below
    // is remainder / divisor: at least one half when the remainder reaches
    // the divisor's other part, exactly one half when it equals it.
    const std::uint64_t toDivisor = divisor - remainder;
    const std::uint64_t rest = (remainder >= toDivisor ? kIntegerBit : 0)
        | std::uint64_t(remainder != toDivisor && remainder != 0);
    return RoundPackNormal(negative, exponent - 1, fraction, rest);
}

constexpr bool operator==(SoftExtended a, SoftExtended b)
{
    if (a.exponent_ == b.exponent_ && a.negative_ == b.negative_ && a.significand_ == b.significand_)
        return !a.IsNaN();
    return a.IsZero() && b.IsZero();
}

constexpr std::partial_ordering operator<=>(SoftExtended a, SoftExtended b)
{
    if (a.IsNaN() || b.IsNaN())
        return std::partial_ordering::unordered;
    if (a == b)
        return std::partial_ordering::equivalent;
    if (a.Negative() != b.Negative())
        return a.Negative() ? std::partial_ordering::less : std::partial_ordering::greater;
    // Valid encodings order as their exponent and significand, read as one
    // number; negative values the other way round.
    const auto magnitude
        = [](SoftExtended value) { return SoftExtended::U128(value.Exponent()) << 64 | value.significand_; };
    const bool smaller = magnitude(a) < magnitude(b);
    return smaller != a.Negative() ? std::partial_ordering::less : std::partial_ordering::greater;
}

// For |value| < 2^63.
constexpr std::uint64_t SoftExtended::IntegralMagnitude(bool nearest) const
{
    const std::int32_t fractionBits = kBias + 63 - Exponent();
    if (fractionBits > 64) // below one half, or zero or subnormal
        return 0;
    std::uint64_t integral = fractionBits == 64 ? 0 : significand_ >> fractionBits;
    const std::uint64_t fraction = fractionBits == 0 ? 0 : significand_ << (64 - fractionBits);
    if (nearest && RoundsUp(integral, fraction))
        ++integral;
    return integral;
}

constexpr SoftExtended SoftExtended::ToIntegral(bool nearest) const
{
    if (!IsFinite() || Exponent() >= kBias + 63)
        return *this; // already integral, or not a number
    return FromMagnitude(Negative(), IntegralMagnitude(nearest));
}

// Tests and the arithmetic helpers ask for these as for any real type.
template <> class std::numeric_limits<SoftExtended> {
public:
    static constexpr bool is_specialized = true;
    static constexpr int digits = 64;
    static constexpr bool has_infinity = true;
    static constexpr bool has_quiet_NaN = true;
    static constexpr SoftExtended infinity() { return SoftExtended::Infinity(); }
    static constexpr SoftExtended quiet_NaN() { return SoftExtended::NaN(); }
};
