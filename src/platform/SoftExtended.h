#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <limits>

#if !defined(__SIZEOF_INT128__)
// The wide steps below are the only ones that need 128 bits: a 64 x 64-bit
// product, a 128 / 64-bit quotient, shifts and a leading-zero count. A
// compiler without __int128 (MSVC) needs those in 64-bit halves
// (_umul128, _udiv128) behind the same U128 name.
#error "SoftExtended needs unsigned __int128"
#endif

// A real in the x87 extended format, computed with integers, for CPUs whose
// long double is another format. The layout is the hardware's: a sign, a
// 15-bit biased exponent and a 64-bit significand whose top bit is the
// integer bit (clear only in zero and subnormals). Every operation is exact
// up to one rounding, to nearest with ties to even, done in one place:
// RoundPack. Infinities and NaNs exist so that overflow and the error rules
// behave as on the hardware; NaN payloads are not kept.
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
        SoftExtended result;
        result.signAndExponent_ = signAndExponent;
        result.significand_ = significand;
        return result;
    }
    static constexpr SoftExtended Infinity(bool negative = false)
    {
        return FromBits((negative ? kSign : 0) | kMaxExponent, kIntegerBit);
    }
    static constexpr SoftExtended NaN()
    {
        return FromBits(kSign | kMaxExponent, kIntegerBit | kIntegerBit >> 1);
    }

    constexpr std::uint16_t SignAndExponent() const { return signAndExponent_; }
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

    friend constexpr SoftExtended operator-(SoftExtended a)
    {
        return FromBits(a.signAndExponent_ ^ kSign, a.significand_);
    }
    friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) { return Add(a, b, false); }
    friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) { return Add(a, b, true); }
    friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b);
    friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b);
    constexpr SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
    constexpr SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
    constexpr SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
    constexpr SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

    friend constexpr bool operator==(SoftExtended a, SoftExtended b);
    friend constexpr std::partial_ordering operator<=>(SoftExtended a, SoftExtended b);

private:
    using U128 = unsigned __int128;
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

    constexpr bool Negative() const { return (signAndExponent_ & kSign) != 0; }
    constexpr std::int32_t Exponent() const { return signAndExponent_ & kMaxExponent; }
    constexpr bool IsZero() const { return Exponent() == 0 && significand_ == 0; }
    constexpr bool IsFinite() const { return Exponent() != kMaxExponent; }
    static constexpr SoftExtended Zero(bool negative) { return FromBits(negative ? kSign : 0, 0); }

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
    static constexpr SoftExtended FromMagnitude(bool negative, std::uint64_t magnitude);
    static constexpr U128 ShiftRightJam(U128 wide, std::int32_t count)
    {
        if (count <= 0)
            return wide;
        if (count >= 128)
            return wide != 0;
        return (wide >> count) | U128((wide << (128 - count)) != 0);
    }
    static constexpr int CountLeadingZeros(U128 wide)
    {
        const auto high = std::uint64_t(wide >> 64);
        return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(std::uint64_t(wide));
    }
    static constexpr bool RoundsUp(std::uint64_t kept, std::uint64_t rest)
    {
        return rest > kIntegerBit || (rest == kIntegerBit && (kept & 1) != 0);
    }

    static constexpr SoftExtended Add(SoftExtended a, SoftExtended b, bool subtract);
    constexpr SoftExtended ToIntegral(bool nearest) const;

    std::uint64_t significand_ = 0;
    std::uint16_t signAndExponent_ = 0;
};

constexpr SoftExtended SoftExtended::RoundPack(bool negative, std::int32_t exponent, U128 wide)
{
    if (wide == 0)
        return Zero(negative);
    const int shift = CountLeadingZeros(wide);
    wide <<= shift;
    exponent -= shift;
    if (exponent <= 0) {
        // Subnormal: the significand moves down to the smallest exponent.
        wide = ShiftRightJam(wide, 1 - exponent);
        exponent = 0;
    }
    std::uint64_t kept = std::uint64_t(wide >> 64);
    if (RoundsUp(kept, std::uint64_t(wide))) {
        if (++kept == 0) {
            kept = kIntegerBit;
            ++exponent;
        }
    }
    if (exponent == 0 && (kept & kIntegerBit) != 0)
        exponent = 1; // a subnormal rounded up to the smallest normal value
    if (exponent >= kMaxExponent)
        return Infinity(negative);
    return FromBits(std::uint16_t((negative ? kSign : 0) | exponent), kept);
}

constexpr SoftExtended SoftExtended::FromMagnitude(bool negative, std::uint64_t magnitude)
{
    if (magnitude == 0)
        return Zero(negative);
    const int shift = std::countl_zero(magnitude);
    return FromBits(std::uint16_t((negative ? kSign : 0) | (kBias + 63 - shift)), magnitude << shift);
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
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const auto exponent = std::int32_t(bits >> 52 & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
    if (exponent == 0x7FF)
        *this = fraction != 0 ? NaN() : Infinity(negative);
    else if (exponent == 0) // zero or subnormal: fraction * 2^-1074
        *this = fraction == 0 ? Zero(negative) : RoundPack(negative, kBias - 1074 + 127, fraction);
    else
        *this = FromBits(std::uint16_t((negative ? kSign : 0) | (exponent - 1023 + kBias)),
            (fraction | std::uint64_t(1) << 52) << 11);
}

constexpr SoftExtended::operator double() const
{
    const std::uint64_t sign = std::uint64_t(Negative()) << 63;
    if (IsNaN())
        return std::numeric_limits<double>::quiet_NaN();
    if (IsInfinite())
        return std::bit_cast<double>(sign | std::uint64_t(0x7FF) << 52);
    if (IsZero())
        return std::bit_cast<double>(sign);
    const Unpacked value = Unpack();
    std::int32_t exponent = value.exponent - kBias + 1023;
    // 53 of the 64 significand bits stay; a subnormal result keeps fewer.
    std::int32_t shift = 11;
    if (exponent <= 0) {
        shift += 1 - exponent;
        exponent = 0;
    }
    const U128 wide = ShiftRightJam(U128(value.significand) << 64, shift);
    std::uint64_t kept = std::uint64_t(wide >> 64);
    if (RoundsUp(kept, std::uint64_t(wide)))
        ++kept;
    if (exponent == 0) // subnormal, or rounded up to the smallest normal
        return std::bit_cast<double>(sign | kept);
    if (kept == std::uint64_t(1) << 53) {
        kept >>= 1;
        ++exponent;
    }
    if (exponent >= 0x7FF)
        return std::bit_cast<double>(sign | std::uint64_t(0x7FF) << 52);
    return std::bit_cast<double>(
        sign | std::uint64_t(exponent) << 52 | (kept & ((std::uint64_t(1) << 52) - 1)));
}

constexpr SoftExtended SoftExtended::Add(SoftExtended a, SoftExtended b, bool subtract)
{
    if (subtract)
        b = -b;
    if (a.IsNaN() || b.IsNaN())
        return NaN();
    if (!a.IsFinite())
        return !b.IsFinite() && a.Negative() != b.Negative() ? NaN() : a;
    if (!b.IsFinite())
        return b;
    if (b.IsZero())
        return a.IsZero() ? Zero(a.Negative() && b.Negative()) : a;
    if (a.IsZero())
        return b;
    Unpacked x = a.Unpack();
    Unpacked y = b.Unpack();
    if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
        const Unpacked larger = y;
        y = x;
        x = larger;
    }
    // One bit of headroom for a carry, 63 below for the smaller operand.
    const U128 larger = U128(x.significand) << 63;
    const U128 smaller = ShiftRightJam(U128(y.significand) << 63, x.exponent - y.exponent);
    if (x.negative == y.negative)
        return RoundPack(x.negative, x.exponent + 1, larger + smaller);
    const U128 difference = larger - smaller;
    return difference == 0 ? Zero(false) : RoundPack(x.negative, x.exponent + 1, difference);
}

constexpr SoftExtended operator*(SoftExtended a, SoftExtended b)
{
    const bool negative = a.Negative() != b.Negative();
    if (a.IsNaN() || b.IsNaN())
        return SoftExtended::NaN();
    if (!a.IsFinite() || !b.IsFinite())
        return a.IsZero() || b.IsZero() ? SoftExtended::NaN() : SoftExtended::Infinity(negative);
    if (a.IsZero() || b.IsZero())
        return SoftExtended::Zero(negative);
    const SoftExtended::Unpacked x = a.Unpack();
    const SoftExtended::Unpacked y = b.Unpack();
    return SoftExtended::RoundPack(negative, x.exponent + y.exponent - SoftExtended::kBias + 1,
        SoftExtended::U128(x.significand) * y.significand);
}

constexpr SoftExtended operator/(SoftExtended a, SoftExtended b)
{
    using U128 = SoftExtended::U128;
    const bool negative = a.Negative() != b.Negative();
    if (a.IsNaN() || b.IsNaN() || (!a.IsFinite() && !b.IsFinite()) || (a.IsZero() && b.IsZero()))
        return SoftExtended::NaN();
    if (!a.IsFinite() || b.IsZero())
        return SoftExtended::Infinity(negative);
    if (!b.IsFinite() || a.IsZero())
        return SoftExtended::Zero(negative);
    const SoftExtended::Unpacked x = a.Unpack();
    const SoftExtended::Unpacked y = b.Unpack();
    // The quotient of the significands lies in (1/2, 2): 2^65 times it has
    // 65 or 66 bits, which leaves at least one bit below the 64 kept; the
    // remainder tells whether anything lies below that.
    const U128 dividend = U128(x.significand) << 64;
    U128 quotient = dividend / y.significand;
    U128 remainder = (dividend % y.significand) << 1;
    quotient <<= 1;
    if (remainder >= y.significand) {
        quotient |= 1;
        remainder -= y.significand;
    }
    return SoftExtended::RoundPack(
        negative, x.exponent - y.exponent + SoftExtended::kBias + 1, quotient << 61 | U128(remainder != 0));
}

constexpr bool operator==(SoftExtended a, SoftExtended b)
{
    if (a.IsNaN() || b.IsNaN())
        return false;
    return (a.IsZero() && b.IsZero())
        || (a.signAndExponent_ == b.signAndExponent_ && a.significand_ == b.significand_);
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

constexpr SoftExtended SoftExtended::ToIntegral(bool nearest) const
{
    if (!IsFinite() || IsZero())
        return *this;
    const Unpacked value = Unpack();
    const std::int32_t fractionBits = kBias + 63 - value.exponent;
    if (fractionBits <= 0)
        return *this; // already integral
    if (fractionBits > 64) // below one half
        return Zero(value.negative);
    std::uint64_t integral = fractionBits == 64 ? 0 : value.significand >> fractionBits;
    const std::uint64_t fraction = value.significand << (64 - fractionBits);
    if (nearest && RoundsUp(integral, fraction))
        ++integral;
    return FromMagnitude(value.negative, integral);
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
