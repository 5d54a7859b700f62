// The shape of the ink brush's strokes as a 書道 teacher judges them, from
// scripted hands (brush_hands.h) run through the real main window: the
// angular head of a 打ち込み, the bump of a トン, a とめ without a blob, a
// 右はらい that swells before its foot, a corner with a shoulder, verticals
// thicker than horizontals, a はね that leaves a rest as a point, a fast
// start without a tadpole head, one piece of ink, and a hair-ragged edge with
// streaks where the brush runs dry. Measured by tests/support/stroke_measure.h.
//
// These ask for a brush with a tip and a belly; a round footprint fails
// them. They run once kTipBrush is true, or with TALVEN_TIP_BRUSH_FORMS=1 in
// the environment (to see the figures of the brush at hand). With
// TALVEN_HAND_PICTURES=DIR each hand's script and picture are also written
// there (NAME.txt for talven-replay, NAME.bmp), to look at.
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "app/script_runner.h"
#include "brush_hands.h"
#include "core/bmp_format.h"
#include "form_fixture.h"
#include "tests/support/stroke_measure.h"

namespace {

constexpr bool kTipBrush = true;

bool TipBrushTests() {
  return kTipBrush || qEnvironmentVariableIntValue("TALVEN_TIP_BRUSH_FORMS") == 1;
}

#define REQUIRE_TIP_BRUSH()                                                       \
  if (!TipBrushTests())                                                           \
  GTEST_SKIP() << "needs the ink brush with a tip and a belly: set kTipBrush in " \
                  "brush_form_test.cpp (or TALVEN_TIP_BRUSH_FORMS=1) to run it"

class BrushFormTest : public FormTest {
 protected:
  // The picture of a hand written on a fresh window.
  TInkImage Write(const char* name) {
    for (const THandCase& hand : BrushHands())
      if (std::string(hand.Name) == name) return Write(hand);
    ADD_FAILURE() << "no hand " << name;
    return {};
  }
  TInkImage Write(const THandCase& hand) {
    DestroyProgramWindows();
    form_ = CreateProgramWindows();
    TScriptParser parser;
    std::istringstream lines(hand.Script);
    for (std::string line; std::getline(lines, line);) {
      const auto parsed = parser.Parse(line);
      if (!parsed) continue;
      RunSheetLine(*form_, *parsed, [](const TScriptLine&) { return TBitmap(); });
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    const QString keep = qEnvironmentVariable("TALVEN_HAND_PICTURES");
    if (!keep.isEmpty() && QDir().mkpath(keep)) {
      const std::string base = QFile::encodeName(QDir(keep).filePath(hand.Name)).toStdString();
      QFile script(QString::fromStdString(base + ".txt"));
      if (script.open(QIODevice::WriteOnly)) script.write(hand.Script.c_str());
      SaveBmpFile(base + ".bmp", Paper());
    }
    return InkOf(Paper());
  }
  // A figure, shown with the test's output and kept in its XML record.
  void Report(const std::string& what, double value) {
    std::cout << "  " << what << " = " << value << "\n";
    RecordProperty(what, std::to_string(value));
  }
};

// The body width of a horizontal stroke: its median column over x0..x1.
double Body(const TInkImage& image, int x0, int x1) {
  return MedianColumnInk(image, TArea{x0, 0, x1, image.Height});
}

// The head slope of a horizontal stroke fitted through its band one and a
// half body widths in from where its ink begins.
std::optional<double> Head(const TInkImage& image, double body) {
  const TArea box = InkBounds(image);
  return HeadSlope(image, box, box.X0 + int(1.5 * body));
}

// 起筆: a 打ち込み leaves an angular head cut at about 45 degrees, on a 横画
// and on a 縦画 alike.
TEST_F(BrushFormTest, EntryLeavesAnAngularHead) {
  REQUIRE_TIP_BRUSH();
  const TInkImage yoko = Write("yoko");
  const std::optional<double> across = Head(yoko, Body(yoko, 250, 400));
  const TInkImage tate = Transposed(Write("tate"));
  const std::optional<double> down = Head(tate, Body(tate, 250, 400));
  ASSERT_TRUE(across && down);
  Report("yoko_head_slope", *across);
  Report("tate_head_slope", *down);
  EXPECT_GE(*across, 0.4);
  EXPECT_GE(*down, 0.4);
}

// 終筆: a トン leaves a bump below-right; a とめ ends without a blob.
TEST_F(BrushFormTest, TonLeavesABumpAndTomeNoBlob) {
  REQUIRE_TIP_BRUSH();
  const TInkImage yoko = Write("yoko");
  const std::optional<double> end = EndSlope(yoko, InkBounds(yoko), 300);
  ASSERT_TRUE(end);
  Report("ton_end_slope", *end);
  EXPECT_GE(*end, 0.4);

  const TInkImage tome = Write("tome");
  const double body = Body(tome, 250, 400);
  const double end_width = MaxColumnInk(tome, TArea{470, 0, 560, tome.Height});
  Report("tome_end_vs_body", end_width / body);
  EXPECT_LE(end_width, 1.2 * body);
}

// 右はらい: where the hand slows before the foot the stroke swells, from a
// mouse too, and then lifts to a point.
TEST_F(BrushFormTest, HaraiSwellsBeforeItsFootAndEndsInAPoint) {
  REQUIRE_TIP_BRUSH();
  const TInkImage harai = Write("harai");
  const TPoint2 down_right{1, 1};
  const double body = WidthAcross(harai, {275, 225}, down_right, 40);
  double foot = 0;
  for (double s = 0; s <= 40; s += 2)
    foot = std::max(foot, WidthAcross(harai, {400 + s * 0.75, 350 + s * 0.75}, down_right, 40));
  Report("harai_foot_vs_body", foot / body);
  EXPECT_GE(foot, 1.2 * body);

  const TPoint2 heading{5, 1};
  const std::optional<TPoint2> tip = FarthestInk(harai, InkBounds(harai), heading);
  ASSERT_TRUE(tip);
  const double tip_width = WidthAcross(harai, {tip->X - 2 * 0.98, tip->Y - 2 * 0.2}, heading, 10);
  Report("harai_tip_width", tip_width);
  EXPECT_LE(tip_width, 3);
}

// 折れ: after a short rest on the corner the outer outline turns with a
// shoulder, 45 degrees within 10 px.
TEST_F(BrushFormTest, CornerTurnsWithAShoulder) {
  REQUIRE_TIP_BRUSH();
  const TInkImage ore = Write("ore");
  const double body = Body(ore, 250, 380);
  const std::optional<TPoint2> corner = FarthestInk(ore, TArea{380, 80, 540, 240}, {1, -1});
  ASSERT_TRUE(corner);
  const std::optional<double> turn = TurnLength(ore, *corner, body);
  ASSERT_TRUE(turn);
  Report("ore_turn45_px", *turn);
  EXPECT_LE(*turn, 10);
}

// The same hand writes verticals thicker than horizontals.
TEST_F(BrushFormTest, VerticalsAreThickerThanHorizontals) {
  REQUIRE_TIP_BRUSH();
  const TInkImage yoko = Write("yoko");
  const TInkImage tate = Transposed(Write("tate"));
  const double ratio = Body(tate, 250, 400) / Body(yoko, 250, 400);
  Report("tate_vs_yoko", ratio);
  EXPECT_GE(ratio, 1.12);
}

// はね after とめ: a flick of one or two reports makes a hook that tapers to
// a point at least half a body past the stroke's left edge, and leaves no
// blob where the hand rested (at y 460; the hook leaves upward, so the rows
// from there down hold the rest alone).
TEST_F(BrushFormTest, HaneAfterTomeIsAHookWithoutABlob) {
  REQUIRE_TIP_BRUSH();
  for (const char* name : {"hane1", "hane2"}) {
    SCOPED_TRACE(name);
    const TInkImage picture = Write(name);
    const TInkImage tate = Transposed(picture);  // rows of the picture as columns
    const TArea all{0, 0, tate.Width, tate.Height};
    const double body = Body(tate, 200, 350);
    const std::optional<TBand> above = BandAt(tate, all, 420);
    ASSERT_TRUE(above);
    const TPoint2 flick{-2, -1};
    const std::optional<TPoint2> tip = FarthestInk(picture, TArea{150, 360, 400, 480}, flick);
    ASSERT_TRUE(tip);
    const double reach = above->Top - tip->X;
    const double tip_width =
        WidthAcross(picture, {tip->X + 2 * 0.894, tip->Y + 2 * 0.447}, flick, 10);
    double rest = 0;
    for (int y = 460; y <= 460 + body / 2; ++y)
      if (const auto band = BandAt(tate, all, y)) rest = std::max(rest, band->Width());
    Report(std::string(name) + "_reach_vs_body", reach / body);
    Report(std::string(name) + "_tip_width", tip_width);
    Report(std::string(name) + "_rest_vs_body", rest / body);
    EXPECT_GE(reach, body / 2);
    EXPECT_LE(tip_width, 3);
    EXPECT_LE(rest, 1.2 * body);
  }
}

// A stroke that sets off fast has no tadpole head.
TEST_F(BrushFormTest, FastStartHasNoTadpoleHead) {
  REQUIRE_TIP_BRUSH();
  const TInkImage fast = Write("fast_start");
  const double body = Body(fast, 300, 500);
  const int x0 = InkBounds(fast).X0;
  const double head = MaxColumnInk(fast, TArea{x0, 0, x0 + int(2 * body), fast.Height});
  Report("fast_head_vs_body", head / body);
  EXPECT_LE(head, 1.3 * body);
}

// Every stroke is one piece of ink: no specks beside it. (A brush run dry
// may part into streaks; the dry hand is judged by its texture.)
TEST_F(BrushFormTest, EveryStrokeIsOnePiece) {
  REQUIRE_TIP_BRUSH();
  for (const THandCase& hand : BrushHands()) {
    if (std::string(hand.Name) == "dry") continue;
    SCOPED_TRACE(hand.Name);
    const std::vector<int> pieces = InkPieces(Write(hand));
    ASSERT_FALSE(pieces.empty());
    Report(std::string(hand.Name) + "_specks_px", pieces.size() > 1 ? pieces[1] : 0);
    EXPECT_EQ(pieces.size(), 1u);
  }
}

// Texture: the edge of a steady stroke is as ragged as hairs on paper.
TEST_F(BrushFormTest, EdgeIsRaggedAsHairs) {
  REQUIRE_TIP_BRUSH();
  const TInkImage yoko = Write("yoko");
  const std::optional<double> ragged = EdgeRaggedness(yoko, TArea{200, 0, 450, yoko.Height});
  ASSERT_TRUE(ragged);
  Report("edge_rms_px", *ragged);
  EXPECT_GE(*ragged, 0.25);
  EXPECT_LE(*ragged, 1);
}

// かすれ: a long stroke runs dry in streaks along it, first on the belly
// side (below a 横画, the tip lying along its top edge). Judged where it
// begins to run dry, on the band's inner rows split into a tip half and a
// belly half of as many rows each.
TEST_F(BrushFormTest, ALongStrokeRunsDryInStreaksBellySideFirst) {
  REQUIRE_TIP_BRUSH();
  const TInkImage dry = Write("dry");
  const std::optional<TBand> wet = BandAt(dry, TArea{0, 0, dry.Width, dry.Height}, 300);
  ASSERT_TRUE(wet);
  const int top = int(std::ceil(wet->Top)) + 1, bottom = int(std::floor(wet->Bottom)) - 1;
  const int half = (bottom - top + 1) / 2;
  ASSERT_GE(half, 2) << "a band of ink to look into";
  // The mean ink of the rows [y0, y1) over the columns [x0, x1).
  auto mean = [&](int y0, int y1, int x0, int x1) {
    double ink = 0;
    for (int y = y0; y < y1; ++y) ink += RowInk(dry, TArea{x0, y0, x1, y1}, y);
    return ink / double((y1 - y0) * (x1 - x0));
  };
  auto tip = [&](int x0, int x1) { return mean(top, top + half, x0, x1); };
  auto belly = [&](int x0, int x1) { return mean(bottom + 1 - half, bottom + 1, x0, x1); };
  // Where it begins to run dry: the first 20 columns in which a half holds
  // under 80 % ink.
  constexpr int kWindow = 20, kFrom = 300, kTo = 1800, kStretch = 200;
  int onset = -1;
  for (int x = kFrom; x + kWindow <= kTo && onset < 0; x += kWindow / 2)
    if (std::min(tip(x, x + kWindow), belly(x, x + kWindow)) < 0.8) onset = x;
  ASSERT_GE(onset, 0) << "the stroke never runs dry";
  const int end = std::min(onset + kStretch, kTo);
  Report("dry_after_px", onset - 50);
  Report("dry_belly_vs_tip_side", belly(onset, end) / tip(onset, end));
  EXPECT_LE(belly(onset, end), 0.9 * tip(onset, end)) << "the belly side runs dry first";

  // Streaks run along the stroke: over the dry stretch the ink varies more
  // from row to row than from column to column.
  auto spread = [](const std::vector<double>& v) {
    double m = 0, square = 0;
    for (double x : v) m += x / double(v.size());
    for (double x : v) square += (x - m) * (x - m) / double(v.size());
    return std::sqrt(square);
  };
  std::vector<double> rows, columns;
  for (int y = top; y <= bottom; ++y) rows.push_back(mean(y, y + 1, onset, end));
  for (int x = onset; x < end; ++x) columns.push_back(mean(top, bottom + 1, x, x + 1));
  Report("dry_across_vs_along", spread(rows) / std::max(spread(columns), 1e-6));
  EXPECT_GE(spread(rows), 2 * spread(columns)) << "streaks run along the stroke";
}

}  // namespace
