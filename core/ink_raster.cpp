#include "core/ink_raster.h"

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
  } else {
    ux_ = dx / length_, uy_ = dy / length_;
    inverse_length_ = 1 / length_;
    sin_ = (t_.R0 - t_.R1) / length_;
    cos_ = std::sqrt(1 - sin_ * sin_);
    cos_length_ = cos_ * length_;
    for (const double turn : {-1.0, 1.0}) {
      THalfLine& f = fronts_[turn > 0];
      f.Slope = cos_ * ux_ + turn * sin_ * uy_;
      f.Rise = cos_ * uy_ - turn * sin_ * ux_;
      f.Direction = std::fabs(f.Slope) < 1e-12 ? 0 : f.Slope > 0 ? 1 : -1;
      f.RiseOverSlope = f.Direction != 0 ? f.Rise / f.Slope : 0;
    }
    for (const int side : {0, 1}) {
      const double sign = side ? 1 : -1;
      side_slant_[side] = std::min(std::fabs(SideNormalX(sign)), std::fabs(SideNormalY(sign)));
    }
  }
  grown_ = Prepare(kHalfDiagonal);
  shrunk_ = Prepare(-kHalfDiagonal);
}

TTaperShape::TRowCut TTaperShape::Prepare(double grow) const {
  TRowCut cut;
  const double r0 = t_.R0 + grow, r1 = t_.R1 + grow;
  auto chord = [](double x, double y, double r) {
    return TRowCut::TChord{x, y, r, r < 0 ? -1.0 : r * r};
  };
  cut.Chords[0] = chord(t_.X0, t_.Y0, r0);
  if (one_disc_) return cut;
  if (r0 < 0 || r1 < 0) {
    if (r1 > r0) cut.Chords[1] = chord(t_.X1, t_.Y1, r1);
    return cut;
  }
  cut.Chords[1] = chord(t_.X1, t_.Y1, r1);
  for (const double sign : {-1.0, 1.0}) {
    const double nx = SideNormalX(sign), ny = SideNormalY(sign);
    const double px = t_.X0 + r0 * nx, py = t_.Y0 + r0 * ny;
    const double qx = t_.X1 + r1 * nx, qy = t_.Y1 + r1 * ny;
    if (py == qy) continue;  // level: the chords hold its ends
    cut.Sides[cut.SideCount++] = {px, py, (qx - px) / (qy - py), std::min(py, qy),
                                  std::max(py, qy)};
  }
  return cut;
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
  *nx = SideNormalX(sign);
  *ny = SideNormalY(sign);
  return side * cos_ + along * sin_ - t_.R0;
}

bool TTaperShape::RowInterval(double y, double grow, double* left, double* right) const {
  return Prepare(grow).Interval(y, left, right);
}

double TTaperShape::Top() const {
  return std::floor(std::min(t_.Y0 - t_.R0, t_.Y1 - t_.R1) - 1);
}

double TTaperShape::Bottom() const {
  return std::ceil(std::max(t_.Y0 + t_.R0, t_.Y1 + t_.R1) + 1);
}
