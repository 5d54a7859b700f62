#include "core/ink_raster.h"

#include "core/simd.h"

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
  int sides = 0;
  for (const double sign : {-1.0, 1.0}) {
    const double nx = SideNormalX(sign), ny = SideNormalY(sign);
    const double px = t_.X0 + r0 * nx, py = t_.Y0 + r0 * ny;
    const double qx = t_.X1 + r1 * nx, qy = t_.Y1 + r1 * ny;
    if (py == qy) continue;  // level: the chords hold its ends
    cut.Sides[sides++] = {px, py, (qx - px) / (qy - py), std::min(py, qy), std::max(py, qy)};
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

TTaperShape::TStartDiscRow TTaperShape::StartDiscRow(double y) const {
  D2 lo, hi;
  TStartDiscRow row;
  ConeRows(D2::All(y), &lo, &hi, &row.Inside);
  row.Lo = lo[0], row.Hi = hi[0];
  return row;
}

// A row touches the shape when its pixels' centres come within half a
// pixel's diagonal of it.
double TTaperShape::Top() const {
  return std::floor(std::min(t_.Y0 - t_.R0, t_.Y1 - t_.R1) - kHalfDiagonal - 0.5);
}

double TTaperShape::Bottom() const {
  return std::floor(std::max(t_.Y0 + t_.R0, t_.Y1 + t_.R1) + kHalfDiagonal - 0.5) + 1;
}

namespace {

// Half the chords of a circle of squared radius rr at heights y, or
// -infinity where the line misses it.
template <class V>
V HalfChords(V rr, V centreY, V y) {
  const V dy = y - centreY;
  const V hh = rr - dy * dy;
  const V h = Sqrt(Max(hh, V::All(0)));
  return Select(LessOrEqual(V::All(0), hh), h, V::All(-HUGE_VAL));
}

// Floats carry every coordinate within this reach to well under 1/100 px.
constexpr double kFloatReach = 1 << 16;

}  // namespace

// A row cut's terms, each in every lane, made once per run of rows.
template <class V>
struct TTaperShape::TCutLanes {
  struct TChord {
    V X, Y, RR;
  };
  struct TSide {
    V PX, PY, Slope, Low, High;
  };
  TChord Chords[2];
  TSide Sides[2];
  int SideCount = 0;

  explicit TCutLanes(const TRowCut& cut) {
    for (int i = 0; i < 2; ++i) {
      const TRowCut::TChord& c = cut.Chords[i];
      Chords[i] = {V::All(c.X), V::All(c.Y), V::All(c.RR)};
    }
    for (const TRowCut::TSide& s : cut.Sides) {
      if (s.Low > s.High) continue;  // no side
      Sides[SideCount++] = {V::All(s.PX), V::All(s.PY), V::All(s.Slope), V::All(s.Low),
                            V::All(s.High)};
    }
  }
  // [*lo, *hi] at heights y, and the start disc's half chords.
  void Cut(V y, V* lo, V* hi, V* startChord) const {
    const V h0 = HalfChords(Chords[0].RR, Chords[0].Y, y);
    const V h1 = HalfChords(Chords[1].RR, Chords[1].Y, y);
    *startChord = h0;
    *lo = Min(Chords[0].X - h0, Chords[1].X - h1);
    *hi = Max(Chords[0].X + h0, Chords[1].X + h1);
    for (int i = 0; i < SideCount; ++i) {
      const TSide& s = Sides[i];
      const V x = s.PX + (y - s.PY) * s.Slope;
      const V on = And(LessOrEqual(s.Low, y), LessOrEqual(y, s.High));
      *lo = Min(*lo, Select(on, x, V::All(HUGE_VAL)));
      *hi = Max(*hi, Select(on, x, V::All(-HUGE_VAL)));
    }
  }
};

template <class V>
void TTaperShape::ConeRows(V y, V* lo, V* hi, bool* inside) const {
  const V none = V::All(HUGE_VAL), all = V::All(-HUGE_VAL);
  *inside = true;
  *lo = none, *hi = all;
  if (one_disc_) {
    if (start_holds_all_) *lo = all, *hi = none;
    return;
  }
  // Each term of k is >= 0 on a half-line of x from or to its root; a level
  // one holds all or none of the row.
  const V dy = y - V::All(t_.Y0);
  V from[2], to[2];
  for (int i = 0; i < 2; ++i) {
    const THalfLine& f = fronts_[i];
    const V root = V::All(t_.X0) - dy * V::All(f.RiseOverSlope);
    from[i] = f.Direction > 0 ? root : all;
    to[i] = f.Direction < 0 ? root : none;
    if (f.Direction == 0) {
      const V empty = Less(dy * V::All(f.Rise), V::All(0));
      from[i] = Select(empty, none, from[i]), to[i] = Select(empty, all, to[i]);
    }
  }
  if (sin_ >= 0) {
    // k is the smaller term: k >= 0 where both are, an interval; the start
    // disc has the rest.
    *inside = false;
    *lo = Max(from[0], from[1]), *hi = Min(to[0], to[1]);
    return;
  }
  // k is the larger term: k < 0 where neither is >= 0, between the two
  // half-lines' complements (a term >= 0 nowhere leaves everything).
  *lo = all, *hi = none;
  for (int i = 0; i < 2; ++i) {
    const V some = LessOrEqual(from[i], to[i]);
    if (fronts_[i].Direction > 0)
      *hi = Select(some, Min(*hi, from[i]), *hi);
    else if (fronts_[i].Direction < 0)
      *lo = Select(some, Max(*lo, to[i]), *lo);
    else
      *lo = Select(some, none, *lo), *hi = Select(some, all, *hi);
  }
}

void TTaperShape::PlanRows(int top, int count, const TRect& clip, const TDisc* laid,
                           TRowPlan* plans) const {
  auto near = [](double v) { return std::fabs(v) < kFloatReach; };
  const bool inFloats = near(t_.X0) && near(t_.Y0) && near(t_.X1) && near(t_.Y1) && near(t_.R0) &&
                        near(t_.R1) && near(clip.Left) && near(clip.Right) && near(top) &&
                        near(top + count) &&
                        (!laid || (near(laid->X) && near(laid->Y) && near(laid->R)));
  if (inFloats)
    PlanRowsIn<F4>(top, count, clip, laid, plans);
  else
    PlanRowsIn<D2>(top, count, clip, laid, plans);
}

template <class V>
void TTaperShape::PlanRowsIn(int top, int count, const TRect& clip, const TDisc* laid,
                             TRowPlan* plans) const {
  constexpr int kLanes = V::kLanes;
  const double skipRadius = laid ? laid->R - kHalfDiagonal : 0;
  const double skipSquare = skipRadius > 0 ? skipRadius * skipRadius : -1;
  const bool laidIsStart = laid && skipRadius > 0 && laid->X == t_.X0 && laid->Y == t_.Y0 &&
                           laid->R == t_.R0 && shrunk_.Chords[0].RR == skipSquare;
  const V left = V::All(clip.Left), right = V::All(clip.Right);
  const V lastLeft = left - V::All(1), lastRight = right - V::All(1);
  const V half = V::All(0.5);
  // Pixel x has its centre at x + 0.5: the centres from lo to hi are the
  // pixels from ceil(lo - 0.5) to floor(hi - 0.5). An empty interval
  // (lo > hi, infinite or not) gives an empty range.
  auto first = [&](V v, int* out) {  // ceil(v - 0.5) within the clip
    CeilToInts(Min(Max(v - half, left), right), out);
  };
  auto end = [&](V v, int* out) {  // floor(v - 0.5) + 1 within the clip
    FloorToIntsPlusOne(Min(Max(v - half, lastLeft), lastRight), out);
  };
  const TCutLanes<V> grown(grown_), shrunk(shrunk_);
  const V skipSquareLanes = V::All(skipSquare);
  const V laidX = V::All(laid ? laid->X : 0), laidY = V::All(laid ? laid->Y : 0);
  for (int row = 0; row < count; row += kLanes) {
    const V y = V::Steps(top + row + 0.5);
    V lo, hi, inL, inR, startChord;
    grown.Cut(y, &lo, &hi, &startChord);
    shrunk.Cut(y, &inL, &inR, &startChord);
    V coneLo = V::All(HUGE_VAL), coneHi = V::All(-HUGE_VAL);  // centres the start disc alone covers
    V skipLo = coneLo, skipHi = coneHi;                       // centres it laid wholly
    if (laid) {
      bool inside;
      V cLo, cHi;
      ConeRows(y, &cLo, &cHi, &inside);
      if (inside) {
        coneLo = cLo, coneHi = cHi;
      } else {
        lo = Max(lo, cLo), hi = Min(hi, cHi);
      }
      // Laid on the start disc, the shrunk cut has its chord already.
      const V h = laidIsStart ? startChord : HalfChords(skipSquareLanes, laidY, y);
      skipLo = laidX - h, skipHi = laidX + h;
    }
    // Each bound on its own within the clip, then within the row's range.
    int x0[kLanes], x1[kLanes], in0[kLanes], in1[kLanes];
    int skip0[kLanes], skip1[kLanes], cone0[kLanes], cone1[kLanes];
    first(lo, x0), end(hi, x1), first(inL, in0), end(inR, in1);
    first(skipLo, skip0), end(skipHi, skip1), first(coneLo, cone0), end(coneHi, cone1);
    for (int k = 0; k < kLanes && row + k < count; ++k) {
      TRowPlan& p = plans[row + k];
      p.X0 = x0[k], p.X1 = std::max(x0[k], x1[k]);
      auto within = [&](int v) { return std::min(std::max(v, p.X0), p.X1); };
      p.In0 = within(in0[k]), p.In1 = std::max(p.In0, within(in1[k]));
      p.Skip0 = within(skip0[k]), p.Skip1 = std::max(p.Skip0, within(skip1[k]));
      p.Cone0 = within(cone0[k]), p.Cone1 = std::max(p.Cone0, within(cone1[k]));
    }
  }
}
