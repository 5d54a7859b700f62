// The share of a pixel's square on the inner side of a straight edge: the
// coverage the ink brush's rasteriser gives each edge pixel. Pure C++.
#pragma once

#include <cmath>
#include <utility>

// Share of a unit pixel square on the inner side of a straight edge at signed
// distance d from its centre (positive: the centre lies outside) with the
// edge's normal (nx, ny): the distribution of a sum of two uniform variables,
// a trapezoid, in closed form.
inline double HalfPlaneCoverage(double d, double nx, double ny) {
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

// The same coverage from a table, without divisions or branches: sampled
// over the signed distance d (every 1/64 px across [-0.75, 0.75], beyond
// which a pixel is wholly in or out) and the normal's smaller component b
// (0 to half the square root of 2, 32 steps), read linearly along d at the
// nearest b. Within 0.002 of the closed form. The table is built at compile
// time, so it is the same everywhere.
namespace ink_table {
inline constexpr int kDistanceSteps = 96, kSlantSteps = 32;
inline constexpr double kReach = 0.75, kMaxSlant = 0.70710678118654757;
inline constexpr double kPerDistance = kDistanceSteps / (2 * kReach);
inline constexpr double kPerSlant = kSlantSteps / kMaxSlant;

constexpr double Root(double v) {  // Newton's square root for the table
  double r = v > 1 ? v : 1;
  for (int i = 0; i < 64; ++i) r = 0.5 * (r + v / r);
  return r;
}
constexpr double Trapezoid(double d, double a, double b) {  // HalfPlaneCoverage, a >= b >= 0
  const double t = -d, half = 0.5 * (a + b), flat = 0.5 * (a - b);
  if (t <= -half) return 0;
  if (t >= half) return 1;
  if (b < 1e-12) return 0.5 + t / a;
  if (t < -flat) return (t + half) * (t + half) / (2 * a * b);
  if (t > flat) return 1 - (half - t) * (half - t) / (2 * a * b);
  return 0.5 + t / a;
}
struct TTable {
  // Row j holds slant j / kPerSlant; one more column for the reads.
  double Cover[kSlantSteps + 1][kDistanceSteps + 2] = {};
};
constexpr TTable Make() {
  TTable table;
  for (int j = 0; j <= kSlantSteps; ++j) {
    const double b = j < kSlantSteps ? j / kPerSlant : kMaxSlant;
    const double a = Root(1 - b * b);
    for (int i = 0; i <= kDistanceSteps + 1; ++i)
      table.Cover[j][i] = Trapezoid(i / kPerDistance - kReach, a, b);
  }
  return table;
}
inline constexpr TTable kTable = Make();
}  // namespace ink_table

// d and the normal's smaller component b as for HalfPlaneCoverage.
inline double EdgeCoverage(double d, double b) {
  using namespace ink_table;
  // Clamped first: the conversions below only see values within the table.
  // Written so that each clamp is one min or max instruction (NaN gives 0).
  double u = (d + kReach) * kPerDistance, v = b * kPerSlant + 0.5;
  u = u > 0 ? u : 0, u = u < kDistanceSteps ? u : kDistanceSteps;
  v = v > 0 ? v : 0, v = v < kSlantSteps ? v : kSlantSteps;
  const int i = int(u);
  const double* row = kTable.Cover[int(v)];
  return row[i] + (row[i + 1] - row[i]) * (u - i);
}
