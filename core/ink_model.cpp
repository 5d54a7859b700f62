#include "core/ink_model.h"

#include <algorithm>
#include <cmath>

namespace {

// Ink used per px of path: a little at any speed, more the faster the brush
// is dragged (a fast brush leaves the paper before the ink flows), so that a
// long or fast stroke of a character runs dry toward its end.
constexpr double kUseBase = 0.15;
constexpr double kUsePerPx = 1.0 / 1000;
// Below this load the brush starts to break into streaks.
constexpr double kDryLoad = 0.5;
// A streak keeps its ink over about this length of path, then changes.
constexpr double kStreakStep = 56;
// At the driest, this share of the bristles is out of ink.
constexpr double kMostDry = 0.8;
// Width of the fade between a bristle with ink and one without.
constexpr double kStreakSoftness = 0.08;
// How much of the dryness the hairs at the tip's edge and at the belly's
// edge feel.
constexpr double kTipSideDryness = 0.55, kBellySideDryness = 1.45;

std::uint64_t Mix(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void TInkLoad::Use(double length, double speed) {
  load_ = std::max(0.0, load_ - length * (kUseBase + speed / 1000) * kUsePerPx);
}

double TInkLoad::Dryness() const {
  return std::clamp((kDryLoad - load_) / kDryLoad, 0.0, 1.0);
}

std::uint64_t InkSeed(std::int64_t x, std::int64_t y, std::int64_t t, int pressure) {
  std::uint64_t h = Mix(std::uint64_t(x));
  h = Mix(h ^ std::uint64_t(y));
  h = Mix(h ^ std::uint64_t(t));
  return Mix(h ^ std::uint64_t(pressure));
}

void TBristles::Reset(std::uint64_t seed, double body) {
  seed_ = seed;
  // About one bristle per 2.5 px across, at least a handful.
  const int count = std::clamp(int(body / 2.5), 6, 64);
  ink_.assign(std::size_t(count) + 1, 1.0);
  count_ = count;
  half_count_ = 0.5 * count;
  noise_step_ = -1;
}

double TBristles::Noise(int bristle, std::int64_t step) const {
  const std::uint64_t h =
      Mix(seed_ ^ Mix(std::uint64_t(bristle) * 0x100000001B3ull ^ std::uint64_t(step)));
  return double(h >> 11) * 0x1p-53;
}

void TBristles::Wet(double dryness, double along, double tipSide) {
  if (dryness <= 0) {
    std::fill(ink_.begin(), ink_.end(), 1.0);
    return;
  }
  const double pos = std::max(along, 0.0) / kStreakStep;
  const std::int64_t step = std::int64_t(pos);
  const double f = pos - double(step);
  const double threshold = dryness * kMostDry;
  // The belly's hairs hold less ink than the tip's and run dry first.
  const double side = tipSide < 0 ? -1 : 1;
  if (step != noise_step_) {
    noise_step_ = step;
    noise_now_.resize(ink_.size());
    noise_next_.resize(ink_.size());
    for (int i = 0; i < int(ink_.size()); ++i) {
      noise_now_[std::size_t(i)] = Noise(i, step);
      noise_next_[std::size_t(i)] = Noise(i, step + 1);
    }
  }
  for (std::size_t i = 0; i < ink_.size(); ++i) {
    // Each bristle's reserve drifts slowly along the path.
    const double n = noise_now_[i] * (1 - f) + noise_next_[i] * f;
    const double across = 2 * double(i) / count_ - 1;
    const double belly = 0.5 * (1 - side * across);  // 0 at the tip's edge, 1 at the belly's
    const double own =
        threshold * (kTipSideDryness + (kBellySideDryness - kTipSideDryness) * belly);
    ink_[std::size_t(i)] = std::clamp((n - own) / kStreakSoftness + 1, 0.0, 1.0);
  }
}
