#pragma once

#include <cstdint>

// An unsigned 128-bit integer from two 64-bit words, for compilers without
// unsigned __int128 (32-bit targets, MSVC). It has only what the software
// extended type does with one: shifts, or, add and subtract (modulo 2^128,
// as the built-in type's), comparison, and the product of two 64-bit words,
// built from 32-bit halves so that a 32-bit CPU needs no multiplication
// wider than its own 32 x 32 -> 64.
class PortableU128 {
public:
    constexpr PortableU128() = default;
    constexpr PortableU128(std::uint64_t low)
        : low_(low)
    {
    }
    static constexpr PortableU128 FromWords(std::uint64_t high, std::uint64_t low)
    {
        PortableU128 result(low);
        result.high_ = high;
        return result;
    }
    constexpr std::uint64_t High() const { return high_; }
    explicit constexpr operator std::uint64_t() const { return low_; }

    friend constexpr PortableU128 operator<<(PortableU128 a, int count)
    {
        if (count == 0)
            return a;
        if (count >= 64)
            return FromWords(a.low_ << (count - 64), 0);
        return FromWords(a.high_ << count | a.low_ >> (64 - count), a.low_ << count);
    }
    friend constexpr PortableU128 operator>>(PortableU128 a, int count)
    {
        if (count == 0)
            return a;
        if (count >= 64)
            return PortableU128(a.high_ >> (count - 64));
        return FromWords(a.high_ >> count, a.low_ >> count | a.high_ << (64 - count));
    }
    constexpr PortableU128& operator<<=(int count) { return *this = *this << count; }
    friend constexpr PortableU128 operator|(PortableU128 a, PortableU128 b)
    {
        return FromWords(a.high_ | b.high_, a.low_ | b.low_);
    }
    friend constexpr PortableU128 operator+(PortableU128 a, PortableU128 b)
    {
        const std::uint64_t low = a.low_ + b.low_;
        return FromWords(a.high_ + b.high_ + (low < a.low_), low);
    }
    friend constexpr PortableU128 operator-(PortableU128 a, PortableU128 b)
    {
        return FromWords(a.high_ - b.high_ - (a.low_ < b.low_), a.low_ - b.low_);
    }
    friend constexpr bool operator==(PortableU128 a, PortableU128 b) = default;
    friend constexpr bool operator<(PortableU128 a, PortableU128 b)
    {
        return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
    }

    // The full 128-bit product of two 64-bit words, from four 32 x 32-bit
    // products.
    static constexpr PortableU128 WideProduct(std::uint64_t a, std::uint64_t b)
    {
        constexpr std::uint64_t kHalf = 0xFFFFFFFFu;
        const std::uint64_t lowLow = (a & kHalf) * (b & kHalf);
        const std::uint64_t lowHigh = (a & kHalf) * (b >> 32);
        const std::uint64_t highLow = (a >> 32) * (b & kHalf);
        const std::uint64_t highHigh = (a >> 32) * (b >> 32);
        // At most 3 * (2^32 - 1): no carry is lost.
        const std::uint64_t middle = (lowLow >> 32) + (lowHigh & kHalf) + (highLow & kHalf);
        return FromWords(
            highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32), middle << 32 | (lowLow & kHalf));
    }

private:
    std::uint64_t low_ = 0;
    std::uint64_t high_ = 0;
};

// high * 2^64 + low divided by a divisor with its top bit set, for high
// below the divisor, so that the quotient fits 64 bits: the quotient, and
// the remainder through `remainder`. Long division in base 2^32, two
// digits, each estimated from the divisor's top half and corrected at most
// twice (Knuth's algorithm D, as Warren's "Hacker's Delight" gives it).
constexpr std::uint64_t PortableDivide(
    std::uint64_t high, std::uint64_t low, std::uint64_t divisor, std::uint64_t& remainder)
{
    constexpr std::uint64_t kBase = std::uint64_t(1) << 32;
    const std::uint64_t divisorHigh = divisor >> 32;
    const std::uint64_t divisorLow = divisor & (kBase - 1);
    const std::uint64_t lowDigits[2] = {low >> 32, low & (kBase - 1)};
    std::uint64_t partial = high; // the running remainder, below the divisor
    std::uint64_t quotient = 0;
    for (const std::uint64_t digit : lowDigits) {
        std::uint64_t estimate = partial / divisorHigh;
        std::uint64_t rest = partial - estimate * divisorHigh;
        while (estimate >= kBase || estimate * divisorLow > (rest << 32 | digit)) {
            --estimate;
            rest += divisorHigh;
            if (rest >= kBase)
                break;
        }
        // Exact modulo 2^64: the true value is below the divisor.
        partial = (partial << 32 | digit) - estimate * divisor;
        quotient = quotient << 32 | estimate;
    }
    remainder = partial;
    return quotient;
}
