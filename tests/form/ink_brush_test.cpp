// The ink brush through the real pointer handlers, with scripted events at
// explicit times: soft edges, one continuous outline, the pressed-in start,
// width from speed and pressure, the three endings, density and layering, dry
// streaks, and exact, repeatable pictures.
#include <QComboBox>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "form_fixture.h"
#include "tests/support/pixels.h"

namespace {

class InkBrushTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Fresh();
  }
  void Fresh() {
    form_->SetClientSize(1500, 500);
    Ink(100);
    clock_ = 0;
  }
  // A new window, as a new run of the program.
  void Restart() {
    DestroyProgramWindows();
    form_ = CreateProgramWindows();
    Fresh();
  }
  void Ink(int density) {
    form_->SetBrushModel(bmSumi);
    form_->SetInkDensity(density);
  }
  void Size(int index) {
    form_->ComboBox1->setCurrentIndex(index);
    Run(&TMainForm::ComboBox1Change);
  }
  void Down(int x, int y, std::int64_t t, double p = 1) {
    RunHandler([&] { form_->HanshiMouseDown(mbLeft, x, y, {t, PressureSteps(p)}); });
  }
  void Move(int x, int y, std::int64_t t, double p = 1) {
    RunHandler([&] { form_->HanshiMouseMove(x, y, {t, PressureSteps(p)}); });
  }
  void Up(int x, int y, std::int64_t t) {
    RunHandler([&] { form_->HanshiMouseUp(mbLeft, x, y, {t, 0}); });
    clock_ = std::max(clock_, t);
  }

  // A horizontal stroke at row y from x0 at `speed` px/s for `length` px,
  // events `every` ms apart, pressed a second after the last event; the
  // button stays held. Returns the time of the last movement.
  std::int64_t Glide(int x0, int y, double speed, int length, int every, double p = 1) {
    const std::int64_t t0 = clock_ += 1000;
    Down(x0, y, t0, p);
    std::int64_t t = t0;
    for (int dx = 0; dx < length;) {
      t += every;
      dx = std::min(length, int(std::lround(speed * double(t - t0) / 1000)));
      Move(x0 + dx, y, t, p);
    }
    return clock_ = t;
  }

  // Ink in column x: the darkness of its pixels added up (px of black).
  double ColumnInk(int x) {
    const TBitmap& paper = Paper();
    double ink = 0;
    for (int y = 0; y < paper.Height(); ++y) ink += 1 - (paper.Pixel(x, y) & 0xFF) / 255.0;
    return ink;
  }
  double InkArea() {
    double ink = 0;
    for (int x = 0; x < Paper().Width(); ++x) ink += ColumnInk(x);
    return ink;
  }
  // The last column to the right with any ink, and the first.
  std::int64_t clock_ = 0;  // the time of the last event

  int LastInkColumn() {
    for (int x = Paper().Width() - 1; x >= 0; --x)
      if (ColumnInk(x) > 0) return x;
    return -1;
  }
};

// 1. A diagonal stroke has soft edges: many levels of grey, no stair steps.
TEST_F(InkBrushTest, SoftEdges) {
  Down(100, 100, 0);
  for (int i = 1; i <= 40; ++i) Move(100 + 5 * i, 100 + 3 * i, 8 * i);
  Up(300, 220, 400);
  std::set<std::uint32_t> levels;
  for (std::uint32_t p : PixelsOf(Paper())) levels.insert(p);
  EXPECT_GE(levels.size(), 16u + 2u);
  for (std::uint32_t p : levels) {
    const std::uint32_t c = p & 0xFF;
    EXPECT_EQ(p, 0xFF000000u | c << 16 | c << 8 | c) << "not a grey of the black ink";
  }
  // Across the edge, coverage falls through intermediate levels.
  int partial = 0;
  for (int x = 150; x < 250; ++x)
    for (int y = 0; y < 300; ++y) {
      const std::uint32_t c = Paper().Pixel(x, y) & 0xFF;
      partial += c > 16 && c < 239;
    }
  EXPECT_GT(partial, 100);
}

// 2. At a steady speed the outline is steady: over the body until the brush
// runs dry, for every brush size, neighbouring runs of 32 columns differ by
// at most one pixel of ink (single columns waver with the hairs' ragged
// edge).
TEST_F(InkBrushTest, OneContinuousOutline) {
  for (int index = 0; index < 5; ++index) {
    SCOPED_TRACE(index);
    Run(&TMainForm::FileNew);
    Size(index);
    for (const double speed : {150.0, 600.0, 1500.0}) {
      SCOPED_TRACE(speed);
      Run(&TMainForm::FileNew);
      const std::int64_t t = Glide(100, 250, speed, 1000, 8);
      Up(1100, 250, t + 200);
      auto run = [&](int x0) {
        double ink = 0;
        for (int x = x0; x < x0 + 32; ++x) ink += ColumnInk(x);
        return ink / 32;
      };
      for (int x = 180; x < 340; x += 32) ASSERT_LE(std::fabs(run(x) - run(x + 32)), 1) << x;
    }
  }
}

// 3. From rest, the stroke is pressed in: 10 px after its start already at
// least 60 % of its body, even when the hand sets off fast.
TEST_F(InkBrushTest, PressedInStart) {
  for (const double speed : {300.0, 1000.0, 2000.0}) {
    SCOPED_TRACE(speed);
    Run(&TMainForm::FileNew);
    const std::int64_t t = Glide(100, 250, speed, 800, 8);
    Up(900, 250, t + 200);
    EXPECT_GE(ColumnInk(110), 0.6 * ColumnInk(400));
  }
}

// 4. Slow is broad, fast is slim, continuously; pressure narrows as for the
// classic brush.
TEST_F(InkBrushTest, WidthFromSpeedAndPressure) {
  auto body = [&](double speed, double p) {
    Run(&TMainForm::FileNew);
    const std::int64_t t = Glide(100, 250, speed, 600, 8, p);
    Up(700, 250, t + 200);
    return ColumnInk(300);
  };
  const double slow = body(100, 1), fast = body(2000, 1);
  EXPECT_GE(slow, 2 * fast);
  double last = slow;
  for (const double speed : {300.0, 600.0, 1000.0, 1500.0, 2000.0}) {
    const double w = body(speed, 1);
    EXPECT_LT(w, last) << "at " << speed << " px/s";
    last = w;
  }
  EXPECT_LE(body(300, 0.3), 0.6 * body(300, 1));
}

// 5. とめ: a release after a rest ends round at full width, at most half a
// body beyond the release point; unticked, a moving release ends there too.
TEST_F(InkBrushTest, StopEndsAtTheReleasePoint) {
  for (const bool hane : {false, true}) {
    SCOPED_TRACE(hane);
    form_->CheckBox1->setChecked(hane);
    Run(&TMainForm::FileNew);
    std::int64_t t = Glide(100, 250, 800, 400, 8);
    Up(500, 250, t + 100);
    const double body = form_->InkBrush.Radius() * 2;
    EXPECT_LE(LastInkColumn(), 500 + body / 2 + 1);
    EXPECT_GE(ColumnInk(498), 0.9 * body) << "full width at the end";
  }
  form_->CheckBox1->setChecked(false);
  Run(&TMainForm::FileNew);
  const std::int64_t t = Glide(100, 250, 1000, 400, 8);
  Up(500, 250, t + 4);
  EXPECT_LE(LastInkColumn(), 500 + ColumnInk(400) / 2 + 1);
}

// はね / はらい: a release while moving sweeps on with no movement after it,
// tapering to a point; longer when faster, but bounded.
TEST_F(InkBrushTest, SweepOnAMovingRelease) {
  form_->CheckBox1->setChecked(true);
  std::vector<int> reach;
  for (const double speed : {1000.0, 2000.0, 50000.0}) {
    SCOPED_TRACE(speed);
    Run(&TMainForm::FileNew);
    const std::int64_t t = Glide(100, 250, speed, 300, 8);
    const TBitmap beforeUp = Paper();
    Up(400, 250, t + 4);
    EXPECT_FALSE(SamePixels(beforeUp, Paper())) << "the sweep is drawn by the release";
    const int last = LastInkColumn();
    reach.push_back(last - 400);
    EXPECT_GE(last - 400, 20);
    EXPECT_LE(ColumnInk(last - 1), 3);
    EXPECT_EQ(form_->StrokeState, 0);
    const TBitmap after = Paper();
    Move(440, 250, t + 12);
    Move(480, 250, t + 20);
    EXPECT_TRUE(SamePixels(after, Paper())) << "movements after the release draw nothing";
  }
  EXPECT_LT(reach[0], reach[1]);
  EXPECT_LE(reach[2], 3 * (form_->BrushSize + 5) + 20);
}

// 6. Density: grey at lower densities, darker where strokes overlap, and
// full-density black is black.
TEST_F(InkBrushTest, DensityAndLayering) {
  std::vector<std::uint32_t> once;
  for (const int density : {100, 60, 30}) {
    SCOPED_TRACE(density);
    Run(&TMainForm::FileNew);
    Ink(density);
    std::int64_t t = Glide(100, 200, 300, 400, 8);
    Up(500, 200, t + 200);
    const std::uint32_t one = Paper().Pixel(300, 200);
    once.push_back(one);
    Down(300, 100, t + 1000);
    for (int i = 1; i <= 50; ++i) Move(300, 100 + 4 * i, t + 1000 + 8 * i);
    Up(300, 300, t + 2000);
    const std::uint32_t two = Paper().Pixel(300, 200);
    if (density == 100) {
      EXPECT_EQ(one, 0xFF000000u);
      EXPECT_EQ(two, 0xFF000000u);
    } else {
      EXPECT_LT(two & 0xFF, one & 0xFF) << "overlap grows darker";
    }
  }
  EXPECT_LT(once[0] & 0xFF, once[1] & 0xFF);
  EXPECT_LT(once[1] & 0xFF, once[2] & 0xFF);
}

// 7. A long fast stroke runs dry into streaks after its first few hundred
// pixels; a short slow one is solid.
TEST_F(InkBrushTest, DryStreaks) {
  auto paleInBody = [&](int x0, int x1) {
    int pale = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 247; y <= 253; ++y) pale += (Paper().Pixel(x, y) & 0xFF) > 128;
    return pale;
  };
  std::int64_t t = Glide(150, 250, 2500, 1200, 8);
  Up(1350, 250, t + 200);
  EXPECT_EQ(paleInBody(170, 300), 0) << "a solid start";
  EXPECT_GT(paleInBody(950, 1330), 50) << "pale streaks in the last third";

  Run(&TMainForm::FileNew);
  t = Glide(150, 250, 150, 200, 8);
  Up(350, 250, t + 200);
  EXPECT_EQ(paleInBody(150, 350), 0);
}

// 8. Exact and repeatable: the same script gives the same pixels, and the
// same hand sampled every 4, 8 or 16 ms the same width and ink.
TEST_F(InkBrushTest, RepeatableAndSamplingIndependent) {
  auto write = [&](int every) {
    Restart();
    form_->CheckBox1->setChecked(true);
    std::int64_t t = Glide(100, 150, 700, 500, every);
    Up(600, 150, t + 2);
    t = Glide(200, 350, 2500, 1100, every);
    Up(1300, 350, t + 150);
    return Paper();
  };
  const TBitmap first = write(8);
  EXPECT_TRUE(SamePixels(first, write(8)));

  std::vector<double> width, area;
  for (const int every : {4, 8, 16}) {
    write(every);
    width.push_back(ColumnInk(400));
    area.push_back(InkArea());
  }
  for (std::size_t i = 1; i < width.size(); ++i) {
    EXPECT_NEAR(width[i], width[0], 2);
    EXPECT_NEAR(area[i], area[0], 0.12 * area[0]);
  }
}

// 9. Undo takes an ink stroke back; a held stroke over a sheet replaced
// under it (New) lays its ink over the new sheet, never the old picture.
TEST_F(InkBrushTest, UndoAndReplacedSheet) {
  std::int64_t t = Glide(100, 250, 500, 300, 8);
  Up(400, 250, t + 200);
  const TBitmap before = Paper();
  t = Glide(250, 100, 500, 0, 8);
  for (int i = 1; i <= 40; ++i) Move(250, 100 + 5 * i, t + 8 * i);
  Up(250, 300, t + 500);
  Run(&TMainForm::EditUndo);
  EXPECT_TRUE(SamePixels(before, Paper()));

  Ink(30);
  Down(250, 100, t + 1000);
  Move(250, 130, t + 1008);
  Run(&TMainForm::FileNew);
  for (int i = 1; i <= 40; ++i) Move(250, 130 + 5 * i, t + 1008 + 8 * i);
  Up(250, 330, t + 1500);
  EXPECT_EQ(Paper().Pixel(250, 250), Paper().Pixel(250, 200)) << "the old sheet shows through";
  EXPECT_NE(Paper().Pixel(250, 200), 0xFFFFFFFFu);
}

// The classic brush stays the default and draws no grey.
TEST_F(InkBrushTest, ClassicIsUntouched) {
  form_->SetBrushModel(bmClassic);
  Glide(100, 100, 600, 300, 8);
  Up(400, 100, 1000);
  std::set<std::uint32_t> levels;
  for (std::uint32_t p : PixelsOf(Paper())) levels.insert(p);
  EXPECT_EQ(levels, (std::set<std::uint32_t>{0xFF000000u, 0xFFFFFFFFu}));
}

}  // namespace
