#include "core/pen_angles.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/ink_tip.h"

namespace {

// Sines of 0 to 90 degrees in angle steps, worked out by the compiler from
// their series: the same constants in every build, so that the tip's
// direction, like the rest of the brush, comes from plain arithmetic and
// the same events give the same pixels everywhere (a library's sine may
// differ in its last bit from one CPU to the next).
constexpr int kQuarter = 90 * kAngleStepsPerDegree;
constexpr std::array<double, kQuarter + 1> kSines = [] {
  std::array<double, kQuarter + 1> sines{};
  constexpr double kPi = 3.14159265358979323846;
  for (int i = 0; i <= kQuarter; ++i) {
    const double x = kPi / 2 * i / kQuarter, x2 = x * x;
    double term = x, sum = x;
    for (int n = 1; n <= 14; ++n) {
      term *= -x2 / ((2 * n) * (2 * n + 1));
      sum += term;
    }
    sines[i] = sum;
  }
  sines[kQuarter] = 1;
  return sines;
}();

double Sine(int steps) {
  int s = steps % (4 * kQuarter);
  if (s < 0) s += 4 * kQuarter;
  if (s >= 2 * kQuarter) return -Sine(s - 2 * kQuarter);
  return kSines[s <= kQuarter ? s : 2 * kQuarter - s];
}

double Cosine(int steps) {
  return Sine(steps + kQuarter);
}

// A lean whose tangent reaches this (20 degrees) sets the tip's side fully;
// less leans it only part of the way from the usual hold, so that a pen held
// nearly upright does not swing the tip about with every small wobble.
constexpr double kFullLean = 0.36397023426620234;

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
    // The pen's top leans along (tan xTilt, tan yTilt) over the paper; the
    // tip points the other way, mixed with the usual hold for a slight lean.
    const double lx = Sine(tilt->X) / Cosine(tilt->X), ly = Sine(tilt->Y) / Cosine(tilt->Y);
    const double length = std::sqrt(lx * lx + ly * ly);
    const double share = std::min(1.0, length / kFullLean);
    x += (-lx / length - x) * share;
    y += (-ly / length - y) * share;
    const double n = std::sqrt(x * x + y * y);
    if (!(n > 1e-9)) return {};  // a slight lean straight against the hold: no side to tell
    x /= n, y /= n;
  }
  if (turned) {
    // Clockwise on the paper, whose y axis points down.
    const double c = Cosine(*rotation), s = Sine(*rotation);
    const double tx = x * c - y * s, ty = x * s + y * c;
    x = tx, y = ty;
  }
  return {x, y};
}
