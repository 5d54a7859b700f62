// The ink brush's coverage rasteriser against an independent model: a tapered
// segment is the union of the discs along it (centre and radius moving
// linearly), so each line across it meets it in the union of those discs'
// chords; a pixel's coverage is the mean overlap of many such lines with the
// pixel.
#include "core/ink_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

// The share of a unit pixel square on the inner side of a straight edge at
// signed distance d from its centre (positive: outside) with normal (nx, ny).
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

// Where the line at height y meets the union of discs along the taper.
bool ModelChord(const TTaper& t, double y, double* left, double* right) {
  constexpr int kSteps = 4000;
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (int i = 0; i <= kSteps; ++i) {
    const double s = double(i) / kSteps;
    const double cx = t.X0 + (t.X1 - t.X0) * s, cy = t.Y0 + (t.Y1 - t.Y0) * s;
    const double r = t.R0 + (t.R1 - t.R0) * s;
    const double dy = y - cy;
    if (std::fabs(dy) >= r) continue;
    const double h = std::sqrt(r * r - dy * dy);
    lo = std::min(lo, cx - h), hi = std::max(hi, cx + h);
  }
  *left = lo, *right = hi;
  return lo <= hi;
}

using Grid = std::map<std::pair<int, int>, double>;  // (x, y) -> coverage

Grid ModelCoverage(const TTaper& t) {
  constexpr int kLines = 128;  // lines per pixel row
  Grid grid;
  const int top = int(std::floor(std::min(t.Y0 - t.R0, t.Y1 - t.R1))) - 1;
  const int bottom = int(std::ceil(std::max(t.Y0 + t.R0, t.Y1 + t.R1))) + 1;
  for (int y = top; y < bottom; ++y) {
    for (int k = 0; k < kLines; ++k) {
      double l, r;
      if (!ModelChord(t, y + (k + 0.5) / kLines, &l, &r)) continue;
      for (int x = int(std::floor(l)); x < int(std::ceil(r)); ++x) {
        const double overlap = std::min(r, x + 1.0) - std::max(l, double(x));
        if (overlap > 0) grid[{x, y}] += overlap / kLines;
      }
    }
  }
  return grid;
}

struct Collect {
  Grid grid;
  int runPixels = 0;
  void Run(int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x) grid[{x, y}] += 1;
    runPixels += x1 - x0;
  }
  void Edges(const int* x, const int* y, const std::uint8_t* c, int n) {
    for (int i = 0; i < n; ++i)
      if (c[i] > 0) grid[{x[i], y[i]}] += c[i] / 255.0;
  }
};

TEST(InkRasterTest, HalfPlaneCoverageOfAPixel) {
  const double r = std::sqrt(0.5);
  struct Case {
    double d, nx, ny, expected;
  };
  for (const Case c :
       {Case{0, 1, 0, 0.5}, Case{0.25, 0, 1, 0.25}, Case{-0.25, 0, -1, 0.75}, Case{0.5, 1, 0, 0},
        Case{-0.5, 1, 0, 1}, Case{0, r, r, 0.5},
        // 45 degrees: a corner triangle of legs 2 (sqrt(2)/2 - d)
        Case{0.5, r, -r, (r - 0.5) * (r - 0.5)}, Case{0.71, r, r, 0}, Case{-0.71, -r, r, 1}}) {
    SCOPED_TRACE(testing::Message() << c.d << " " << c.nx << " " << c.ny);
    EXPECT_NEAR(HalfPlaneCoverage(c.d, c.nx, c.ny), c.expected, 1e-9);
  }
}

// The edge pixels' coverage, computed four at a time in floats, against the
// closed form at each pixel's nearest boundary point in doubles, over every
// pixel around tapers of every kind: within rounding to 1/255.
TEST(InkRasterTest, EdgePixelsFollowTheDistanceModel) {
  for (const TTaper t : {
           TTaper{50.3, 50.6, 12.2, 58.1, 53.4, 7.3},   // shrinking
           TTaper{50.3, 50.6, 6.2, 46.9, 61.4, 11.3},   // growing
           TTaper{50.3, 50.6, 9.0, 61.7, 50.6, 9.0},    // even, level
           TTaper{50.3, 50.6, 9.0, 50.3, 40.2, 9.0},    // even, straight up
           TTaper{50.3, 50.6, 3.3, 52.2, 51.3, 14.1},   // the end holds the start
           TTaper{50.5, 50.5, 0.5, 70.25, 62.75, 0.5},  // a hairline
           TTaper{50.5, 50.5, 7.0, 50.5, 50.5, 7.0},    // one disc
       }) {
    SCOPED_TRACE(testing::Message() << t.X0 << "," << t.Y0 << " r" << t.R0 << " -> " << t.X1 << ","
                                    << t.Y1 << " r" << t.R1);
    const TTaperShape shape(t);
    std::vector<int> px, py;
    std::vector<double> expected;
    for (int y = 30; y < 80; ++y) {
      for (int x = 30; x < 80; ++x) {
        double nx, ny;
        const double d = shape.Distance(x + 0.5, y + 0.5, &nx, &ny);
        expected.push_back(HalfPlaneCoverage(d, nx, ny) * 255);
        px.push_back(x), py.push_back(y);
      }
    }
    const int n = int(expected.size());
    px.resize(n + 3), py.resize(n + 3);
    std::vector<std::uint8_t> cover(n + 3);
    shape.CoverPixels(px.data(), py.data(), n, cover.data());
    double worst = 0;
    for (int i = 0; i < n; ++i) worst = std::max(worst, std::fabs(cover[i] - expected[i]));
    EXPECT_LE(worst, 1.0);
  }
}

// Where each pixel lies across the footprint (for the dry brush's streaks),
// four at a time in floats, against the same sums in doubles.
TEST(InkRasterTest, AcrossFollowsTheAxisInFloats) {
  for (const TTaper t : {
           TTaper{50.3, 50.6, 12.2, 58.1, 53.4, 7.3},  // shrinking
           TTaper{50.3, 50.6, 9.0, 50.3, 40.2, 9.0},   // even, straight up
           TTaper{50.5, 50.5, 7.0, 50.5, 50.5, 7.0},   // one disc
           TTaper{50.5, 50.5, 0.0, 60.5, 50.5, 0.0},   // no radius: the middle
       }) {
    SCOPED_TRACE(testing::Message() << t.X0 << "," << t.Y0 << " r" << t.R0 << " -> " << t.X1 << ","
                                    << t.Y1 << " r" << t.R1);
    const TTaperShape shape(t);
    std::vector<int> px, py;
    for (int y = 35; y < 70; ++y)
      for (int x = 35; x < 75; ++x) px.push_back(x), py.push_back(y);
    const int n = int(px.size());
    px.resize(n + 3), py.resize(n + 3);
    std::vector<float> across(n + 3);
    shape.AcrossPixels(px.data(), py.data(), n, across.data());
    double worst = 0;
    for (int i = 0; i < n; ++i)
      worst = std::max(worst, std::fabs(across[i] - shape.Across(px[i] + 0.5, py[i] + 0.5)));
    EXPECT_LE(worst, 1e-5);
  }
}

// The start disc's pixels of a row found at once agree with the test per
// pixel, for shrinking, growing and even tapers in every direction, and for
// one disc holding the other either way.
TEST(InkRasterTest, StartDiscRowsAgreeWithThePixelTest) {
  for (const TTaper t : {
           TTaper{50.3, 50.6, 12.2, 58.1, 53.4, 7.3},   // shrinking, to the right
           TTaper{50.3, 50.6, 6.2, 46.9, 61.4, 11.3},   // growing, down and left
           TTaper{50.3, 50.6, 9.0, 50.3, 40.2, 9.0},    // even, straight up
           TTaper{50.3, 50.6, 9.0, 61.7, 50.6, 9.0},    // even, level
           TTaper{50.3, 50.6, 14.1, 52.2, 51.3, 3.3},   // the start holds the end
           TTaper{50.3, 50.6, 3.3, 52.2, 51.3, 14.1},   // the end holds the start
           TTaper{50.3, 50.6, 10.4, 40.1, 40.7, 10.1},  // almost even, up and left
       }) {
    SCOPED_TRACE(testing::Message() << t.X0 << "," << t.Y0 << " r" << t.R0 << " -> " << t.X1 << ","
                                    << t.Y1 << " r" << t.R1);
    const TTaperShape shape(t);
    for (int y = 20; y < 80; ++y) {
      const TTaperShape::TStartDiscRow row = shape.StartDiscRow(y + 0.5);
      for (int x = 20; x < 80; ++x) {
        const double px = x + 0.5;
        const bool within = px >= row.Lo && px <= row.Hi;
        const bool byDisc = shape.ByStartDisc(px, y + 0.5);
        EXPECT_EQ(row.Inside ? within : !within, byDisc) << x << "," << y;
      }
    }
  }
}

// Per pixel within 1/32 of the model, every pixel of the model found, and
// the runs only over wholly covered pixels.
TEST(InkRasterTest, CoverageMatchesTheModel) {
  for (const TTaper t : {
           TTaper{10.3, 20.7, 9.6, 70.2, 45.1, 9.6},    // capsule
           TTaper{12.5, 60.2, 14, 80.4, 30.3, 4.2},     // tapered
           TTaper{30, 30, 3.5, 31.5, 70.25, 11.75},     // tapered, steep
           TTaper{40.5, 40.5, 12.3, 40.5, 40.5, 12.3},  // one disc
           TTaper{20, 20, 16, 24, 21, 6},               // a disc holding the other
       }) {
    SCOPED_TRACE(testing::Message() << t.X0 << "," << t.Y0 << " r" << t.R0 << " -> " << t.X1 << ","
                                    << t.Y1 << " r" << t.R1);
    const Grid model = ModelCoverage(t);
    Collect raster;
    RasterTaper(TTaperShape(t), TRect{-100, -100, 200, 200}, raster);
    double worst = 0;
    for (const auto& [at, c] : model) {
      const auto found = raster.grid.find(at);
      const double got = found == raster.grid.end() ? 0 : found->second;
      worst = std::max(worst, std::fabs(got - c));
    }
    for (const auto& [at, c] : raster.grid) {
      EXPECT_LE(c, 1.0 + 1e-12) << "pixel reported twice at " << at.first << "," << at.second;
      if (!model.count(at)) worst = std::max(worst, c);
    }
    EXPECT_LE(worst, 1.0 / 32);
    EXPECT_GT(raster.runPixels, 0);
  }
}

// A stroke is a chain of pieces, each starting on the disc the last one
// ended with. Leaving out what that disc laid already changes nothing in the
// stroke's coverage (the largest any piece gave), and spares most pixels.
struct KeepLargest {
  Grid grid;
  int reported = 0;
  void Set(int x, int y, double c) {
    double& g = grid[{x, y}];
    g = std::max(g, c);
    ++reported;
  }
  void Run(int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x) Set(x, y, 1);
  }
  void Edges(const int* x, const int* y, const std::uint8_t* c, int n) {
    for (int i = 0; i < n; ++i)
      if (c[i] > 0) Set(x[i], y[i], c[i] / 255.0);
  }
};

TEST(InkRasterTest, PiecesSkipWhatTheirStartDiscLaid) {
  const TTaper pieces[] = {{50.5, 50.5, 12, 50.5, 50.5, 12},    {50.5, 50.5, 12, 54.5, 51.5, 11.2},
                           {54.5, 51.5, 11.2, 57.5, 55.5, 14},  {57.5, 55.5, 14, 57.5, 55.5, 16},
                           {57.5, 55.5, 16, 57.5, 55.5, 9},     {57.5, 55.5, 9, 40.25, 70.75, 3.5},
                           {40.25, 70.75, 3.5, 38.5, 71.5, 0.5}};
  KeepLargest all, skipping;
  bool first = true;
  for (const TTaper& t : pieces) {
    const TTaperShape shape(t);
    const TDisc laid{t.X0, t.Y0, t.R0};
    RasterTaper(shape, TRect{0, 0, 200, 200}, all);
    RasterTaper(shape, TRect{0, 0, 200, 200}, skipping, first ? nullptr : &laid);
    first = false;
  }
  ASSERT_EQ(all.grid.size(), skipping.grid.size());
  for (const auto& [at, c] : all.grid) EXPECT_NEAR(skipping.grid[at], c, 1e-12);
  EXPECT_LT(skipping.reported, all.reported * 2 / 3);
}

TEST(InkRasterTest, ClippedToTheRectangleWhateverTheCoordinates) {
  Collect raster;
  RasterTaper(TTaperShape({-1e9, 5, 8, 1e9, 5, 8}), TRect{0, 0, 50, 10}, raster);
  for (const auto& [at, c] : raster.grid) {
    EXPECT_GE(at.first, 0);
    EXPECT_LT(at.first, 50);
    EXPECT_GE(at.second, 0);
    EXPECT_LT(at.second, 10);
  }
  EXPECT_EQ(raster.grid.size(), 500u);  // the band covers the whole rectangle
}

}  // namespace
