#include "NativeRows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SHADED_LETTERING_SHUFFLES 1
#endif

namespace {

void WidenRowByBytes(const std::uint8_t* bgr, std::uint32_t* xrgb, int width)
{
    for (int x = 0; x < width; ++x, bgr += 3)
        xrgb[x] = 0xFF000000u | std::uint32_t(bgr[2]) << 16 | std::uint32_t(bgr[1]) << 8 | bgr[0];
}

#if SHADED_LETTERING_SHUFFLES
// Each pixel's three bytes spread to four, the fourth made opaque.
#define SPREAD_PIXELS 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1

// Sixteen bytes are read for the twelve of four pixels, so the shuffle
// stops two pixels short of the row's end and never reads past it.
[[gnu::target("ssse3")]] void WidenRowByShuffles(const std::uint8_t* bgr, std::uint32_t* xrgb, int width)
{
    const __m128i spread = _mm_setr_epi8(SPREAD_PIXELS);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    int x = 0;
    for (; x + 6 <= width; x += 4, bgr += 12) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(xrgb + x), _mm_or_si128(_mm_shuffle_epi8(bytes, spread), opaque));
    }
    WidenRowByBytes(bgr, xrgb + x, width - x);
}

// The same eight pixels at a time, each half of the register holding four:
// the second half's sixteen bytes start at the fifth pixel, so the wide
// shuffle stops two pixels short of the end as well.
[[gnu::target("avx2")]] void WidenRowByWideShuffles(const std::uint8_t* bgr, std::uint32_t* xrgb, int width)
{
    const __m256i spread = _mm256_setr_epi8(SPREAD_PIXELS, SPREAD_PIXELS);
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    int x = 0;
    for (; x + 10 <= width; x += 8, bgr += 24) {
        const __m256i bytes = _mm256_loadu2_m128i(
            reinterpret_cast<const __m128i*>(bgr + 12), reinterpret_cast<const __m128i*>(bgr));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(xrgb + x),
            _mm256_or_si256(_mm256_shuffle_epi8(bytes, spread), opaque));
    }
    WidenRowByShuffles(bgr, xrgb + x, width - x);
}
#undef SPREAD_PIXELS
#endif

} // namespace

#if SHADED_LETTERING_SHUFFLES
// Static initialisers may run before the library's own look at the
// processor, so it is asked to look first.
native_rows_detail::TWidening native_rows_detail::widening = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? TWidening::WideShuffles
        : __builtin_cpu_supports("ssse3") ? TWidening::Shuffles
                                          : TWidening::Bytes;
}();
#else
native_rows_detail::TWidening native_rows_detail::widening = native_rows_detail::TWidening::Bytes;
#endif

void WidenRow(const std::uint8_t* bgr, std::uint32_t* xrgb, int width)
{
#if SHADED_LETTERING_SHUFFLES
    if (native_rows_detail::widening == native_rows_detail::TWidening::WideShuffles)
        return WidenRowByWideShuffles(bgr, xrgb, width);
    if (native_rows_detail::widening == native_rows_detail::TWidening::Shuffles)
        return WidenRowByShuffles(bgr, xrgb, width);
#endif
    WidenRowByBytes(bgr, xrgb, width);
}
