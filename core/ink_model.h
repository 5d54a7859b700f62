// The ink of the ink brush: how much ink a press loads and a stroke uses up,
// the dry streaks (かすれ) of a brush running low, and how ink lies over the
// paper. Pure C++; the streaks come from a seed made of the stroke's own
// events, so the same stroke always dries the same way.
#pragma once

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
// path because a bristle keeps its place across it.
class TBristles {
 public:
  // Bristles for a brush body of `body` px.
  void Reset(std::uint64_t seed, double body);
  // Sets the ink of each bristle at `along` px of the path with `dryness`.
  void Wet(double dryness, double along);
  // Ink at `across` (-1 to 1 over the footprint), between the two nearest
  // bristles.
  double InkAt(double across) const;
  int Count() const { return int(ink_.size()) - 1; }

 private:
  double Noise(int bristle, std::int64_t step) const;

  std::uint64_t seed_ = 0;
  std::vector<double> ink_;  // one per bristle and one beyond the last
};

// Ink of `alpha` (0..255) in `ink` (0xFFRRGGBB) laid over `paper`
// (0xFFRRGGBB): per channel, paper + (ink - paper) * alpha / 255, rounded.
inline std::uint32_t LayInk(std::uint32_t paper, std::uint32_t ink, unsigned alpha) {
  if (alpha >= 255) return ink;
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int p = int((paper >> shift) & 0xFF), i = int((ink >> shift) & 0xFF);
    const int v = p * 255 + (i - p) * int(alpha);  // 0 .. 65025
    out |= std::uint32_t((v + 127) / 255) << shift;
  }
  return out;
}

// Opacity (0..255) of coverage `cover` (0..255) at ink density `percent`.
inline unsigned InkAlpha(unsigned cover, int percent) {
  return (cover * unsigned(percent) + 50) / 100;
}
