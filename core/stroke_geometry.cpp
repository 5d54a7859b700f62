/*
 * Measures and compares polylines. TPathWalk copies a line and stores the running arc length at
 * each point; a position along the line is then found by searching those lengths and
 * interpolating. Resampling and corner finding both rest on that lookup. The Fréchet distance
 * works on the bare point sequences, so its result depends on how densely the lines are sampled.
 */
#include "core/stroke_geometry.h"

#include <algorithm>
#include <cmath>

double Distance(TGlyphPoint a, TGlyphPoint b) {
  return std::hypot(a.X - b.X, a.Y - b.Y);
}

double PathLength(const TPolyline& line) {
  double length = 0;
  for (std::size_t i = 1; i < line.size(); ++i) length += Distance(line[i - 1], line[i]);
  return length;
}

TPolyline Resample(const TPolyline& line, std::size_t n) {
  if (line.empty()) return {};
  n = std::max<std::size_t>(n, 2);
  const TPathWalk walk(line);
  TPolyline out(n);
  // With length 10 and n = 5 the points lie at 0, 2.5, 5, 7.5 and 10; n is at least 2 here, so the
  // divisor is not zero.
  for (std::size_t i = 0; i < n; ++i) out[i] = walk.At(walk.Length() * double(i) / double(n - 1));
  return out;
}

TPolyline Reversed(TPolyline line) {
  std::reverse(line.begin(), line.end());
  return line;
}

double DiscreteFrechet(const TPolyline& a, const TPolyline& b) {
  if (a.empty() || b.empty()) return 0;
  // One row of the coupling table at a time, on squared distances (the
  // same order, no root until the end).
  std::vector<double> prev(b.size()), row(b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) {
      const double dx = a[i].X - b[j].X, dy = a[i].Y - b[j].Y;
      const double d = dx * dx + dy * dy;
      double reach;
      if (i == 0 && j == 0)
        reach = d;
      else if (i == 0)
        reach = row[j - 1];
      else if (j == 0)
        reach = prev[0];
      else
        reach = std::min({prev[j], prev[j - 1], row[j - 1]});
      row[j] = std::max(reach, d);
    }
    std::swap(prev, row);
  }
  // The last swap left the finished row in prev. For (0,0),(10,0) against (0,3),(10,4) the rows
  // are 9, 116 and 109, 16, so the distance is 4.
  return std::sqrt(prev.back());
}

TPathWalk::TPathWalk(const TPolyline& line) : points_(line) {
  along_.reserve(points_.size());
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (i > 0) total_ += Distance(points_[i - 1], points_[i]);
    along_.push_back(total_);
  }
}

TGlyphPoint TPathWalk::At(double s) const {
  if (points_.empty()) return {};
  if (s <= 0 || total_ <= 0) return points_.front();
  if (s >= total_) return points_.back();
  // Here 0 < s < total_, so the first length above s is neither the first point nor past the end.
  // With lengths 0, 4, 10 and s = 7, i is 2 and u is 3 / 6 = 0.5.
  const std::size_t i =
      std::size_t(std::upper_bound(along_.begin(), along_.end(), s) - along_.begin());
  const TGlyphPoint a = points_[i - 1], b = points_[i];
  const double span = along_[i] - along_[i - 1];
  const double u = span > 0 ? (s - along_[i - 1]) / span : 0;
  return {a.X + (b.X - a.X) * u, a.Y + (b.Y - a.Y) * u};
}

TGlyphPoint TPathWalk::Heading(double from, double to) const {
  const TGlyphPoint a = At(from), b = At(to);
  const double d = Distance(a, b);
  return d > 0 ? TGlyphPoint{(b.X - a.X) / d, (b.Y - a.Y) / d} : TGlyphPoint{};
}

std::vector<double> TPathWalk::Corners(double degrees, double reach) const {
  // Turns measured at each inner point of the line (where a polyline can
  // turn), between the headings just before and just after it.
  const double least = std::cos(degrees * 3.14159265358979323846 / 180);
  std::vector<std::pair<double, double>> turns;  // (cosine, arc length)
  for (std::size_t i = 1; i + 1 < points_.size(); ++i) {
    const double s = along_[i];
    // At clamps to the line, so nearer to an end than this one heading would span less than half
    // of reach.
    if (s < reach * 0.5 || s > total_ - reach * 0.5) continue;
    const TGlyphPoint in = Heading(s - reach, s), out = Heading(s, s + reach);
    const double c = in.X * out.X + in.Y * out.Y;
    // A sharper turn has a smaller cosine: for 60 degrees least is 0.5, and a right angle, with
    // cosine 0, counts.
    if (c < least) turns.push_back({c, s});
  }
  std::sort(turns.begin(), turns.end());  // sharpest first
  std::vector<double> corners;
  for (const auto& turn : turns) {
    const double s = turn.second;
    // Sharper corners are already kept, so with reach 5 a turn at 23 is dropped beside a sharper
    // one at 20.
    const bool near = std::any_of(corners.begin(), corners.end(),
                                  [&](double k) { return std::abs(k - s) < reach; });
    if (!near) corners.push_back(s);
  }
  std::sort(corners.begin(), corners.end());
  return corners;
}
