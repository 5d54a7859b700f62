#include "core/stroke_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/min_cost_assignment.h"

namespace {

TEST(StrokeGeometry, ResampleKeepsTheEndsEvenlySpaced) {
  const TPolyline l = {{0, 0}, {10, 0}, {10, 30}};  // length 40
  const TPolyline r = Resample(l, 5);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r.front(), (TGlyphPoint{0, 0}));
  EXPECT_EQ(r[1], (TGlyphPoint{10, 0}));
  EXPECT_EQ(r[2], (TGlyphPoint{10, 10}));
  EXPECT_EQ(r.back(), (TGlyphPoint{10, 30}));
  EXPECT_EQ(Resample({{3, 4}}, 3), (TPolyline{{3, 4}, {3, 4}, {3, 4}}));  // a tap
  EXPECT_TRUE(Resample({}, 3).empty());
}

TEST(StrokeGeometry, DiscreteFrechet) {
  const TPolyline line = Resample({{0, 0}, {30, 0}}, 7);
  const struct {
    const char* name;
    TPolyline other;
    double distance;
  } cases[] = {
      {"itself", line, 0},
      {"beside it", Resample({{0, 3}, {30, 3}}, 7), 3},
      // Only the points are coupled: a point of the line lies 2 along from
      // the nearest of the other's.
      {"other point counts", Resample({{0, 3}, {30, 3}}, 31), std::sqrt(9.0 + 4)},
      {"run the other way: the leash spans the line", Reversed(line), 30},
      // (10, 0) or (20, 0) must wait at the bump's top (15, 8).
      {"a bump in the middle", {{0, 0}, {15, 8}, {30, 0}}, std::sqrt(25.0 + 64)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(DiscreteFrechet(line, c.other), c.distance, 1e-9);
  }
}

// Corners are where a 折れ turns, not where a curve bends gently.
TEST(StrokeGeometry, CornersOfATurnNotOfACurve) {
  EXPECT_EQ(TPathWalk({{0, 0}, {40, 0}, {40, 30}}).Corners(50, 3), std::vector<double>{40});
  // A quarter circle of radius 30 in 12 steps: 7.5° a point.
  TPolyline arc;
  for (int k = 0; k <= 12; ++k) {
    const double a = k * 3.14159265358979 / 24;
    arc.push_back({30 * std::sin(a), 30 - 30 * std::cos(a)});
  }
  EXPECT_TRUE(TPathWalk(arc).Corners(50, 3).empty());
  // A rounded corner made of two 45° bends a unit apart counts once.
  const std::vector<double> rounded =
      TPathWalk({{0, 0}, {40, 0}, {40.7, 0.7}, {40.7, 30}}).Corners(50, 3);
  ASSERT_EQ(rounded.size(), 1u);
  EXPECT_NEAR(rounded[0], 40.5, 0.6);
  // A turn at the very start or end is no corner (a hook is judged apart).
  EXPECT_TRUE(TPathWalk({{0, 0}, {1, 0}, {1, 30}}).Corners(50, 3).empty());
}

TEST(MinCostAssignment, FindsTheLeastTotal) {
  // Greedy would take 1 for row 0 and be left with 100.
  const std::vector<double> cost = {1, 2,   3,    //
                                    1, 100, 100,  //
                                    4, 5,   6};
  EXPECT_EQ(MinCostAssignment(cost, 3), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(MinCostAssignment({7}, 1), std::vector<int>{0});
  EXPECT_TRUE(MinCostAssignment({}, 0).empty());
}

}  // namespace
