#include "core/ink_raster.h"

double HalfPlaneCoverage(double d, double nx, double ny) {
  // The inner side is where n . (p - centre) <= -d. Over the pixel, n . p is
  // the sum of two uniform variables of widths a >= b: its distribution is a
  // trapezoid with ramps of width b at both ends.
  double a = std::fabs(nx), b = std::fabs(ny);
  if (a < b) std::swap(a, b);
  const double t = -d;
  const double half = 0.5 * (a + b);
  if (t <= -half) return 0;
  if (t >= half) return 1;
  if (b < 1e-12) return 0.5 + t / a;
  const double flat = 0.5 * (a - b);
  if (t < -flat) {
    const double s = t + half;
    return s * s / (2 * a * b);
  }
  if (t > flat) {
    const double s = half - t;
    return 1 - s * s / (2 * a * b);
  }
  return 0.5 + t / a;
}

TTaperShape::TTaperShape(const TTaper& t) : t_(t) {
  t_.R0 = std::max(t_.R0, 0.0);
  t_.R1 = std::max(t_.R1, 0.0);
  const double dx = t_.X1 - t_.X0, dy = t_.Y1 - t_.Y0;
  length_ = std::sqrt(dx * dx + dy * dy);
  one_disc_ = length_ <= std::fabs(t_.R0 - t_.R1);
  if (one_disc_) {
    start_holds_all_ = t_.R0 >= t_.R1;
    // The smaller disc lies inside the larger: only the larger counts.
    if (t_.R1 > t_.R0) t_.X0 = t_.X1, t_.Y0 = t_.Y1, t_.R0 = t_.R1;
    t_.X1 = t_.X0, t_.Y1 = t_.Y0, t_.R1 = t_.R0;
    length_ = 0;
    return;
  }
  ux_ = dx / length_, uy_ = dy / length_;
  sin_ = (t_.R0 - t_.R1) / length_;
  cos_ = std::sqrt(1 - sin_ * sin_);
}

double TTaperShape::Distance(double px, double py, double* nx, double* ny) const {
  const double qx = px - t_.X0, qy = py - t_.Y0;
  auto fromDisc = [&](double ox, double oy, double r) {
    const double len = std::sqrt(ox * ox + oy * oy);
    if (len > 0) {
      *nx = ox / len, *ny = oy / len;
    } else {
      *nx = 1, *ny = 0;
    }
    return len - r;
  };
  if (one_disc_) return fromDisc(qx, qy, t_.R0);
  const double along = qx * ux_ + qy * uy_;
  const double across = qy * ux_ - qx * uy_;  // positive to the left of the axis
  const double side = std::fabs(across);
  const double k = cos_ * along - sin_ * side;
  if (k < 0) return fromDisc(qx, qy, t_.R0);
  if (k > cos_ * length_) return fromDisc(px - t_.X1, py - t_.Y1, t_.R1);
  // On a side: the normal leans back toward the start by the taper's slope.
  const double sign = across < 0 ? -1 : 1;
  *nx = -uy_ * sign * cos_ + ux_ * sin_;
  *ny = ux_ * sign * cos_ + uy_ * sin_;
  return side * cos_ + along * sin_ - t_.R0;
}

double TTaperShape::Coverage(int x, int y) const {
  double nx, ny;
  const double d = Distance(x + 0.5, y + 0.5, &nx, &ny);
  return HalfPlaneCoverage(d, nx, ny);
}

bool TTaperShape::RowInterval(double y, double grow, double* left, double* right) const {
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  const double r0 = t_.R0 + grow, r1 = t_.R1 + grow;
  auto chord = [&](double cx, double cy, double r) {
    const double dy = y - cy;
    if (r < 0 || std::fabs(dy) > r) return;
    const double h = std::sqrt(r * r - dy * dy);
    lo = std::min(lo, cx - h), hi = std::max(hi, cx + h);
  };
  chord(t_.X0, t_.Y0, r0);
  if (one_disc_) {
  } else if (r0 < 0 || r1 < 0) {
    // Shrunk past one end's radius: the larger disc alone is a safe inner part.
    if (r1 > r0) chord(t_.X1, t_.Y1, r1);
  } else {
    chord(t_.X1, t_.Y1, r1);
    // The two tangent sides, from the touching point on one disc to the
    // other's; the normal of the grown shape's sides is the same.
    for (const double sign : {-1.0, 1.0}) {
      const double nx = -uy_ * sign * cos_ + ux_ * sin_;
      const double ny = ux_ * sign * cos_ + uy_ * sin_;
      const double px = t_.X0 + r0 * nx, py = t_.Y0 + r0 * ny;
      const double qx = t_.X1 + r1 * nx, qy = t_.Y1 + r1 * ny;
      if ((y - py) * (y - qy) > 0 || py == qy) continue;
      const double x = px + (y - py) * (qx - px) / (qy - py);
      lo = std::min(lo, x), hi = std::max(hi, x);
    }
  }
  if (lo > hi) return false;
  *left = lo, *right = hi;
  return true;
}

double TTaperShape::Top() const {
  return std::floor(std::min(t_.Y0 - t_.R0, t_.Y1 - t_.R1) - 1);
}

double TTaperShape::Bottom() const {
  return std::ceil(std::max(t_.Y0 + t_.R0, t_.Y1 + t_.R1) + 1);
}

double TTaperShape::Across(double px, double py) const {
  const double qx = px - t_.X0, qy = py - t_.Y0;
  const double across = qy * ux_ - qx * uy_;
  const double share = length_ > 0 ? std::clamp(Along(px, py) / length_, 0.0, 1.0) : 0.0;
  const double r = t_.R0 + (t_.R1 - t_.R0) * share;
  return r > 0 ? std::clamp(across / r, -1.0, 1.0) : 0.0;
}
