// Plane geometry of stroke centre lines (polylines in the glyph box), shared
// by the model writer and the stroke matcher.
#pragma once

#include <cstddef>
#include <vector>

#include "core/stroke_data.h"

using TPolyline = std::vector<TGlyphPoint>;

double Distance(TGlyphPoint a, TGlyphPoint b);
double PathLength(const TPolyline& line);
// n >= 2 points evenly spaced along the line by arc length, its ends
// included (a line of one point repeats it; an empty line gives none).
TPolyline Resample(const TPolyline& line, std::size_t n);
// The line run the other way.
TPolyline Reversed(TPolyline line);
// The discrete Fréchet distance (Eiter and Mannila): the least leash that
// walks both point sequences from start to end, each only forward.
double DiscreteFrechet(const TPolyline& a, const TPolyline& b);

// A polyline measured along its length, for walking it at a given pace.
class TPathWalk {
 public:
  explicit TPathWalk(const TPolyline& line);
  double Length() const { return total_; }
  // The point at arc length s (clamped to the line).
  TGlyphPoint At(double s) const;
  // Arc lengths of the corners, ascending: inner points where the line turns
  // by more than `degrees` between `reach` units before and after them; of
  // corners closer than `reach`, only the sharpest counts.
  std::vector<double> Corners(double degrees, double reach) const;

 private:
  // The heading (unit vector) of the line at arc length s, looking `reach`
  // either way: from At(s - reach) to At(s) (before) or At(s) to At(s + reach).
  TGlyphPoint Heading(double from, double to) const;

  TPolyline points_;
  std::vector<double> along_;  // arc length at each point
  double total_ = 0;
};
