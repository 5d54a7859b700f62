// The ink brush's footprint: the droplet of belly and tip against its
// closed-form area, the paper's grain confined to the edge, the tip held to
// the upper left and dragged round by the path, and the belly pressed in,
// widened by the path and only a little by a rest.
#include "core/ink_tip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "core/ink_raster.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The hull of two discs: two trapezoids between the tangent points, the
// larger disc's far arc (pi + 2a) and the smaller's (pi - 2a), where
// sin a = (R - r) / distance; one disc where the larger holds the smaller.
double DropletArea(const TDroplet& d) {
  const double length = std::hypot(d.TX - d.BX, d.TY - d.BY);
  const double big = std::max(d.BR, d.TR), small = std::min(d.BR, d.TR);
  if (length <= big - small) return kPi * big * big;
  const double a = std::asin((big - small) / length);
  return (big + small) * length * std::cos(a) + 0.5 * big * big * (kPi + 2 * a) +
         0.5 * small * small * (kPi - 2 * a);
}

TTaper HullOf(const TDroplet& d) {
  return {d.BX, d.BY, d.BR, d.TX, d.TY, d.TR};
}

using Grid = std::map<std::pair<int, int>, double>;

struct Collect {
  Grid grid;
  void Run(int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x) grid[{x, y}] = 1;
  }
  void Edges(const int* x, const int* y, const std::uint8_t* c, int n) {
    for (int i = 0; i < n; ++i)
      if (c[i] > 0) grid[{x[i], y[i]}] = c[i] / 255.0;
  }
  double Area() const {
    double area = 0;
    for (const auto& [at, cover] : grid) area += cover;
    return area;
  }
};

Grid Raster(const TDroplet& d, double grain = 0, std::uint32_t seed = 0) {
  Collect sink;
  RasterTaper(TTaperShape(HullOf(d), grain, seed), TRect{0, 0, 400, 400}, sink);
  return sink.grid;
}

const TDroplet kDroplets[] = {
    {200.5, 200.5, 17.5, 171.8, 180.4, 9.6},   // a pressed brush, tip to the upper left
    {200.3, 200.7, 6.1, 190.2, 193.6, 3.4},    // a fast, slim one
    {200.5, 200.5, 30.0, 235.0, 170.0, 16.5},  // turned, large
    {200.5, 200.5, 12.0, 203.0, 201.0, 4.0},   // the tip inside the belly: one disc
    {200.5, 200.5, 0.5, 199.5, 199.5, 0.5},    // a thread
};

// The coverage the rasteriser reports adds up to the droplet's area.
TEST(InkTipTest, DropletCoverageAddsUpToItsArea) {
  for (const TDroplet& d : kDroplets) {
    SCOPED_TRACE(testing::Message() << "belly " << d.BR << " tip " << d.TR);
    Collect sink;
    RasterTaper(TTaperShape(HullOf(d)), TRect{0, 0, 400, 400}, sink);
    const double area = DropletArea(d);
    EXPECT_NEAR(sink.Area(), area, 0.01 * area + 0.2);
  }
}

// The grain moves the edge in and out by at most its reach, keeps the area
// about the same, and is the same for the same seed.
TEST(InkTipTest, GrainStaysOnTheEdge) {
  constexpr double kGrain = 0.9;
  for (const TDroplet& d : {kDroplets[0], kDroplets[2]}) {
    const Grid plain = Raster(d), grained = Raster(d, kGrain, 77);
    const TTaperShape shape(HullOf(d));
    int moved = 0;
    for (int y = 120; y < 280; ++y)
      for (int x = 120; x < 280; ++x) {
        double nx, ny;
        const double distance = shape.Distance(x + 0.5, y + 0.5, &nx, &ny);
        const auto at = grained.find({x, y});
        const double cover = at == grained.end() ? 0 : at->second;
        if (distance < -kHalfDiagonal - kGrain) {
          ASSERT_EQ(cover, 1) << x << "," << y;
        }
        if (distance > kHalfDiagonal + kGrain) {
          ASSERT_EQ(cover, 0) << x << "," << y;
        }
        const auto before = plain.find({x, y});
        moved += std::fabs(cover - (before == plain.end() ? 0 : before->second)) > 0.1;
      }
    EXPECT_GT(moved, 20) << "the edge is ragged";
    Collect a, b;
    for (const auto& [at, cover] : grained) a.grid[at] = cover;
    for (const auto& [at, cover] : plain) b.grid[at] = cover;
    EXPECT_NEAR(a.Area(), b.Area(), 0.03 * b.Area());
    EXPECT_EQ(grained, Raster(d, kGrain, 77));
    EXPECT_NE(grained, Raster(d, kGrain, 78));
  }
}

// A brush pressed at (x, y) with a full belly of 17.5 px, moved in steps of
// (dx, dy) `count` times, 8 ms apart, at a speed that allows `target`.
TBrushTip Moved(double dx, double dy, int count, double target = 15) {
  TBrushTip tip;
  tip.Press(200.5, 200.5, 17.5, 17.5, 0);
  for (int i = 1; i <= count; ++i) tip.Step(200.5 + dx * i, 200.5 + dy * i, 17.5, target, 8 * i);
  return tip;
}

// Held with the tip to the upper left; a path drags it round only part of
// the way, so it keeps to the top of a horizontal and the left of a
// vertical, and reaches further across a vertical than across a horizontal.
TEST(InkTipTest, TipKeepsToOneSideOfThePath) {
  const TBrushTip pressed = Moved(0, 0, 0);
  EXPECT_LT(pressed.TipX(), pressed.TipY()) << "more to the left than up";
  EXPECT_LT(pressed.TipY(), 0);

  const TDroplet across = Moved(4, 0, 100).Footprint();  // a horizontal, rightward
  const TDroplet down = Moved(0, 4, 100).Footprint();    // a vertical, downward
  EXPECT_LT(across.TY, across.BY) << "above a horizontal";
  EXPECT_LT(across.TX, across.BX) << "and behind";
  EXPECT_LT(down.TX, down.BX) << "left of a vertical";
  EXPECT_LT(down.TY, down.BY) << "and behind";
  // How far each footprint reaches beyond the belly across its path.
  const double overH = across.BY - across.TY + across.TR - across.BR;
  const double overV = down.BX - down.TX + down.TR - down.BR;
  EXPECT_GT(overH, 0);
  EXPECT_GT(2 * across.BR + overV, 1.12 * (2 * across.BR + overH));

  // Dragged by the path, not by the number of reports: the same 200 px in 2
  // or 8 px steps leaves the tip pointing the same way.
  const TBrushTip fine = Moved(2, 0, 100), coarse = Moved(8, 0, 25);
  EXPECT_NEAR(fine.TipX(), coarse.TipX(), 0.01);
  EXPECT_NEAR(fine.TipY(), coarse.TipY(), 0.01);

  // A pen's tilt sets the held direction from the next press; (0, 0) puts
  // it back.
  TBrushTip tilted;
  tilted.Hold(1, -1);
  tilted.Press(100, 100, 10, 10, 0);
  EXPECT_NEAR(tilted.TipX(), std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(tilted.TipY(), -std::sqrt(0.5), 1e-12);
  tilted.Hold(0, 0);
  tilted.Press(100, 100, 10, 10, 0);
  EXPECT_NEAR(tilted.TipX(), pressed.TipX(), 1e-12);
}

// The belly lands small and is pressed in while the brush rests; moving, it
// widens by the path it covers and narrows at once; a rest after a fast
// stretch spreads it a little, never to a blob.
TEST(InkTipTest, BellyPressedInWidenedByThePath) {
  TBrushTip tip;
  tip.Press(100.5, 100.5, 17.5, 17.5, 0);
  EXPECT_NEAR(tip.Belly(), 0.4 * 17.5, 1e-9);
  tip.Step(100.5, 100.5, 17.5, 17.5, 100);
  EXPECT_GT(tip.Belly(), 0.95 * 17.5) << "pressed in at rest";

  tip.Step(110.5, 100.5, 17.5, 6, 108);
  EXPECT_DOUBLE_EQ(tip.Belly(), 6) << "narrower at once";
  tip.Step(112.5, 100.5, 17.5, 17.5, 116);
  EXPECT_NEAR(tip.Belly(), 6 + 0.05 * 17.5 * 2, 1e-9) << "wider only by the path";

  const double moving = tip.Belly();
  tip.Step(112.5, 100.5, 17.5, 17.5, 400);
  EXPECT_GT(tip.Belly(), moving);
  EXPECT_LE(tip.Belly(), 1.3 * moving + 1e-9);
}

}  // namespace
