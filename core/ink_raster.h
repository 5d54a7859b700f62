// Anti-aliased coverage of the ink brush's footprint: a tapered segment, the
// convex hull of two discs (a capsule when both radii are equal, one disc
// when the ends coincide). Pure C++.
//
// A pixel's coverage is the share of its square that a straight edge through
// the nearest boundary point, along the boundary's normal there, leaves
// inside: exact for straight sides, and close to the true area for the round
// ends at the brush's radii. Rows are cut in closed form: per row the span
// whose pixels lie wholly inside is reported as one run, and only the few
// pixels of the edge band get a distance test.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/bitmap.h"
#include "core/ink_edge_coverage.h"

// Half the diagonal of a pixel: a pixel whose centre lies farther than this
// from the boundary is wholly inside or wholly outside.
inline constexpr double kHalfDiagonal = 0.70710678118654757;

struct TTaper {
  double X0 = 0, Y0 = 0, R0 = 0;  // start disc
  double X1 = 0, Y1 = 0, R1 = 0;  // end disc
};

// A tapered segment prepared for distance and row queries.
class TTaperShape {
 public:
  explicit TTaperShape(const TTaper& t);

  // Signed distance of (px, py) from the boundary (negative inside), and the
  // boundary's outward normal at the nearest point.
  double Distance(double px, double py, double* nx, double* ny) const;
  // Coverage of the pixel whose centre is (px, py), 0 to 1: the same sums as
  // Distance, and the edge's coverage from the table (EdgeCoverage).
  double CoverageAt(double px, double py) const {
    const double qx = px - t_.X0, qy = py - t_.Y0;
    if (one_disc_) return DiscCoverage(qx, qy, t_.R0);
    const double along = qx * ux_ + qy * uy_;
    const double across = qy * ux_ - qx * uy_;
    const double side = std::fabs(across);
    const double k = cos_ * along - sin_ * side;
    if (k < 0) return DiscCoverage(qx, qy, t_.R0);
    if (k > cos_length_) return DiscCoverage(px - t_.X1, py - t_.Y1, t_.R1);
    return EdgeCoverage(side * cos_ + along * sin_ - t_.R0, side_slant_[across < 0 ? 0 : 1]);
  }
  // Where the line at height y meets the shape grown by `grow` (shrunk when
  // negative): [*left, *right]; false when it misses it.
  bool RowInterval(double y, double grow, double* left, double* right) const;
  // The same for the two grows the rasteriser asks per row, by half a
  // pixel's diagonal out (grown) and in, from parts prepared once.
  bool GrownRow(double y, double* left, double* right) const {
    return grown_.Interval(y, left, right);
  }
  bool ShrunkRow(double y, double* left, double* right) const {
    return shrunk_.Interval(y, left, right);
  }
  // Rows the shape may touch: from Top() to before Bottom().
  double Top() const;
  double Bottom() const;

  // Across the axis from -1 (one side) to 1 (the other) at (px, py), relative
  // to the radius there; and the distance along the axis from the start.
  // Inline: the brush asks it per pixel of a dry stroke.
  double Across(double px, double py) const {
    const double qx = px - t_.X0, qy = py - t_.Y0;
    const double across = qy * ux_ - qx * uy_;
    const double share = std::clamp((qx * ux_ + qy * uy_) * inverse_length_, 0.0, 1.0);
    const double r = t_.R0 + (t_.R1 - t_.R0) * share;
    return r > 0 ? std::clamp(across / r, -1.0, 1.0) : 0.0;
  }
  double Along(double px, double py) const { return (px - t_.X0) * ux_ + (py - t_.Y0) * uy_; }
  // Across for the pixel centres of row y from column x0 on, one per call of
  // Next(): the same sums, stepped along the row.
  class TAcrossRow {
   public:
    TAcrossRow(const TTaperShape& s, int x0, int y)
        : s_(s), qx_(x0 + 0.5 - s.t_.X0), qy_(y + 0.5 - s.t_.Y0) {}
    double Next() {
      const double across = qy_ * s_.ux_ - qx_ * s_.uy_;
      const double share =
          std::min(std::max(0.0, (qx_ * s_.ux_ + qy_ * s_.uy_) * s_.inverse_length_), 1.0);
      const double r = s_.t_.R0 + (s_.t_.R1 - s_.t_.R0) * share;
      qx_ += 1;
      return r > 0 ? std::min(std::max(-1.0, across / r), 1.0) : 0.0;
    }
    void Skip() { qx_ += 1; }

   private:
    const TTaperShape& s_;
    double qx_, qy_;
  };

  const TTaper& Taper() const { return t_; }
  // True where the start disc alone is the nearest part of the boundary (or
  // the start disc holds the whole shape): there the shape covers a pixel
  // exactly as its start disc does.
  bool ByStartDisc(double px, double py) const {
    if (one_disc_) return start_holds_all_;
    const double qx = px - t_.X0, qy = py - t_.Y0;
    return cos_ * (qx * ux_ + qy * uy_) < sin_ * std::fabs(qy * ux_ - qx * uy_);
  }
  // The same for the pixel centres on the line at height y at once: an
  // interval [Lo, Hi] of x (possibly empty or unbounded), which holds the
  // points by the start disc when Inside, and all the others when not.
  struct TStartDiscRow {
    bool Inside = true;
    double Lo = HUGE_VAL, Hi = -HUGE_VAL;
  };
  TStartDiscRow StartDiscRow(double y) const {
    TStartDiscRow row;
    if (one_disc_) {
      if (start_holds_all_) row.Lo = -HUGE_VAL, row.Hi = HUGE_VAL;
      return row;
    }
    // Each term is >= 0 on a half-line of x from or to its root; a level
    // one holds all or none.
    const double dy = y - t_.Y0;
    double from[2], to[2];
    for (int i = 0; i < 2; ++i) {
      const THalfLine& f = fronts_[i];
      const double root = t_.X0 - dy * f.RiseOverSlope;
      from[i] = f.Direction > 0 ? root : -HUGE_VAL;
      to[i] = f.Direction < 0 ? root : HUGE_VAL;
      if (f.Direction == 0 && dy * f.Rise < 0) from[i] = HUGE_VAL, to[i] = -HUGE_VAL;
    }
    if (sin_ >= 0) {
      // k is the smaller term: k >= 0 where both are, an interval; the start
      // disc has the rest.
      row.Inside = false;
      row.Lo = std::max(from[0], from[1]), row.Hi = std::min(to[0], to[1]);
      return row;
    }
    // k is the larger term: k < 0 where neither is >= 0, between the two
    // half-lines' complements.
    row.Lo = -HUGE_VAL, row.Hi = HUGE_VAL;
    for (int i = 0; i < 2; ++i) {
      if (from[i] > to[i]) continue;  // none: its complement is everything
      if (fronts_[i].Direction > 0)
        row.Hi = std::min(row.Hi, from[i]);
      else if (fronts_[i].Direction < 0)
        row.Lo = std::max(row.Lo, to[i]);
      else
        row.Lo = HUGE_VAL, row.Hi = -HUGE_VAL;  // all: none are the disc's
    }
    return row;
  }

 private:
  // A disc's chord and the two tangent sides cut at a height, with every
  // per-shape term computed once; the sums are the same as RowInterval's so
  // both give the same bits.
  struct TRowCut {
    struct TChord {
      double X = 0, Y = 0, R = -1, RR = -1;  // R < 0 (RR < 0): no chord
    };
    struct TSide {
      double PX = 0, PY = 0, Slope = 0;  // start point, and x per unit of y
      double Low = 1, High = 0;          // its heights (empty when Low > High)
    };
    TChord Chords[2];
    TSide Sides[2];
    int SideCount = 0;

    static void Cut(const TChord& c, double y, double& lo, double& hi) {
      const double dy = y - c.Y;
      const double hh = c.RR - dy * dy;
      if (!(hh >= 0)) return;
      const double h = std::sqrt(hh);
      lo = std::min(lo, c.X - h), hi = std::max(hi, c.X + h);
    }
    bool Interval(double y, double* left, double* right) const {
      double lo = HUGE_VAL, hi = -HUGE_VAL;
      Cut(Chords[0], y, lo, hi);
      Cut(Chords[1], y, lo, hi);
      for (int i = 0; i < SideCount; ++i) {
        const TSide& s = Sides[i];
        if (y < s.Low || y > s.High) continue;
        const double x = s.PX + (y - s.PY) * s.Slope;
        lo = std::min(lo, x), hi = std::max(hi, x);
      }
      if (lo > hi) return false;
      *left = lo, *right = hi;
      return true;
    }
  };
  TRowCut Prepare(double grow) const;
  // Coverage of the pixel whose centre is (ox, oy) from the centre of a disc
  // of radius r: the edge through the nearest point of its circle. (At the
  // centre itself any normal gives the same answer, 1 for r > 0.75.)
  static double DiscCoverage(double ox, double oy, double r) {
    const double ax = std::fabs(ox), ay = std::fabs(oy);
    const double len = std::sqrt(ox * ox + oy * oy);
    return EdgeCoverage(len - r, std::min(ax, ay) / std::max(len, 1e-300));
  }
  // The boundary's outward normal on the side left (1) or right (0) of the
  // axis.
  double SideNormalX(double sign) const { return -uy_ * sign * cos_ + ux_ * sin_; }
  double SideNormalY(double sign) const { return ux_ * sign * cos_ + uy_ * sin_; }

  TTaper t_;
  TRowCut grown_, shrunk_;
  double length_ = 0;
  double inverse_length_ = 0;  // 0 for one disc
  double cos_length_ = 0;      // cos_ * length_
  double ux_ = 1, uy_ = 0;     // unit axis from start to end
  double sin_ = 0, cos_ = 1;   // slope of the sides: (R0 - R1) / length and its complement
  double side_slant_[2] = {};  // the smaller component of each side's normal, right and left
  // ByStartDisc's test is k < 0 for k = cos (along) - sin |across|, the
  // smaller (sin >= 0) or larger (sin < 0) of two terms affine in x along a
  // row: slope * (x - X0) + (y - Y0) * rise. Each is >= 0 on a half-line.
  struct THalfLine {
    double Slope = 0, Rise = 0, RiseOverSlope = 0;
    int Direction = 0;  // >= 0 from its root on (1), up to it (-1), or level (0)
  };
  THalfLine fronts_[2];
  bool one_disc_ = false;         // one disc holds the other
  bool start_holds_all_ = false;  // ... and it is the start disc
};

// A double clamped to [lo, hi] and then made an int: safe for any value.
inline int ClampToInt(double v, int lo, int hi) {
  return v <= lo ? lo : v >= hi ? hi : int(v);
}
// ClampToInt(ceil(v), lo, hi) and ClampToInt(floor(v) + 1, lo, hi) without
// the library's rounding calls (a call each on the baseline instruction set)
// and without branches: the clamps come first, each one min or max
// instruction (NaN gives lo), so the truncation only sees values within the
// ints.
inline int CeilToInt(double v, int lo, int hi) {
  v = v > lo ? v : lo;
  v = v < hi ? v : hi;
  const int i = int(v);  // toward zero: the ceiling unless v > 0 has a fraction
  return i + (i < v);
}
inline int FloorToIntPlusOne(double v, int lo, int hi) {
  const double low = lo - 1.0, high = hi - 1.0;
  v = v > low ? v : low;
  v = v < high ? v : high;
  const int i = int(v);  // toward zero: the floor unless v < 0 has a fraction
  return i - (i > v) + 1;
}

struct TDisc {
  double X = 0, Y = 0, R = 0;
};

// The pixels x0 .. x1 - 1 of a row without the two ranges [a0, a1) and
// [b0, b1) (either may be empty), as up to three ranges in order.
struct TRowRanges {
  int From[3], To[3];
  int Count = 0;
  TRowRanges(int x0, int x1, int a0, int a1, int b0, int b1) {
    if (a0 >= a1) a0 = a1 = x1;
    if (b0 >= b1) b0 = b1 = x1;
    if (b0 < a0) std::swap(a0, b0), std::swap(a1, b1);
    Add(x0, std::min(x1, a0));
    Add(std::max(x0, a1), std::min(x1, b0));
    Add(std::max(x0, std::max(a1, b1)), x1);
  }
  void Add(int from, int to) {
    if (from < to) From[Count] = from, To[Count] = to, ++Count;
  }
};

// Reports the pixels of `shape` within `clip` to `sink`, row by row:
//   sink.Run(y, x0, x1)      pixels x0 .. x1 - 1 of row y wholly covered;
//   sink.Edge(y, x, cover)   an edge pixel with coverage 0 < cover < 1.
// Pixels lying wholly inside the disc `laid` are left out: a stroke's piece
// starts on the disc the previous piece ended with, which has laid them
// already, and so are the pixels whose coverage that disc alone gives, so
// each piece costs what it adds.
template <class Sink>
void RasterTaper(const TTaperShape& shape, const TRect& clip, Sink& sink,
                 const TDisc* laid = nullptr) {
  const int top = ClampToInt(shape.Top(), clip.Top, clip.Bottom);
  const int bottom = ClampToInt(shape.Bottom(), top, clip.Bottom);
  const double skipRadius = laid ? laid->R - kHalfDiagonal : 0;
  const double skipSquare = skipRadius > 0 ? skipRadius * skipRadius : -1;
  for (int y = top; y < bottom; ++y) {
    // Pixel x has its centre at x + 0.5: the centres from lo to hi are the
    // pixels from ceil(lo - 0.5) to floor(hi - 0.5).
    const double cy = y + 0.5;
    double lo, hi;
    if (!shape.GrownRow(cy, &lo, &hi)) continue;
    double coneLo = HUGE_VAL, coneHi = -HUGE_VAL;  // centres the start disc alone covers
    double skipLo = HUGE_VAL, skipHi = -HUGE_VAL;  // centres it laid wholly
    if (laid) {
      const TTaperShape::TStartDiscRow cone = shape.StartDiscRow(cy);
      if (cone.Inside) {
        coneLo = cone.Lo, coneHi = cone.Hi;
      } else {
        lo = std::max(lo, cone.Lo), hi = std::min(hi, cone.Hi);
        if (!(lo <= hi)) continue;
      }
      const double dy = cy - laid->Y;
      const double hh = skipSquare - dy * dy;
      if (hh > 0) {
        const double h = std::sqrt(hh);
        skipLo = laid->X - h, skipHi = laid->X + h;
      }
    }
    const int x0 = CeilToInt(lo - 0.5, clip.Left, clip.Right);
    const int x1 = FloorToIntPlusOne(hi - 0.5, x0, clip.Right);
    if (x0 >= x1) continue;
    int in0 = x1, in1 = x1;  // the wholly covered run, empty unless found
    double inL, inR;
    if (shape.ShrunkRow(cy, &inL, &inR)) {
      in0 = CeilToInt(inL - 0.5, x0, x1);
      in1 = FloorToIntPlusOne(inR - 0.5, in0, x1);
    }
    auto edges = [&](int from, int to) {
      double px = from + 0.5;
      for (int x = from; x < to; ++x, px += 1) {
        const double c = shape.CoverageAt(px, cy);
        if (c > 0) sink.Edge(y, x, c);
      }
    };
    // Edge pixels, the wholly covered run and edge pixels again.
    auto range = [&](int from, int to) {
      edges(from, std::min(to, in0));
      if (std::max(from, in0) < std::min(to, in1))
        sink.Run(y, std::max(from, in0), std::min(to, in1));
      edges(std::max(from, in1), to);
    };
    if (skipLo > skipHi && coneLo > coneHi) {
      range(x0, x1);
      continue;
    }
    int skip0 = x1, skip1 = x1, cone0 = x1, cone1 = x1;
    if (skipLo <= skipHi) {
      skip0 = CeilToInt(skipLo - 0.5, x0, x1);
      skip1 = FloorToIntPlusOne(skipHi - 0.5, skip0, x1);
    }
    if (coneLo <= coneHi) {
      cone0 = CeilToInt(coneLo - 0.5, x0, x1);
      cone1 = FloorToIntPlusOne(coneHi - 0.5, cone0, x1);
    }
    const TRowRanges ranges(x0, x1, skip0, skip1, cone0, cone1);
    for (int i = 0; i < ranges.Count; ++i) range(ranges.From[i], ranges.To[i]);
  }
}
