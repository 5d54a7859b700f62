// Four floats (F4), two doubles (D2) or four ints (I4) computed side by side: the SSE2
// instructions every x86-64 has, or plain loops elsewhere. Every operation is
// one correctly rounded IEEE operation per lane (no reciprocal estimates, no
// fused multiply-add), so both forms give the same bits on every machine.
// Comparisons give masks: all bits set in the lanes where they hold.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>

struct F4 {
  static constexpr int kLanes = 4;
  __m128 v;
  static F4 All(float a) { return {_mm_set1_ps(a)}; }
  static F4 Load(const float* p) { return {_mm_loadu_ps(p)}; }
  // start, start + 1, start + 2, start + 3
  static F4 Steps(double start) {
    // Each sum is taken in double and rounded to float once, so no error builds up from lane to
    // lane.
    return {_mm_setr_ps(float(start), float(start + 1), float(start + 2), float(start + 3))};
  }
  // Four ints less `base` each; exact while they lie within 2^24 of it.
  static F4 Ints(const int* p, int base) {
    const __m128i i = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // The subtraction comes before the conversion because a float holds 24 significant bits:
    // 100000003 less a base of 100000000 gives exactly 3, while 100000003 converted first would
    // round to 100000000.
    return {_mm_cvtepi32_ps(_mm_sub_epi32(i, _mm_set1_epi32(base)))};
  }
  friend F4 operator+(F4 a, F4 b) { return {_mm_add_ps(a.v, b.v)}; }
  friend F4 operator-(F4 a, F4 b) { return {_mm_sub_ps(a.v, b.v)}; }
  friend F4 operator*(F4 a, F4 b) { return {_mm_mul_ps(a.v, b.v)}; }
  friend F4 operator/(F4 a, F4 b) { return {_mm_div_ps(a.v, b.v)}; }
  friend F4 Sqrt(F4 a) { return {_mm_sqrt_ps(a.v)}; }
  // The second operand where either is NaN.
  friend F4 Min(F4 a, F4 b) { return {_mm_min_ps(a.v, b.v)}; }
  friend F4 Max(F4 a, F4 b) { return {_mm_max_ps(a.v, b.v)}; }
  // -0.0f has just the sign bit set; clearing that bit leaves the magnitude.
  friend F4 Abs(F4 a) { return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)}; }
  friend F4 Less(F4 a, F4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
  friend F4 LessOrEqual(F4 a, F4 b) { return {_mm_cmple_ps(a.v, b.v)}; }
  friend F4 And(F4 a, F4 b) { return {_mm_and_ps(a.v, b.v)}; }
  friend F4 Or(F4 a, F4 b) { return {_mm_or_ps(a.v, b.v)}; }
  // Mixes bit by bit, yes under the mask's ones and no under its zeros, so a lane's mask must be
  // all ones or all zeros, as the comparisons give it.
  friend F4 Select(F4 mask, F4 yes, F4 no) {
    return {_mm_or_ps(_mm_and_ps(mask.v, yes.v), _mm_andnot_ps(mask.v, no.v))};
  }
  friend void Store(F4 a, float* out) { _mm_storeu_ps(out, a.v); }
  // Each lane, within 0..255, rounded half up, as four bytes.
  friend void StoreBytes(F4 a, std::uint8_t* out) {
    // Adding 0.5 and cutting toward zero rounds half up for lanes that are not negative: 2.5
    // becomes 3.0 and then 3, 2.4 becomes 2.9 and then 2.
    const __m128i i = _mm_cvttps_epi32(_mm_add_ps(a.v, _mm_set1_ps(0.5f)));
    // Narrows 32 bits to 16 and then to 8, saturating each time. The low four bytes are the
    // result; the repeated i merely fills the rest of the register.
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(i, i), i);
    const std::uint32_t four = std::uint32_t(_mm_cvtsi128_si32(bytes));
    std::memcpy(out, &four, 4);
  }
  // ceil(a) and floor(a) + 1 per lane, for lanes within the ints: the
  // truncation toward zero, one up where it fell below a, one down where it
  // rose above.
  friend void CeilToInts(F4 a, int* out) {
    const __m128i i = _mm_cvttps_epi32(a.v);
    // A true mask read as an int is -1, so subtracting it adds one: 2.3 is cut to 2, which is
    // below it, and gives 3, while -2.3 is cut to -2, which is not, and stays -2. A float with a
    // fraction is under 2^23, so the cut value converts back exactly.
    const __m128i below = _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(i), a.v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_sub_epi32(i, below));
  }
  friend void FloorToIntsPlusOne(F4 a, int* out) {
    const __m128i i = _mm_cvttps_epi32(a.v);
    // Here the mask is added: -2.3 is cut to -2, which lies above it, so the floor is -2 + -1 = -3
    // and the result -2. Both 2.3 and 2.0 have floor 2 and give 3.
    const __m128i above = _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(i), a.v));
    const __m128i floor = _mm_add_epi32(i, above);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_sub_epi32(floor, _mm_set1_epi32(-1)));
  }
};

struct D2 {
  static constexpr int kLanes = 2;
  __m128d v;
  static D2 All(double a) { return {_mm_set1_pd(a)}; }
  static D2 Steps(double start) { return {_mm_setr_pd(start, start + 1)}; }
  friend D2 operator+(D2 a, D2 b) { return {_mm_add_pd(a.v, b.v)}; }
  friend D2 operator-(D2 a, D2 b) { return {_mm_sub_pd(a.v, b.v)}; }
  friend D2 operator*(D2 a, D2 b) { return {_mm_mul_pd(a.v, b.v)}; }
  friend D2 Sqrt(D2 a) { return {_mm_sqrt_pd(a.v)}; }
  friend D2 Min(D2 a, D2 b) { return {_mm_min_pd(a.v, b.v)}; }
  friend D2 Max(D2 a, D2 b) { return {_mm_max_pd(a.v, b.v)}; }
  friend D2 Less(D2 a, D2 b) { return {_mm_cmplt_pd(a.v, b.v)}; }
  friend D2 LessOrEqual(D2 a, D2 b) { return {_mm_cmple_pd(a.v, b.v)}; }
  friend D2 And(D2 a, D2 b) { return {_mm_and_pd(a.v, b.v)}; }
  friend D2 Select(D2 mask, D2 yes, D2 no) {
    return {_mm_or_pd(_mm_and_pd(mask.v, yes.v), _mm_andnot_pd(mask.v, no.v))};
  }
  friend void CeilToInts(D2 a, int* out) {
    // The two ints land in the low half of the register, where _mm_cvtepi32_pd reads them back; a
    // double holds every int exactly, so the comparison below is exact.
    const __m128i i = _mm_cvttpd_epi32(a.v);
    const __m128d below = _mm_cmplt_pd(_mm_cvtepi32_pd(i), a.v);
    Store(_mm_sub_epi32(i, LowInts(below)), out);
  }
  friend void FloorToIntsPlusOne(D2 a, int* out) {
    const __m128i i = _mm_cvttpd_epi32(a.v);
    const __m128d above = _mm_cmpgt_pd(_mm_cvtepi32_pd(i), a.v);
    Store(_mm_sub_epi32(_mm_add_epi32(i, LowInts(above)), _mm_set1_epi32(-1)), out);
  }
  double operator[](int i) const {
    // _mm_store_pd needs a 16-byte boundary, hence the alignas; i must be 0 or 1.
    alignas(16) double d[2];
    _mm_store_pd(d, v);
    return d[i];
  }

 private:
  // A two-lane mask as -1 or 0 in the low two ints.
  static __m128i LowInts(__m128d mask) {
    // A double's mask fills two ints, so the register reads m0 m0 m1 m1. The shuffle takes ints 0,
    // 2, 1, 3, which puts m0 m1 in the low half, in line with the ints from _mm_cvttpd_epi32.
    return _mm_shuffle_epi32(_mm_castpd_si128(mask), _MM_SHUFFLE(3, 1, 2, 0));
  }
  static void Store(__m128i i, int* out) { _mm_storel_epi64(reinterpret_cast<__m128i*>(out), i); }
};

// Four ints side by side.
struct I4 {
  __m128i v;
  // This load and the store below are the aligned forms: p and out must lie on a 16-byte boundary,
  // or the access can fault. F4 takes any float address.
  static I4 Load(const int* p) { return {_mm_load_si128(reinterpret_cast<const __m128i*>(p))}; }
  friend void Store(I4 a, int* out) { _mm_store_si128(reinterpret_cast<__m128i*>(out), a.v); }
  friend I4 LessOrEqual(I4 a, I4 b) {
    // SSE2 compares ints for greater, less and equal but not for <=, so a > b is taken and all its
    // bits flipped.
    return {_mm_xor_si128(_mm_cmpgt_epi32(a.v, b.v), _mm_set1_epi32(-1))};
  }
  friend I4 And(I4 a, I4 b) { return {_mm_and_si128(a.v, b.v)}; }
  friend I4 Select(I4 mask, I4 yes, I4 no) {
    return {_mm_or_si128(_mm_and_si128(mask.v, yes.v), _mm_andnot_si128(mask.v, no.v))};
  }
  friend I4 Min(I4 a, I4 b) { return Select({_mm_cmpgt_epi32(a.v, b.v)}, b, a); }
  friend I4 Max(I4 a, I4 b) { return Select({_mm_cmpgt_epi32(a.v, b.v)}, a, b); }
};

#else

// The same operations lane by lane.
template <class T, class Bits, int N>
struct TLanes {
  // Bits must be an unsigned integer as large as T, since Mask and On copy sizeof(T) bytes between
  // the two.
  static constexpr int kLanes = N;
  T v[N];
  template <class Op>
  static TLanes Each(Op op) {
    TLanes r;
    for (int i = 0; i < N; ++i) r.v[i] = op(i);
    return r;
  }
  static T Mask(bool on) {
    const Bits b = on ? ~Bits(0) : 0;
    T t;
    // Copied as bits because all ones is a NaN in a float or double; converting the number would
    // lose the pattern. On likewise tests the bits and takes a lane with any bit set as true.
    std::memcpy(&t, &b, sizeof t);
    return t;
  }
  static bool On(T t) {
    Bits b;
    std::memcpy(&b, &t, sizeof t);
    return b != 0;
  }
  static TLanes All(T a) {
    return Each([&](int) { return a; });
  }
  static TLanes Steps(double start) {
    return Each([&](int i) { return T(start + i); });
  }
  static TLanes Load(const T* p) {
    return Each([&](int i) { return p[i]; });
  }
  static TLanes Ints(const int* p, int base) {
    // The unsigned subtraction wraps as _mm_sub_epi32 does, where an overflowing signed one would
    // be undefined.
    return Each([&](int i) { return T(std::int32_t(std::uint32_t(p[i]) - std::uint32_t(base))); });
  }
  friend TLanes operator+(TLanes a, TLanes b) {
    return Each([&](int i) { return a.v[i] + b.v[i]; });
  }
  friend TLanes operator-(TLanes a, TLanes b) {
    return Each([&](int i) { return a.v[i] - b.v[i]; });
  }
  friend TLanes operator*(TLanes a, TLanes b) {
    return Each([&](int i) { return a.v[i] * b.v[i]; });
  }
  friend TLanes operator/(TLanes a, TLanes b) {
    return Each([&](int i) { return a.v[i] / b.v[i]; });
  }
  friend TLanes Sqrt(TLanes a) {
    return Each([&](int i) { return T(__builtin_sqrt(a.v[i])); });
  }
  friend TLanes Min(TLanes a, TLanes b) {
    // A comparison with NaN is false, so b is taken, as _mm_min_ps does.
    return Each([&](int i) { return a.v[i] < b.v[i] ? a.v[i] : b.v[i]; });
  }
  friend TLanes Max(TLanes a, TLanes b) {
    return Each([&](int i) { return a.v[i] > b.v[i] ? a.v[i] : b.v[i]; });
  }
  friend TLanes Abs(TLanes a) {
    return Each([&](int i) { return a.v[i] < 0 ? -a.v[i] : a.v[i]; });
  }
  friend TLanes Less(TLanes a, TLanes b) {
    return Each([&](int i) { return Mask(a.v[i] < b.v[i]); });
  }
  friend TLanes LessOrEqual(TLanes a, TLanes b) {
    return Each([&](int i) { return Mask(a.v[i] <= b.v[i]); });
  }
  friend TLanes And(TLanes a, TLanes b) {
    return Each([&](int i) { return Mask(On(a.v[i]) && On(b.v[i])); });
  }
  friend TLanes Or(TLanes a, TLanes b) {
    return Each([&](int i) { return Mask(On(a.v[i]) || On(b.v[i])); });
  }
  friend TLanes Select(TLanes mask, TLanes yes, TLanes no) {
    return Each([&](int i) { return On(mask.v[i]) ? yes.v[i] : no.v[i]; });
  }
  friend void Store(TLanes a, T* out) {
    for (int i = 0; i < N; ++i) out[i] = a.v[i];
  }
  friend void StoreBytes(TLanes a, std::uint8_t* out) {
    for (int i = 0; i < N; ++i) {
      const T x = a.v[i] + T(0.5);
      // The bounds are tested before the cast because converting a value outside the int range is
      // undefined; a NaN fails x > 0 and gives 0.
      out[i] = std::uint8_t(x > 0 ? (x < 255 ? int(x) : 255) : 0);
    }
  }
  friend void CeilToInts(TLanes a, int* out) {
    for (int i = 0; i < N; ++i) out[i] = int(a.v[i]) + (T(int(a.v[i])) < a.v[i]);
  }
  friend void FloorToIntsPlusOne(TLanes a, int* out) {
    for (int i = 0; i < N; ++i) out[i] = int(a.v[i]) - (T(int(a.v[i])) > a.v[i]) + 1;
  }
  T operator[](int i) const { return v[i]; }
};
using F4 = TLanes<float, std::uint32_t, 4>;
using D2 = TLanes<double, std::uint64_t, 2>;
using I4 = TLanes<int, std::uint32_t, 4>;

#endif
