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
// Sixteen bytes are read for the twelve of four pixels, so the shuffle
// stops two pixels short of the row's end and never reads past it.
[[gnu::target("ssse3")]] void WidenRowByShuffles(const std::uint8_t* bgr, std::uint32_t* xrgb, int width)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    int x = 0;
    for (; x + 6 <= width; x += 4, bgr += 12) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(xrgb + x), _mm_or_si128(_mm_shuffle_epi8(bytes, spread), opaque));
    }
    WidenRowByBytes(bgr, xrgb + x, width - x);
}
#endif

} // namespace

#if SHADED_LETTERING_SHUFFLES
// Static initialisers may run before the library's own look at the
// processor, so it is asked to look first.
bool native_rows_detail::shufflesBytes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();
#else
bool native_rows_detail::shufflesBytes = false;
#endif

void WidenRow(const std::uint8_t* bgr, std::uint32_t* xrgb, int width)
{
#if SHADED_LETTERING_SHUFFLES
    if (native_rows_detail::shufflesBytes)
        return WidenRowByShuffles(bgr, xrgb, width);
#endif
    WidenRowByBytes(bgr, xrgb, width);
}
