#include "core/pen_angles.h"

#include <algorithm>
#include <cmath>

#include "core/ink_tip.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerStep = kPi / 180 / kAngleStepsPerDegree;
// A lean of this many degrees or more sets the tip's side fully; less
// leans it only part of the way from the usual hold, so that a pen held
// nearly upright does not swing the tip about with every small wobble.
constexpr double kFullLeanDegrees = 20;

}  // namespace

int AngleSteps(double degrees, int limit) {
  if (std::isnan(degrees)) return 0;
  const double steps = std::clamp(degrees * kAngleStepsPerDegree, -double(limit), double(limit));
  return static_cast<int>(std::lround(steps));
}

TTipHold PenTipHold(const std::optional<TPenTilt>& tilt, const std::optional<int>& rotation) {
  const bool leaning = tilt && (tilt->X != 0 || tilt->Y != 0);
  const bool turned = rotation && *rotation != 0;
  if (!leaning && !turned) return {};
  double x = kHeldTipX, y = kHeldTipY;
  if (leaning) {
    // The pen's top leans along (tan xTilt, tan yTilt) over the paper.
    const double lx = std::tan(tilt->X * kRadiansPerStep), ly = std::tan(tilt->Y * kRadiansPerStep);
    const double length = std::sqrt(lx * lx + ly * ly);
    const double lean = std::atan(length) * 180 / kPi;
    const double share = std::min(1.0, lean / kFullLeanDegrees);
    // Turned from the usual hold toward the lean's side the shorter way.
    const double held = std::atan2(y, x);
    const double turn = std::remainder(std::atan2(-ly, -lx) - held, 2 * kPi);
    x = std::cos(held + turn * share), y = std::sin(held + turn * share);
  }
  if (turned) {
    // Clockwise on the paper, whose y axis points down.
    const double a = *rotation * kRadiansPerStep, c = std::cos(a), s = std::sin(a);
    const double tx = x * c - y * s, ty = x * s + y * c;
    x = tx, y = ty;
  }
  return {x, y};
}
