// Anti-aliased coverage of the ink brush's footprint: a tapered segment, the
// convex hull of two discs (a capsule when both radii are equal, one disc
// when the ends coincide). Pure C++.
//
// A pixel's coverage is the share of its square that a straight edge through
// the nearest boundary point, along the boundary's normal there, leaves
// inside: exact for straight sides, and close to the true area for the round
// ends at the brush's radii. Rows are cut in closed form, several at a time:
// per row the span whose pixels lie wholly inside is reported as one run,
// and only the few pixels of the edge band get a distance test, four at a
// time.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/bitmap.h"
#include "core/simd.h"

// Half the diagonal of a pixel: a pixel whose centre lies farther than this
// from the boundary is wholly inside or wholly outside.
inline constexpr double kHalfDiagonal = 0.70710678118654757;

// The paper's grain at pixel (x, y) for a stroke's seed: -1 to 1, smooth
// over a few pixels (values at every second pixel, blended between), so an
// edge moved by it wavers as hairs leave it rather than speckling. The
// values repeat every 256 px; the seed shifts where a stroke's edge meets
// them.
float PaperGrain(int x, int y, std::uint32_t seed);

struct TTaper {
  double X0 = 0, Y0 = 0, R0 = 0;  // start disc
  double X1 = 0, Y1 = 0, R1 = 0;  // end disc
};

// A tapered segment prepared for distance and row queries.
class TTaperShape {
 public:
  // `grain` (px) roughens the edge as hairs on paper do: each pixel's edge
  // moves in or out by up to that much, by PaperGrain at the pixel with
  // `seed`.
  explicit TTaperShape(const TTaper& t, double grain = 0, std::uint32_t seed = 0);

  // Signed distance of (px, py) from the boundary (negative inside), and the
  // boundary's outward normal at the nearest point.
  double Distance(double px, double py, double* nx, double* ny) const;
  // Coverage (0..255) of `count` pixels (px[i], py[i]), lying within 2^24 of
  // each other: the edge through the nearest boundary point, as Distance
  // finds it, computed four pixels at a time (core/ink_row_cover.cpp). The
  // arrays hold `count` rounded up to 4.
  void CoverPixels(const int* px, const int* py, int count, std::uint8_t* cover) const;
  // The same with each pixel's edge moved out by shift[i] px (in by a
  // negative shift).
  void CoverPixels(const int* px, const int* py, int count, const float* shift,
                   std::uint8_t* cover) const;
  // The edge shifts of the grain at `count` pixels, as CoverPixels takes
  // them (the arrays hold `count` rounded up to 4).
  void GrainShifts(const int* px, const int* py, int count, float* shift) const;
  double Grain() const { return grain_; }
  // Rows the shape may touch: from Top() to before Bottom().
  double Top() const;
  double Bottom() const;

  // Across the axis from -1 (one side) to 1 (the other) at (px, py), relative
  // to the radius there.
  double Across(double px, double py) const {
    const double qx = px - t_.X0, qy = py - t_.Y0;
    const double across = qy * ux_ - qx * uy_;
    const double share = std::clamp((qx * ux_ + qy * uy_) * inverse_length_, 0.0, 1.0);
    const double r = t_.R0 + (t_.R1 - t_.R0) * share;
    return r > 0 ? std::clamp(across / r, -1.0, 1.0) : 0.0;
  }
  // Across at the centres of `count` pixels (px[i], py[i]) lying within 2^24
  // of each other, four at a time in floats (core/ink_row_cover.cpp). The
  // arrays hold `count` rounded up to 4.
  void AcrossPixels(const int* px, const int* py, int count, float* across) const;
  // True when the shape, the clip and the laid disc lie near enough to the
  // origin for rows to be planned in floats.
  bool FitsFloats(const TRect& clip, const struct TDisc* laid) const;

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
  TStartDiscRow StartDiscRow(double y) const;

 private:
  // A disc's chord and the two tangent sides cut at a height, with every
  // per-shape term computed once.
  struct TRowCut {
    struct TChord {
      double X = 0, Y = 0, R = -1, RR = -1;  // R < 0 (RR < 0): no chord
    };
    struct TSide {
      double PX = 0, PY = 0, Slope = 0;  // start point, and x per unit of y
      double Low = 1, High = 0;          // its heights (empty when Low > High)
    };
    TChord Chords[2];
    TSide Sides[2];  // empty ones: Low > High
  };
  TRowCut Prepare(double grow) const;
  // Pixel centres in lanes for CoverPixels and AcrossPixels.
  struct TCentres;
  // A row cut for a lane of rows at once.
  template <class V>
  struct TCutLanes;
  template <class V>
  friend class TRowPlanner;
  // StartDiscRow for a lane of heights at once.
  template <class V>
  void ConeRows(V y, V* lo, V* hi, bool* inside) const;
  // The boundary's outward normal on the side left (1) or right (0) of the
  // axis.
  double SideNormalX(double sign) const { return -uy_ * sign * cos_ + ux_ * sin_; }
  double SideNormalY(double sign) const { return ux_ * sign * cos_ + uy_ * sin_; }

  TTaper t_;
  double grain_ = 0;
  std::uint32_t grain_seed_ = 0;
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

struct TDisc {
  double X = 0, Y = 0, R = 0;
};

// The rows of `clip` the shape may touch: Top .. Bottom - 1.
struct TRowsWithin {
  int Top, Bottom;
  TRowsWithin(const TTaperShape& shape, const TRect& clip)
      : Top(ClampToInt(shape.Top(), clip.Top, clip.Bottom)),
        Bottom(ClampToInt(shape.Bottom(), Top, clip.Bottom)) {}
};

// Four rows' pixels, one lane per row: the shape touches X0 .. X1 - 1 (none
// when X0 >= X1), covers In0 .. In1 - 1 wholly, and leaves Skip0 .. Skip1 - 1
// and Cone0 .. Cone1 - 1 out (what the laid disc gave already; the cone is
// empty, Cone0 == Cone1, unless it lies apart from the skipped range). Every
// range lies within X0 .. X1.
struct TRowPlans {
  static constexpr int kRows = 4;
  alignas(16) int X0[kRows], X1[kRows], In0[kRows], In1[kRows];
  alignas(16) int Skip0[kRows], Skip1[kRows], Cone0[kRows], Cone1[kRows];
};

// Half the chords of a circle of squared radius rr at heights y, or
// -infinity where the line misses it.
template <class V>
V HalfChords(V rr, V centreY, V y) {
  const V dy = y - centreY;
  const V hh = rr - dy * dy;
  const V h = Sqrt(Max(hh, V::All(0)));
  return Select(LessOrEqual(V::All(0), hh), h, V::All(-HUGE_VAL));
}

// A row cut's terms, each in every lane.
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

// Plans a shape's rows four at a time, in lanes of floats (F4) or, for a
// shape, clip or laid disc far from the origin, of doubles (D2). Everything
// that holds for every row is made once, when the planner is.
template <class V>
class TRowPlanner {
 public:
  TRowPlanner(const TTaperShape& shape, const TRect& clip, const TDisc* laid,
              const TTaperShape* laidShape = nullptr);
  // Rows top .. top + 3 (core/ink_raster.cpp).
  void Plan(int top, TRowPlans* plans) const;

 private:
  const TTaperShape& shape_;
  typename TTaperShape::template TCutLanes<V> grown_, shrunk_;
  // A laid shape's wholly covered span per row, left out like the laid disc.
  typename TTaperShape::template TCutLanes<V> laid_inside_;
  bool laid_shape_ = false;
  bool laid_ = false, laid_is_start_ = false;
  V left_, right_, last_left_, last_right_;
  V skip_square_, laid_x_, laid_y_;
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

// Edge pixels gathered for their coverage, computed together.
struct TEdgeBatch {
  static constexpr int kSize = 128;
  int Count = 0;
  int X[kSize + 3], Y[kSize + 3];
  std::uint8_t Cover[kSize + 3];
};

// Reports the pixels of `shape` within `clip` to `sink`:
//   sink.Run(y, x0, x1)      pixels x0 .. x1 - 1 of row y wholly covered;
//   sink.Edges(x, y, cover, n)  n edge pixels (x[i], y[i]) in rows' order,
//                               with coverage cover[i] (0..255);
//   sink.Full(x, y)          (optional) true where nothing can add to pixel
//                               (x, y): it is left out of the edge pixels.
// Pixels lying wholly inside the disc `laid` are left out: a stroke's piece
// starts on the disc the previous piece ended with, which has laid them
// already, and so are the pixels whose coverage that disc alone gives, so
// each piece costs what it adds. A `laidShape` instead (a footprint laid
// just before) leaves out the pixels wholly inside it.
template <class V, class Sink>
void RasterTaperIn(const TTaperShape& shape, const TRect& clip, Sink& sink, const TDisc* laid,
                   const TTaperShape* laidShape) {
  TEdgeBatch batch;
  auto flush = [&] {
    const int n = batch.Count;
    for (int i = n; i < n + 3; ++i) batch.X[i] = batch.X[0], batch.Y[i] = batch.Y[0];
    if (shape.Grain() > 0) {
      float shift[TEdgeBatch::kSize + 3];
      shape.GrainShifts(batch.X, batch.Y, n, shift);
      shape.CoverPixels(batch.X, batch.Y, n, shift, batch.Cover);
    } else {
      shape.CoverPixels(batch.X, batch.Y, n, batch.Cover);
    }
    sink.Edges(batch.X, batch.Y, batch.Cover, n);
    batch.Count = 0;
  };
  const TRowsWithin within(shape, clip);
  const int top = within.Top, bottom = within.Bottom;
  // Edge pixels are gathered, the wholly covered run goes out at once. A
  // sink that knows which pixels are covered in full already has those left
  // out: nothing can add to them.
  auto edges = [&](int y, int from, int to) {
    for (int x = from; x < to; ++x) {
      if constexpr (requires { sink.Full(x, y); }) {
        if (sink.Full(x, y)) continue;
      }
      if (batch.Count == TEdgeBatch::kSize) flush();
      const int i = batch.Count++;
      batch.X[i] = x, batch.Y[i] = y;
    }
  };
  const TRowPlanner<V> planner(shape, clip, laid, laidShape);
  TRowPlans p;
  for (int rows = top; rows < bottom; rows += TRowPlans::kRows) {
    planner.Plan(rows, &p);
    const int count = std::min(TRowPlans::kRows, bottom - rows);
    for (int k = 0; k < count; ++k) {
      if (p.X0[k] >= p.X1[k]) continue;
      const int y = rows + k;
      auto range = [&](int from, int to) {
        edges(y, from, std::min(to, p.In0[k]));
        const int run0 = std::max(from, p.In0[k]), run1 = std::min(to, p.In1[k]);
        if (run0 < run1) sink.Run(y, run0, run1);
        edges(y, std::max(from, p.In1[k]), to);
      };
      if (p.Cone0[k] >= p.Cone1[k]) {
        range(p.X0[k], p.Skip0[k]);
        range(p.Skip1[k], p.X1[k]);
        continue;
      }
      const TRowRanges ranges(p.X0[k], p.X1[k], p.Skip0[k], p.Skip1[k], p.Cone0[k], p.Cone1[k]);
      for (int i = 0; i < ranges.Count; ++i) range(ranges.From[i], ranges.To[i]);
    }
  }
  if (batch.Count > 0) flush();
}

template <class Sink>
void RasterTaper(const TTaperShape& shape, const TRect& clip, Sink& sink,
                 const TDisc* laid = nullptr) {
  if (shape.FitsFloats(clip, laid))
    RasterTaperIn<F4>(shape, clip, sink, laid, nullptr);
  else
    RasterTaperIn<D2>(shape, clip, sink, laid, nullptr);
}

// The same, leaving out what lies wholly inside `laid`.
template <class Sink>
void RasterTaperOver(const TTaperShape& shape, const TRect& clip, Sink& sink,
                     const TTaperShape& laid) {
  if (shape.FitsFloats(clip, nullptr) && laid.FitsFloats(clip, nullptr))
    RasterTaperIn<F4>(shape, clip, sink, nullptr, &laid);
  else
    RasterTaperIn<D2>(shape, clip, sink, nullptr, &laid);
}
