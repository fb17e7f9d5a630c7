#include "ExtendedText.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Bits {
    bool negative = false;
    int exponent = 0; // biased by 16383
    std::uint64_t significand = 0; // the integer bit included
};

Bits BitsOf(Extended value)
{
#if SHADED_LETTERING_HARDWARE_EXTENDED
    // x87 layout: the significand in the low eight bytes, then sign and
    // exponent (x86 is little-endian).
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &value, sizeof bytes);
    std::uint64_t significand = 0;
    std::memcpy(&significand, bytes, 8);
    const unsigned signAndExponent = bytes[8] | unsigned(bytes[9]) << 8;
#else
    const std::uint64_t significand = value.Significand();
    const unsigned signAndExponent = value.SignAndExponent();
#endif
    return {(signAndExponent & 0x8000) != 0, int(signAndExponent & 0x7fff), significand};
}

// The exact value: the significand's hexadecimal digits, trailing zero
// digits dropped, scaled by a power of two.
std::string HexText(const Bits& bits)
{
    const char* sign = bits.negative ? "-" : "";
    if (bits.significand == 0)
        return std::string(sign) + "0x0p+0";
    if (bits.exponent == 0x7fff)
        return std::string(sign) + ((bits.significand << 1) == 0 ? "inf" : "nan");
    std::uint64_t digits = bits.significand;
    // Subnormals (exponent 0) are scaled as exponent 1.
    // 0xL.FFF... is the significand / 2^60.
    int power = (bits.exponent == 0 ? 1 : bits.exponent) - 16383 - 3;
    int fraction = 15;
    while ((digits & 0xf) == 0) {
        digits >>= 4;
        --fraction;
    }
    char text[48];
    // One leading hexadecimal digit, the rest after the point.
    const std::uint64_t lead = digits >> (4 * fraction);
    if (fraction == 0)
        std::snprintf(text, sizeof text, "%s0x%" PRIx64 "p%+d", sign, lead, power);
    else
        std::snprintf(text, sizeof text, "%s0x%" PRIx64 ".%0*" PRIx64 "p%+d", sign, lead, fraction,
            digits & ((std::uint64_t(1) << (4 * fraction)) - 1), power);
    return text;
}

// The exact decimal digits of significand * 2^power, most significant
// first; `lastPower` is the power of ten of the last one. A value below one
// is significand * 5^k / 10^k, so both cases are integer products, done in
// base 10^9 words.
std::string ExactDigits(std::uint64_t significand, int power, int& lastPower)
{
    constexpr std::uint32_t kWordBase = 1'000'000'000;
    std::vector<std::uint32_t> words; // least significant first
    for (; significand != 0; significand /= kWordBase)
        words.push_back(std::uint32_t(significand % kWordBase));
    // Each factor times a word stays below 2^64.
    const auto multiply = [&words](std::uint64_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& word : words) {
            const std::uint64_t product = word * factor + carry;
            word = std::uint32_t(product % kWordBase);
            carry = product / kWordBase;
        }
        for (; carry != 0; carry /= kWordBase)
            words.push_back(std::uint32_t(carry % kWordBase));
    };
    lastPower = std::min(power, 0);
    for (int left = power; left > 0; left -= 29)
        multiply(std::uint64_t(1) << std::min(left, 29));
    for (int left = -power; left > 0; left -= 13) {
        std::uint64_t factor = 1;
        for (int i = std::min(left, 13); i > 0; --i)
            factor *= 5;
        multiply(factor);
    }
    std::string digits = std::to_string(words.back());
    char word[10];
    for (auto it = words.rbegin() + 1; it != words.rend(); ++it) {
        std::snprintf(word, sizeof word, "%09" PRIu32, *it);
        digits += word;
    }
    return digits;
}

// As printf's %.21g would print the exact value: 21 significant digits,
// rounded to nearest with ties to even, trailing zeros dropped, and an
// exponent where the point would be far from the digits. Done here rather
// than by printf, because the compiler's long double is not the extended
// format on most CPUs.
std::string DecimalText(const Bits& bits)
{
    constexpr int kDigits = 21;
    const char* sign = bits.negative ? "-" : "";
    if (bits.exponent == 0x7fff)
        return std::string(sign) + ((bits.significand << 1) == 0 ? "inf" : "nan");
    if (bits.significand == 0)
        return std::string(sign) + "0";
    // Subnormals (exponent 0) are scaled as exponent 1.
    int lastPower = 0;
    std::string digits
        = ExactDigits(bits.significand, (bits.exponent == 0 ? 1 : bits.exponent) - 16383 - 63, lastPower);
    int exponent = int(digits.size()) - 1 + lastPower;
    if (digits.size() > kDigits) {
        const std::size_t rest = digits.find_first_not_of('0', kDigits + 1);
        const char first = digits[kDigits];
        const bool up = first > '5'
            || (first == '5' && (rest != std::string::npos || (digits[kDigits - 1] - '0') % 2 == 1));
        digits.resize(kDigits);
        if (up) {
            int at = kDigits - 1;
            for (; at >= 0 && digits[at] == '9'; --at)
                digits[at] = '0';
            if (at < 0) {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exponent;
            } else {
                ++digits[at];
            }
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on some
    // chains of + between strings.
    std::string text = sign;
    if (exponent < -4 || exponent >= kDigits) {
        text += digits[0];
        if (digits.size() > 1)
            text.append(".").append(digits, 1);
        char power[8];
        std::snprintf(power, sizeof power, "e%+03d", exponent);
        return text.append(power);
    }
    if (exponent < 0)
        return text.append("0.").append(std::size_t(-exponent - 1), '0').append(digits);
    if (int(digits.size()) <= exponent + 1)
        return text.append(digits).append(exponent + 1 - digits.size(), '0');
    return text.append(digits, 0, exponent + 1).append(".").append(digits, exponent + 1);
}

} // namespace

std::string ExtendedText(Extended value)
{
    const Bits bits = BitsOf(value);
    return DecimalText(bits) + " (" + HexText(bits) + ")";
}

std::string DoubleText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}
