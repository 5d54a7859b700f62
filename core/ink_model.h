// The ink of the ink brush: how much ink a press loads and a stroke uses up,
// the dry streaks (かすれ) of a brush running low, and how ink lies over the
// paper. Pure C++; the streaks come from a seed made of the stroke's own
// events, so the same stroke always dries the same way.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/bitmap.h"

// The ink a brush holds: 1 after a press, used up by the path's length, the
// faster the more.
class TInkLoad {
 public:
  void Fill() { load_ = 1; }
  // A piece of path of `length` px drawn at `speed` px/s.
  void Use(double length, double speed);
  double Load() const { return load_; }
  // 0 while the brush is wet enough for solid ink, rising to 1 as it runs
  // dry.
  double Dryness() const;

 private:
  double load_ = 1;
};

// A seed from a stroke's own data (its press: position, time, pressure).
std::uint64_t InkSeed(std::int64_t x, std::int64_t y, std::int64_t t, int pressure);

// The brush's bristles across the stroke: for a dryness and a place along the
// path, how much ink each bristle still lays, 0 to 1. Streaks run along the
// path because a bristle keeps its place across it; the belly's side of the
// stroke breaks first, the tip's side last.
class TBristles {
 public:
  // Bristles for a brush body of `body` px.
  void Reset(std::uint64_t seed, double body);
  // Sets the ink of each bristle at `along` px of the path with `dryness`;
  // the hairs on the side away from the tip (`tipSide` -1 or 1 of `across`)
  // run dry first.
  void Wet(double dryness, double along, double tipSide = 1);
  // Ink at `across` (-1 to 1 over the footprint), between the two nearest
  // bristles. Inline: the brush asks it per pixel of a dry stroke.
  double InkAt(double across) const {
    const double u = (std::clamp(across, -1.0, 1.0) + 1) * half_count_;
    const int i = std::min(int(u), count_ - 1);
    const double f = u - i;
    const double* ink = ink_.data() + i;
    return ink[0] * (1 - f) + ink[1] * f;
  }
  int Count() const { return count_; }

 private:
  double Noise(int bristle, std::int64_t step) const;

  std::uint64_t seed_ = 0;
  std::vector<double> ink_;  // one per bristle and one beyond the last
  int count_ = 0;
  double half_count_ = 0;  // half the count: the bristles per unit of `across`
  // Each bristle's reserve at the ends of the current streak step, kept
  // until the path moves on to the next step.
  std::int64_t noise_step_ = -1;
  std::vector<double> noise_now_, noise_next_;
};

// Ink of `alpha` (0..255) in `ink` (0xFFRRGGBB) laid over `paper`
// (0xFFRRGGBB): per channel, paper + (ink - paper) * alpha / 255, rounded.
// Computed as (paper (255 - alpha) + ink alpha + 127) / 255, red and blue
// side by side in one word (each sum stays below 2^16); x / 255 for such
// sums is (x + 1 + (x >> 8)) >> 8, exactly.
inline std::uint32_t LayInk(std::uint32_t paper, std::uint32_t ink, unsigned alpha) {
  if (alpha >= 255) return ink;
  const std::uint32_t keep = 255 - alpha;
  std::uint32_t rb = (paper & 0xFF00FFu) * keep + (ink & 0xFF00FFu) * alpha + 0x7F007Fu;
  std::uint32_t g = ((paper >> 8) & 0xFFu) * keep + ((ink >> 8) & 0xFFu) * alpha + 0x7Fu;
  rb = ((rb + 0x10001u + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  g = ((g + 1 + (g >> 8)) >> 8) & 0xFFu;
  return 0xFF000000u | rb | (g << 8);
}

// Opacity (0..255) of coverage `cover` (0..255) at ink density `percent`.
inline unsigned InkAlpha(unsigned cover, int percent) {
  return (cover * unsigned(percent) + 50) / 100;
}
