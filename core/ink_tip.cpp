#include "core/ink_tip.h"

#include <algorithm>
#include <cmath>

#include "core/ink_footprint.h"

namespace {

// How far the path drags the tip toward trailing straight behind: the tip
// settles between where it is held and behind the hand, this weight of the
// way toward behind.
constexpr double kDrag = 0.35;
// The path over which the tip turns most of the way toward where the drag
// takes it, in belly radii.
constexpr double kDragLength = 1.0;
// Just after landing the belly is this share of its radius at rest, and it
// spreads out with this time constant (ms) while the brush is pressed in.
constexpr double kLandingShare = 0.4;
constexpr double kPressInMs = 25;
// A moving belly may widen by this share of its full radius per px of path.
constexpr double kWidenPerPx = 0.05;
// A resting brush spreads by at most this share, with this time constant.
constexpr double kRestSpread = 0.3;
constexpr double kRestSpreadMs = 60;
// A pause shorter than this is a slow hand between reports, not a rest.
constexpr std::int64_t kRestAfterMs = 16;
// The finest a belly gets: a thread one pixel wide.
constexpr double kThinnest = 0.5;

}  // namespace

TDroplet Between(const TDroplet& a, const TDroplet& b, double s) {
  auto mix = [s](double u, double v) { return u + (v - u) * s; };
  return {mix(a.BX, b.BX), mix(a.BY, b.BY), mix(a.BR, b.BR),
          mix(a.TX, b.TX), mix(a.TY, b.TY), mix(a.TR, b.TR)};
}

void TBrushTip::Press(double x, double y, double full, double still, std::int64_t t) {
  x_ = x, y_ = y;
  full_ = full;
  pressed_ = moved_at_ = t;
  has_moved_ = false;
  dx_ = hold_x_, dy_ = hold_y_;
  belly_ = moving_ = std::max(kThinnest, kLandingShare * still);
}

void TBrushTip::Hold(double dx, double dy) {
  const double length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0)) {
    hold_x_ = kHeldTipX, hold_y_ = kHeldTipY;  // held as a writer holds it
    return;
  }
  hold_x_ = dx / length, hold_y_ = dy / length;
}

bool TBrushTip::Step(double x, double y, double still, double target, std::int64_t t) {
  const double mx = x - x_, my = y - y_;
  const double length = std::sqrt(mx * mx + my * my);
  const bool moved = length > 0;
  if (!has_moved_) {
    // Pressed in since it landed.
    const double pressed = 1 - FilterRemains(kPressInMs, t - pressed_);
    belly_ = std::max(kThinnest, still * (kLandingShare + (1 - kLandingShare) * pressed));
    moving_ = belly_;
  }
  if (moved) {
    Drag(mx, my, length);
    const double widened = belly_ + kWidenPerPx * full_ * length;
    belly_ = std::max(kThinnest, std::min(target, widened));
    moving_ = belly_;
    moved_at_ = t;
    has_moved_ = true;
  } else if (has_moved_) {
    // At rest: a little spread, never beyond what the pressure allows.
    const double spread =
        1 + kRestSpread * (1 - FilterRemains(kRestSpreadMs, t - moved_at_ - kRestAfterMs));
    belly_ = std::max(kThinnest, std::min(still, moving_ * spread));
  }
  x_ = x, y_ = y;
  return moved;
}

// The tip turns toward a direction between its held one and straight behind
// the movement, by a share that grows with the path length.
void TBrushTip::Drag(double mx, double my, double length) {
  double tx = hold_x_ - kDrag * mx / length, ty = hold_y_ - kDrag * my / length;
  const double t = std::sqrt(tx * tx + ty * ty);
  if (!(t > 1e-9)) return;  // straight back along the held direction: no pull
  tx /= t, ty /= t;
  const double share = length / (kDragLength * full_ + length);
  double nx = dx_ + (tx - dx_) * share, ny = dy_ + (ty - dy_) * share;
  const double n = std::sqrt(nx * nx + ny * ny);
  if (!(n > 1e-9)) return;
  dx_ = nx / n, dy_ = ny / n;
}

bool TBrushTip::Resting(std::int64_t t) const {
  return !has_moved_ || t - moved_at_ > kRestAfterMs;
}

TDroplet TBrushTip::Footprint() const {
  return FootprintAt(x_, y_, belly_);
}

TDroplet TBrushTip::FootprintAt(double x, double y, double belly) const {
  const double reach = kTipReach * belly;
  return {x, y, belly, x + reach * dx_, y + reach * dy_, std::max(kThinnest, kTipRadius * belly)};
}
