// Pixel-row helpers shared by the canvas's drawing operations. Internal to
// the drawing core.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {

using i64 = std::int64_t;

inline i64 Clamp(i64 v, i64 lo, i64 hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// Fills n pixels with one value. The compiler leaves a plain fill loop scalar
// at -O2, and the spans of wide lines are short (tens of pixels), so this
// stores four pixels at a time and ends with one overlapping store.
inline void FillSpan(std::uint32_t* p, i64 n, std::uint32_t value) {
#if defined(__SSE2__)
  if (n >= 4) {
    const __m128i v = _mm_set1_epi32(int(value));
    std::uint32_t* const end = p + n;
    for (; end - p >= 8; p += 8) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), v);
    }
    if (end - p >= 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 4), v);
    return;
  }
#endif
  for (; n > 0; --n) *p++ = value;
}

}  // namespace raster
