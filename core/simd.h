// Four floats (F4) or two doubles (D2) computed side by side: the SSE2
// instructions every x86-64 has, or plain loops elsewhere. Every operation is one correctly rounded
// IEEE operation per lane (no reciprocal estimates, no fused multiply-add), so both forms give the
// same bits on every machine.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct F4 {
#if defined(__SSE2__)
  __m128 v;
  static F4 All(float a) {
    return {_mm_set1_ps(a)};
  }
  static F4 Of(float a, float b, float c, float d) {
    return {_mm_setr_ps(a, b, c, d)};
  }
  static F4 Load(const float* p) {
    return {_mm_loadu_ps(p)};
  }
  // Four ints less `base` each; exact while they lie within 2^24 of it.
  static F4 Ints(const int* p, int base) {
    const __m128i i = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return {_mm_cvtepi32_ps(_mm_sub_epi32(i, _mm_set1_epi32(base)))};
  }
  friend F4 operator+(F4 a, F4 b) {
    return {_mm_add_ps(a.v, b.v)};
  }
  friend F4 operator-(F4 a, F4 b) {
    return {_mm_sub_ps(a.v, b.v)};
  }
  friend F4 operator*(F4 a, F4 b) {
    return {_mm_mul_ps(a.v, b.v)};
  }
  friend F4 operator/(F4 a, F4 b) {
    return {_mm_div_ps(a.v, b.v)};
  }
  friend F4 Sqrt(F4 a) {
    return {_mm_sqrt_ps(a.v)};
  }
  friend F4 Min(F4 a, F4 b) {
    return {_mm_min_ps(a.v, b.v)};
  }
  friend F4 Max(F4 a, F4 b) {
    return {_mm_max_ps(a.v, b.v)};
  }
  friend F4 Abs(F4 a) {
    return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)};
  }
  // All bits set in the lanes where a < b.
  friend F4 Less(F4 a, F4 b) {
    return {_mm_cmplt_ps(a.v, b.v)};
  }
  friend F4 Or(F4 a, F4 b) {
    return {_mm_or_ps(a.v, b.v)};
  }
  // yes where the mask's lane is set, else no.
  friend F4 Select(F4 mask, F4 yes, F4 no) {
    return {_mm_or_ps(_mm_and_ps(mask.v, yes.v), _mm_andnot_ps(mask.v, no.v))};
  }
  // Each lane, within 0..255, rounded half up, as four bytes.
  friend void StoreBytes(F4 a, std::uint8_t* out) {
    const __m128i i = _mm_cvttps_epi32(_mm_add_ps(a.v, _mm_set1_ps(0.5f)));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(i, i), i);
    const std::uint32_t four = std::uint32_t(_mm_cvtsi128_si32(bytes));
    std::memcpy(out, &four, 4);
  }
#else
  float v[4];
  template <class Op>
  static F4 Each(Op op) {
    F4 r;
    for (int i = 0; i < 4; ++i) r.v[i] = op(i);
    return r;
  }
  static F4 All(float a) {
    return {{a, a, a, a}};
  }
  static F4 Of(float a, float b, float c, float d) {
    return {{a, b, c, d}};
  }
  static F4 Load(const float* p) {
    return {{p[0], p[1], p[2], p[3]}};
  }
  static F4 Ints(const int* p, int base) {
    return Each(
        [&](int i) { return float(std::int32_t(std::uint32_t(p[i]) - std::uint32_t(base))); });
  }
  friend F4 operator+(F4 a, F4 b) {
    return Each([&](int i) { return a.v[i] + b.v[i]; });
  }
  friend F4 operator-(F4 a, F4 b) {
    return Each([&](int i) { return a.v[i] - b.v[i]; });
  }
  friend F4 operator*(F4 a, F4 b) {
    return Each([&](int i) { return a.v[i] * b.v[i]; });
  }
  friend F4 operator/(F4 a, F4 b) {
    return Each([&](int i) { return a.v[i] / b.v[i]; });
  }
  friend F4 Sqrt(F4 a) {
    return Each([&](int i) { return __builtin_sqrtf(a.v[i]); });
  }
  // As the SSE2 instructions: the second operand when either is NaN.
  friend F4 Min(F4 a, F4 b) {
    return Each([&](int i) { return a.v[i] < b.v[i] ? a.v[i] : b.v[i]; });
  }
  friend F4 Max(F4 a, F4 b) {
    return Each([&](int i) { return a.v[i] > b.v[i] ? a.v[i] : b.v[i]; });
  }
  friend F4 Abs(F4 a) {
    return Each([&](int i) { return a.v[i] < 0 ? -a.v[i] : a.v[i]; });
  }
  friend F4 Less(F4 a, F4 b) {
    return Each([&](int i) { return a.v[i] < b.v[i] ? Bits(~0u) : 0.0f; });
  }
  friend F4 Or(F4 a, F4 b) {
    return Each([&](int i) { return Bits(BitsOf(a.v[i]) | BitsOf(b.v[i])); });
  }
  friend F4 Select(F4 mask, F4 yes, F4 no) {
    return Each([&](int i) { return BitsOf(mask.v[i]) ? yes.v[i] : no.v[i]; });
  }
  friend void StoreBytes(F4 a, std::uint8_t* out) {
    for (int i = 0; i < 4; ++i) {
      const float x = a.v[i] + 0.5f;
      out[i] = std::uint8_t(x > 0 ? (x < 255 ? int(x) : 255) : 0);
    }
  }
  static float Bits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  static std::uint32_t BitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
  }
#endif
};

struct D2 {
#if defined(__SSE2__)
  __m128d v;
  static D2 All(double a) {
    return {_mm_set1_pd(a)};
  }
  static D2 Of(double a, double b) {
    return {_mm_setr_pd(a, b)};
  }
  friend D2 operator+(D2 a, D2 b) {
    return {_mm_add_pd(a.v, b.v)};
  }
  friend D2 operator-(D2 a, D2 b) {
    return {_mm_sub_pd(a.v, b.v)};
  }
  friend D2 operator*(D2 a, D2 b) {
    return {_mm_mul_pd(a.v, b.v)};
  }
  friend D2 Sqrt(D2 a) {
    return {_mm_sqrt_pd(a.v)};
  }
  friend D2 Min(D2 a, D2 b) {
    return {_mm_min_pd(a.v, b.v)};
  }
  friend D2 Max(D2 a, D2 b) {
    return {_mm_max_pd(a.v, b.v)};
  }
  friend D2 Less(D2 a, D2 b) {
    return {_mm_cmplt_pd(a.v, b.v)};
  }
  friend D2 LessOrEqual(D2 a, D2 b) {
    return {_mm_cmple_pd(a.v, b.v)};
  }
  friend D2 And(D2 a, D2 b) {
    return {_mm_and_pd(a.v, b.v)};
  }
  friend D2 Select(D2 mask, D2 yes, D2 no) {
    return {_mm_or_pd(_mm_and_pd(mask.v, yes.v), _mm_andnot_pd(mask.v, no.v))};
  }
  // ceil(a) and floor(a) + 1 per lane, for lanes within the ints.
  // (Truncation goes toward zero: one up where it fell below a, one down
  // where it rose above.)
  friend void CeilToInts(D2 a, int* out) {
    const __m128i i = _mm_cvttpd_epi32(a.v);
    const __m128d below = _mm_cmplt_pd(_mm_cvtepi32_pd(i), a.v);
    Store(_mm_sub_epi32(i, LowInts(below)), out);
  }
  friend void FloorToIntsPlusOne(D2 a, int* out) {
    const __m128i i = _mm_cvttpd_epi32(a.v);
    const __m128d above = _mm_cmpgt_pd(_mm_cvtepi32_pd(i), a.v);
    Store(_mm_sub_epi32(_mm_add_epi32(i, LowInts(above)), _mm_set1_epi32(-1)), out);
  }
  // A two-lane mask as -1 or 0 in the low two ints.
  static __m128i LowInts(__m128d mask) {
    return _mm_shuffle_epi32(_mm_castpd_si128(mask), _MM_SHUFFLE(3, 1, 2, 0));
  }
  static void Store(__m128i i, int* out) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), i);
  }
  double operator[](int i) const {
    alignas(16) double d[2];
    _mm_store_pd(d, v);
    return d[i];
  }
#else
  double v[2];
  template <class Op>
  static D2 Each(Op op) {
    return {{op(0), op(1)}};
  }
  static D2 All(double a) {
    return {{a, a}};
  }
  static D2 Of(double a, double b) {
    return {{a, b}};
  }
  friend D2 operator+(D2 a, D2 b) {
    return Each([&](int i) { return a.v[i] + b.v[i]; });
  }
  friend D2 operator-(D2 a, D2 b) {
    return Each([&](int i) { return a.v[i] - b.v[i]; });
  }
  friend D2 operator*(D2 a, D2 b) {
    return Each([&](int i) { return a.v[i] * b.v[i]; });
  }
  friend D2 Sqrt(D2 a) {
    return Each([&](int i) { return __builtin_sqrt(a.v[i]); });
  }
  friend D2 Min(D2 a, D2 b) {
    return Each([&](int i) { return a.v[i] < b.v[i] ? a.v[i] : b.v[i]; });
  }
  friend D2 Max(D2 a, D2 b) {
    return Each([&](int i) { return a.v[i] > b.v[i] ? a.v[i] : b.v[i]; });
  }
  friend D2 Less(D2 a, D2 b) {
    return Each([&](int i) { return Mask(a.v[i] < b.v[i]); });
  }
  friend D2 LessOrEqual(D2 a, D2 b) {
    return Each([&](int i) { return Mask(a.v[i] <= b.v[i]); });
  }
  friend D2 And(D2 a, D2 b) {
    return Each([&](int i) { return Mask(BitsOf(a.v[i]) != 0 && BitsOf(b.v[i]) != 0); });
  }
  friend D2 Select(D2 mask, D2 yes, D2 no) {
    return Each([&](int i) { return BitsOf(mask.v[i]) ? yes.v[i] : no.v[i]; });
  }
  friend void Truncate(D2 a, int* out) {
    out[0] = int(a.v[0]), out[1] = int(a.v[1]);
  }
  double operator[](int i) const {
    return v[i];
  }
  static double Mask(bool on) {
    const std::uint64_t u = on ? ~std::uint64_t(0) : 0;
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  }
  static std::uint64_t BitsOf(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
  }
#endif
};
