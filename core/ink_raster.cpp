#include "core/ink_raster.h"

#include "core/simd.h"

TTaperShape::TTaperShape(const TTaper& t, double grain, std::uint32_t seed)
    : t_(t), grain_(std::max(grain, 0.0)), grain_seed_(seed) {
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
  // The grain moves edges by up to grain_: the rows' bounds allow for it.
  grown_ = Prepare(kHalfDiagonal + grain_);
  shrunk_ = Prepare(-kHalfDiagonal - grain_);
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
  return std::floor(std::min(t_.Y0 - t_.R0, t_.Y1 - t_.R1) - kHalfDiagonal - grain_ - 0.5);
}

double TTaperShape::Bottom() const {
  return std::floor(std::max(t_.Y0 + t_.R0, t_.Y1 + t_.R1) + kHalfDiagonal + grain_ - 0.5) + 1;
}

namespace {

// Floats carry every coordinate within this reach to well under 1/100 px.
constexpr double kFloatReach = 1 << 16;

}  // namespace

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

bool TTaperShape::FitsFloats(const TRect& clip, const TDisc* laid) const {
  auto near = [](double v) { return std::fabs(v) < kFloatReach; };
  return near(t_.X0) && near(t_.Y0) && near(t_.X1) && near(t_.Y1) && near(t_.R0) && near(t_.R1) &&
         near(clip.Left) && near(clip.Right) && near(clip.Top) && near(clip.Bottom) &&
         (!laid || (near(laid->X) && near(laid->Y) && near(laid->R)));
}

template <class V>
TRowPlanner<V>::TRowPlanner(const TTaperShape& shape, const TRect& clip, const TDisc* laid,
                            const TTaperShape* laidShape)
    : shape_(shape),
      grown_(shape.grown_),
      shrunk_(shape.shrunk_),
      laid_inside_(laidShape ? laidShape->shrunk_ : shape.shrunk_),
      laid_shape_(laidShape) {
  // Wholly inside the laid disc by the grain's reach too: the grain may have
  // left pixels nearer its edge short of full cover.
  const double skipRadius = laid ? laid->R - kHalfDiagonal - shape.grain_ : 0;
  const double skipSquare = skipRadius > 0 ? skipRadius * skipRadius : -1;
  const TTaper& t = shape.t_;
  laid_ = laid;
  laid_is_start_ = laid && skipRadius > 0 && laid->X == t.X0 && laid->Y == t.Y0 &&
                   laid->R == t.R0 && shape.shrunk_.Chords[0].RR == skipSquare;
  left_ = V::All(clip.Left), right_ = V::All(clip.Right);
  last_left_ = left_ - V::All(1), last_right_ = right_ - V::All(1);
  skip_square_ = V::All(skipSquare);
  laid_x_ = V::All(laid ? laid->X : 0), laid_y_ = V::All(laid ? laid->Y : 0);
}

template <class V>
void TRowPlanner<V>::Plan(int top, TRowPlans* p) const {
  const V half = V::All(0.5);
  // Pixel x has its centre at x + 0.5: the centres from lo to hi are the
  // pixels from ceil(lo - 0.5) to floor(hi - 0.5). An empty interval
  // (lo > hi, infinite or not) gives an empty range.
  auto first = [&](V v, int* out) {  // ceil(v - 0.5) within the clip
    CeilToInts(Min(Max(v - half, left_), right_), out);
  };
  auto end = [&](V v, int* out) {  // floor(v - 0.5) + 1 within the clip
    FloorToIntsPlusOne(Min(Max(v - half, last_left_), last_right_), out);
  };
  for (int row = 0; row < TRowPlans::kRows; row += V::kLanes) {
    const V y = V::Steps(top + row + 0.5);
    V lo, hi, inL, inR, startChord;
    grown_.Cut(y, &lo, &hi, &startChord);
    shrunk_.Cut(y, &inL, &inR, &startChord);
    V coneLo = V::All(HUGE_VAL), coneHi = V::All(-HUGE_VAL);  // centres the start disc alone covers
    V skipLo = coneLo, skipHi = coneHi;                       // centres it laid wholly
    if (laid_) {
      bool inside;
      V cLo, cHi;
      shape_.ConeRows(y, &cLo, &cHi, &inside);
      if (inside) {
        coneLo = cLo, coneHi = cHi;
      } else {
        lo = Max(lo, cLo), hi = Min(hi, cHi);
      }
      // Laid on the start disc, the shrunk cut has its chord already.
      const V h = laid_is_start_ ? startChord : HalfChords(skip_square_, laid_y_, y);
      skipLo = laid_x_ - h, skipHi = laid_x_ + h;
    } else if (laid_shape_) {
      V unused;
      laid_inside_.Cut(y, &skipLo, &skipHi, &unused);
    }
    first(lo, p->X0 + row), end(hi, p->X1 + row), first(inL, p->In0 + row), end(inR, p->In1 + row);
    first(skipLo, p->Skip0 + row), end(skipHi, p->Skip1 + row);
    first(coneLo, p->Cone0 + row), end(coneHi, p->Cone1 + row);
  }
  // Each bound on its own within the clip, now within the row's range.
  const I4 x0 = I4::Load(p->X0), x1 = Max(x0, I4::Load(p->X1));
  auto within = [&](const int* v) { return Min(Max(I4::Load(v), x0), x1); };
  const I4 in0 = within(p->In0), in1 = Max(in0, within(p->In1));
  I4 skip0 = within(p->Skip0), skip1 = Max(skip0, within(p->Skip1));
  const I4 cone0 = within(p->Cone0);
  I4 cone1 = Max(cone0, within(p->Cone1));
  // A cone that touches the skipped range (or no range skipped) joins it,
  // so that most rows leave out one range.
  const I4 noSkip = LessOrEqual(skip1, skip0);
  skip0 = Select(noSkip, cone0, skip0), skip1 = Select(noSkip, cone0, skip1);
  const I4 touch = And(LessOrEqual(cone0, skip1), LessOrEqual(skip0, cone1));
  skip0 = Select(touch, Min(skip0, cone0), skip0), skip1 = Select(touch, Max(skip1, cone1), skip1);
  cone1 = Select(touch, cone0, cone1);
  Store(x1, p->X1), Store(in0, p->In0), Store(in1, p->In1);
  Store(skip0, p->Skip0), Store(skip1, p->Skip1), Store(cone0, p->Cone0), Store(cone1, p->Cone1);
}

template class TRowPlanner<F4>;
template class TRowPlanner<D2>;
