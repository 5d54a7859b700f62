// The stroke measures on shapes whose figures are known: anti-aliased
// pictures of bars with round, cut and bumped ends, corners sharp and round,
// smooth and wavy edges, and specks.
#include "tests/support/stroke_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The share of each pixel inside the shape, from 8x8 samples; a pixel's
// value sits at its integer coordinates, so pixel (x, y) covers the square
// of side 1 centred there.
TInkImage Draw(int w, int h, const std::function<bool(double, double)>& inside) {
  TInkImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int in = 0;
      for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) in += inside(x - 0.5 + (i + 0.5) / 8, y - 0.5 + (j + 0.5) / 8);
      image.Ink[std::size_t(y) * w + x] = float(in / 64.0);
    }
  return image;
}

// A bar from x 30 to 130 between rows 40 and 60; `head` and `end` say
// whether a point past its straight part is still ink.
TInkImage Bar(const std::function<bool(double, double)>& head,
              const std::function<bool(double, double)>& end) {
  return Draw(170, 100, [&](double x, double y) {
    if (y < 40 || y > 60) return false;
    if (x < 30) return head(x, y);
    if (x > 130) return end(x, y);
    return true;
  });
}

bool Round(double x, double y, double cx) {
  return std::hypot(x - cx, y - 50) <= 10;
}

const TArea kBarArea{0, 0, 170, 100};

TEST(StrokeMeasure, HeadAndEndSlopes) {
  struct Case {
    const char* name;
    std::function<bool(double, double)> head, end;
    double headSlope, endSlope;
  };
  const Case cases[] = {
      {"round caps", [](double x, double y) { return Round(x, y, 30); },
       [](double x, double y) { return Round(x, y, 130); }, 0, 0},
      {"square ends", [](double, double) { return false; }, [](double, double) { return false; }, 0,
       0},
      // The head cut at 45 degrees down to the right, the end reaching
      // further right below: a bump below-right.
      {"cut head, bumped end", [](double x, double y) { return x >= 10 + (y - 40); },
       [](double x, double y) { return x <= 130 + 0.8 * (y - 40); }, 1, 0.8},
      {"the other cut", [](double x, double y) { return x >= 30 - (y - 40); },
       [](double, double) { return false; }, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TInkImage bar = Bar(c.head, c.end);
    ASSERT_TRUE(HeadSlope(bar, kBarArea, 80));
    EXPECT_NEAR(*HeadSlope(bar, kBarArea, 80), c.headSlope, 0.05);
    EXPECT_NEAR(*EndSlope(bar, kBarArea, 80), c.endSlope, 0.05);
  }
  // A vertical stroke is measured turned: its head is then on the left.
  const TInkImage upright = Transposed(Bar([](double x, double y) { return x >= 10 + (y - 40); },
                                           [](double, double) { return false; }));
  EXPECT_NEAR(*HeadSlope(Transposed(upright), kBarArea, 80), 1, 0.05);
  EXPECT_FALSE(HeadSlope(TInkImage(170, 100), kBarArea, 80)) << "no stroke, no slope";
}

TEST(StrokeMeasure, WidthAlongAndAcross) {
  const TInkImage bar =
      Bar([](double, double) { return false; }, [](double, double) { return false; });
  EXPECT_NEAR(MedianColumnInk(bar, TArea{40, 0, 120, 100}), 20, 0.1);
  EXPECT_NEAR(RowInk(Transposed(bar), TArea{0, 0, 100, 170}, 80), 20, 0.1);
  const std::optional<TBand> band = BandAt(bar, kBarArea, 80);
  ASSERT_TRUE(band);
  EXPECT_NEAR(band->Width(), 20, 0.1);
  // A bar 10 px wide at 45 degrees.
  const TInkImage diagonal = Draw(120, 120, [](double x, double y) {
    return std::fabs(x - y) / std::sqrt(2.0) <= 5 && x + y > 40 && x + y < 200;
  });
  EXPECT_NEAR(WidthAcross(diagonal, {60, 60}, {1, 1}, 15), 10, 0.3);
}

TEST(StrokeMeasure, CornerTurn) {
  // An L: a horizontal from the left joining a vertical going down, its
  // outer corner at (100, 30), sharp or rounded with radius r.
  auto corner = [](double r) {
    return Draw(160, 160, [r](double x, double y) {
      const bool horizontal = x >= 20 && x <= 100 && y >= 30 && y <= 50;
      const bool vertical = x >= 80 && x <= 100 && y >= 30 && y <= 140;
      if (!horizontal && !vertical) return false;
      if (x > 100 - r && y < 30 + r) return std::hypot(x - (100 - r), y - (30 + r)) <= r;
      return true;
    });
  };
  const std::optional<double> sharp = TurnLength(corner(0), {100, 30}, 20);
  ASSERT_TRUE(sharp);
  EXPECT_LE(*sharp, 3);
  const std::optional<double> round = TurnLength(corner(12), {100, 30}, 20);
  ASSERT_TRUE(round);
  EXPECT_NEAR(*round, 12 * kPi / 4, 1.5) << "a quarter of the turn of a round corner";
  EXPECT_FALSE(TurnLength(corner(0), {100, 90}, 8)) << "a straight edge never turns";
}

TEST(StrokeMeasure, EdgeRaggedness) {
  // Edges straight, gently curved (a long arc), and wavy by 0.6 px.
  struct Case {
    const char* name;
    std::function<double(double)> edge;  // the edges' offset at column x
    double rms, tolerance;
  };
  const Case cases[] = {
      // The half-ink crossing between pixels is exact to some 0.05 px on a
      // slanting edge: the floor of the measure.
      {"straight", [](double) { return 0.0; }, 0, 0.05},
      {"long arc", [](double x) { return (x - 100) * (x - 100) / 800; }, 0, 0.08},
      {"wavy", [](double x) { return 0.6 * std::sin(2 * kPi * x / 6); }, 0.6 / std::sqrt(2.0),
       0.08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TInkImage stroke = Draw(200, 100, [&](double x, double y) {
      return x >= 10 && x <= 190 && y >= 40 + c.edge(x) && y <= 60 + c.edge(x);
    });
    const std::optional<double> rms = EdgeRaggedness(stroke, TArea{30, 0, 170, 100});
    ASSERT_TRUE(rms);
    EXPECT_NEAR(*rms, c.rms, c.tolerance);
  }
  EXPECT_FALSE(EdgeRaggedness(TInkImage(200, 100), TArea{30, 0, 170, 100}));
}

TEST(StrokeMeasure, InkPieces) {
  auto picture = [](double speckX) {
    return Draw(100, 60, [speckX](double x, double y) {
      const bool bar = x >= 10 && x <= 60 && y >= 20 && y <= 30;
      const bool speck = x >= speckX && x <= speckX + 1 && y >= 31 && y <= 32;
      return bar || speck;
    });
  };
  const std::vector<int> apart = InkPieces(picture(70));
  ASSERT_EQ(apart.size(), 2u);
  EXPECT_LE(apart[1], 9) << "the speck is the smaller piece";
  EXPECT_EQ(InkPieces(picture(61)).size(), 1u) << "touching at a corner is one piece";
  EXPECT_TRUE(InkPieces(TInkImage(10, 10)).empty());
}

}  // namespace
