// A pen's tilt and rotation hold the ink brush's tip: the tip points away
// from where the pen's top leans and turns with the pen; a pen nearly
// upright and a mouse hold it as a writer does, and a mouse's strokes are
// the brush's own whatever pen drew before.
#include "core/pen_angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "core/ink_brush.h"
#include "tests/support/pixels.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double Degrees(double x, double y) {
  return std::atan2(y, x) * 180 / kPi;
}

// The angle between two directions, 0 to 180 degrees.
double Apart(double a, double b) {
  return std::abs(std::remainder(a - b, 360.0));
}

TEST(PenTipHold, TheTipPointsAwayFromTheLeanAndTurnsWithThePen) {
  const double held = Degrees(kHeldTipX, kHeldTipY);  // up and to the left
  struct Case {
    const char* what;
    std::optional<TPenTilt> tilt;
    std::optional<int> rotation;
    double degrees;  // the tip's direction on the paper (y down): 0 right, 90 down
  };
  const std::vector<Case> cases = {
      {"top leaning right: tip to the left", TPenTilt{400, 0}, {}, 180},
      {"top leaning left: tip to the right", TPenTilt{-400, 0}, {}, 0},
      {"top leaning toward the writer: tip up", TPenTilt{0, 400}, {}, -90},
      {"top leaning away: tip down", TPenTilt{0, -400}, {}, 90},
      {"a right hand's lean: tip up-left", TPenTilt{300, 300}, {}, -135},
      {"the steepest lean", TPenTilt{-600, 600}, {}, -45},
      {"no tilt, turned a quarter clockwise", {}, 900, held + 90},
      {"no tilt, turned back", {}, -450, held - 45},
      {"turned half round", {}, 1800, held + 180},
      {"leaning right and turned a quarter", TPenTilt{400, 0}, 900, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TTipHold hold = PenTipHold(c.tilt, c.rotation);
    EXPECT_NEAR(std::hypot(hold.X, hold.Y), 1, 1e-9);
    EXPECT_LT(Apart(Degrees(hold.X, hold.Y), c.degrees), 1e-6);
  }

  // Nothing to go by: the tip held as a writer holds it, exactly.
  for (const auto& [tilt, rotation] :
       std::vector<std::pair<std::optional<TPenTilt>, std::optional<int>>>{
           {{}, {}}, {TPenTilt{0, 0}, {}}, {TPenTilt{0, 0}, 0}, {{}, 0}}) {
    const TTipHold hold = PenTipHold(tilt, rotation);
    EXPECT_EQ(hold.X, 0);
    EXPECT_EQ(hold.Y, 0);
  }

  // A pen nearly upright turns the tip only part of the way toward its
  // side, more the more it leans, never past it.
  double last = 0;
  for (const int lean : {10, 50, 100, 150, 199}) {
    const TTipHold hold = PenTipHold(TPenTilt{-lean, 0}, {});
    const double turned = Apart(Degrees(hold.X, hold.Y), held);
    EXPECT_GT(turned, last) << lean;
    EXPECT_LT(turned, Apart(0, held)) << lean;
    last = turned;
  }
}

TEST(AngleSteps, RoundsToATenthAndStaysInRange) {
  EXPECT_EQ(AngleSteps(12.34, kMaxTiltSteps), 123);
  EXPECT_EQ(AngleSteps(-12.36, kMaxTiltSteps), -124);
  EXPECT_EQ(AngleSteps(61, kMaxTiltSteps), 600);
  EXPECT_EQ(AngleSteps(-400, kMaxRotationSteps), -1800);
  EXPECT_EQ(AngleSteps(std::nan(""), kMaxTiltSteps), 0);
}

// --- the brush ---------------------------------------------------------------

struct Event {
  int x, y;
  std::int64_t t;
  TPointerInfo pen;
};

// A stroke of the ink brush on a white paper of its own, the pen's angles
// passed with each event as the window passes them (or, with `hold` false,
// not passed at all).
TBitmap Drawn(TInkBrush& brush, const std::vector<Event>& events, bool hold = true) {
  TBitmap paper(200, 200, clWhite);
  const TInkSettings settings{30, clBlack, 100, true};
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if (hold) brush.HoldPen(e.pen);
    if (i == 0)
      brush.Press(paper, settings, e.x, e.y, e.t, e.pen.Pressure);
    else if (i + 1 < events.size())
      brush.Move(paper, e.x, e.y, e.t, e.pen.Pressure);
    else
      brush.Release(paper, e.x, e.y, e.t);
  }
  return paper;
}

// A horizontal stroke from a rest, 4 px every 8 ms, with the pen's angles.
std::vector<Event> Horizontal(std::optional<TPenTilt> tilt, std::optional<int> rotation = {}) {
  std::vector<Event> events;
  TPointerInfo pen;
  pen.Tilt = tilt, pen.Rotation = rotation;
  std::int64_t t = 1000;
  for (int i = 0; i < 4; ++i) events.push_back({40, 100, t += 8, pen});
  for (int x = 44; x <= 160; x += 4) events.push_back({x, 100, t += 8, pen});
  events.push_back({160, 100, t + 40, pen});  // a rest, then the release
  return events;
}

// How far the ink of column x reaches above and below the path's row.
std::pair<int, int> Reach(const TBitmap& paper, int x, int row) {
  int up = 0, down = 0;
  while (row - up - 1 >= 0 && paper.ColorAt(x, row - up - 1) != clWhite) ++up;
  while (row + down + 1 < paper.Height() && paper.ColorAt(x, row + down + 1) != clWhite) ++down;
  return {up, down};
}

// The tip keeps to the side it is held on: held up (a writer's hold, a pen
// leaning toward the writer) the ink reaches higher above a horizontal than
// below it; a pen leaning away puts the tip and the extra reach below.
TEST(InkBrushPen, ATiltedPensTipLiesOnTheSideItGives) {
  struct Case {
    const char* what;
    std::optional<TPenTilt> tilt;
    std::optional<int> rotation;
    bool tipAbove;
  };
  const std::vector<Case> cases = {
      {"a mouse", {}, {}, true},
      {"leaning toward the writer", TPenTilt{0, 450}, {}, true},
      {"leaning away from the writer", TPenTilt{0, -450}, {}, false},
      {"upright, turned half round", {}, 1800, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TInkBrush brush;
    brush.HoldPen([&] {
      TPointerInfo pen;
      pen.Tilt = c.tilt, pen.Rotation = c.rotation;
      return pen;
    }());
    TBitmap paper(200, 200, clWhite);
    brush.Press(paper, TInkSettings{}, 100, 100, 0, kPressureOne);
    EXPECT_EQ(brush.Footprint().TY < brush.Footprint().BY, c.tipAbove) << "at the press";

    const TBitmap drawn = Drawn(brush, Horizontal(c.tilt, c.rotation));
    for (int x = 90; x <= 130; x += 20) {
      const auto [up, down] = Reach(drawn, x, 100);
      EXPECT_EQ(up > down + 2, c.tipAbove) << x << ": " << up << " above, " << down << " below";
      EXPECT_EQ(down > up + 2, !c.tipAbove) << x;
    }
  }
}

// A mouse passes no angles: its strokes are the brush's own, pixel for
// pixel, also after a pen's tilted stroke and a pen that stood upright.
TEST(InkBrushPen, AMousesStrokeIsTheBrushsOwnWhateverCameBefore) {
  TInkBrush plain;
  const TBitmap own = Drawn(plain, Horizontal({}), false);
  for (const std::optional<TPenTilt> before :
       {std::optional<TPenTilt>{}, std::optional<TPenTilt>{TPenTilt{-450, 300}},
        std::optional<TPenTilt>{TPenTilt{0, 0}}}) {
    TInkBrush brush;
    Drawn(brush, Horizontal(before, before ? std::optional<int>(300) : std::nullopt));
    const TBitmap mouse = Drawn(brush, Horizontal({}));
    EXPECT_TRUE(SamePixels(mouse, own)) << (before ? before->X : 9999);
  }
  // A pen that reports an upright tilt and no rotation draws as a mouse.
  TInkBrush upright;
  EXPECT_TRUE(SamePixels(Drawn(upright, Horizontal(TPenTilt{0, 0}, 0)), own));
}

// The pen's lean as it changes during a stroke: from the next step on, the
// path drags the tip toward the new side, and going back to no angles
// mid-stroke holds it as a writer does, not along the path.
TEST(InkBrushPen, ALeanChangedMidStrokeDragsTheTipOver) {
  TInkBrush brush;
  std::vector<Event> events = Horizontal(TPenTilt{0, 450});
  for (std::size_t i = events.size() / 2; i < events.size(); ++i)
    events[i].pen.Tilt = TPenTilt{0, -450};
  const TBitmap drawn = Drawn(brush, events);
  const auto [upEarly, downEarly] = Reach(drawn, 70, 100);
  const auto [upLate, downLate] = Reach(drawn, 150, 100);
  EXPECT_GT(upEarly, downEarly + 2);
  EXPECT_GT(downLate, upLate + 2);

  TInkBrush back, mouse;
  std::vector<Event> off = Horizontal({});
  for (std::size_t i = 0; i < 3; ++i) off[i].pen.Tilt = TPenTilt{0, 0};
  EXPECT_TRUE(SamePixels(Drawn(back, off), Drawn(mouse, Horizontal({}))));
}

}  // namespace
