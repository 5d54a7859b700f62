#include "core/ink_footprint.h"

#include <algorithm>
#include <cmath>

#include "core/brush_clock.h"

namespace {

// The width answers a hand that speeds up within a few ms (a flick, a hand
// already moving as the brush lands, is slim from its first report) and one
// that slows down within a few tens of ms.
constexpr double kSpeedUpTauMs = 8;
constexpr double kSpeedTauMs = 40;
constexpr double kHeadingTauMs = 20;          // the heading follows the last turns quickly
constexpr std::int64_t kLongestGapMs = 4096;  // after this, every filter has settled

}  // namespace

double FilterRemains(double tau, std::int64_t ms) {
  // Exponentiation by squaring: the same products for the same gap.
  double base = 1 - 1 / tau, result = 1;
  for (std::int64_t n = std::clamp<std::int64_t>(ms, 0, kLongestGapMs); n > 0; n >>= 1) {
    if (n & 1) result *= base;
    base *= base;
  }
  return result;
}

void TInkMotion::Start(double x, double y, std::int64_t t) {
  *this = TInkMotion();
  x_ = x, y_ = y;
  now_ = last_moved_ = t;
}

void TInkMotion::Advance(double x, double y, std::int64_t t) {
  const double dx = x - x_, dy = y - y_;
  if (dx != 0 || dy != 0) last_moved_ = std::max(t, now_);
  x_ = x, y_ = y;
  pending_dx_ += dx, pending_dy_ += dy;
  pending_ += std::sqrt(dx * dx + dy * dy);
  const std::int64_t ms = t - now_;
  if (ms <= 0) return;  // same millisecond: counted with the next one
  now_ = t;
  // The movement is spread evenly over the gap; the filter moves toward its
  // speed by the share the gap's milliseconds take.
  const double s = pending_ * 1000 / double(ms);
  const double sx = pending_dx_ * 1000 / double(ms), sy = pending_dy_ * 1000 / double(ms);
  pending_ = pending_dx_ = pending_dy_ = 0;
  const double keep = FilterRemains(s > speed_ ? kSpeedUpTauMs : kSpeedTauMs, ms),
               keepHeading = FilterRemains(kHeadingTauMs, ms);
  speed_ = s + (speed_ - s) * keep;
  vx_ = sx + (vx_ - sx) * keepHeading;
  vy_ = sy + (vy_ - sy) * keepHeading;
}

double SpeedShare(double speed) {
  const double q = speed / 750;
  return 0.3 + 0.7 / (1 + q * q);
}

double PressureShare(int pressure) {
  constexpr double kHairline = 51, kRange = kPressureOne - kHairline;
  if (pressure >= kPressureOne) return 1;
  if (pressure <= kHairline) return 0.03;
  const double missing = (kRange - (pressure - kHairline)) / kRange;
  return std::max(1 - missing * missing, 0.03);
}

double InkBodyWidth(int brushSize) {
  return std::max(brushSize, 1) + 5.0;
}

double SweepLength(double speed, double body) {
  return std::min(speed * 0.01 + 1.4 * body, 2.5 * body + 20);
}
