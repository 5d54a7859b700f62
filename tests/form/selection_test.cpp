// Rectangle selection on the real main window: the mode switch, the rubber
// band the pointer draws, select all, and that frames come off the paper
// without taking anything else with them.
#include <QAction>
#include <QComboBox>

#include "tests/form/form_fixture.h"

namespace {

constexpr std::uint32_t kBlack = ToPixel(clBlack);

struct Step {
  char kind;  // 'd' press, 'm' movement, 'u' release
  int x, y;
};

bool OnFrame(const TRect& r, int x, int y) {
  if (r.IsEmpty()) return false;
  const bool inX = x >= r.Left && x < r.Right, inY = y >= r.Top && y < r.Bottom;
  return (inX && (y == r.Top || y == r.Bottom - 1)) || (inY && (x == r.Left || x == r.Right - 1));
}

}  // namespace

class SelectionTest : public FormTest {
 protected:
  void Play(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      if (s.kind == 'd') Down(s.x, s.y);
      if (s.kind == 'm') Move(s.x, s.y);
      if (s.kind == 'u') Up(s.x, s.y);
    }
  }
  TRect Selection() const {
    return {form_->SelLeft, form_->SelTop, form_->SelRight, form_->SelBottom};
  }
  // Where the white paper differs from white + the hatch of one frame.
  int PixelsOffFrame(const TRect& frame) {
    int wrong = 0;
    for (int y = 0; y < Paper().Height(); ++y)
      for (int x = 0; x < Paper().Width(); ++x) {
        const bool black = OnFrame(frame, x, y) && OnDiagCross(x, y);
        wrong += Paper().Pixel(x, y) != (black ? kBlack : ToPixel(clWhite));
      }
    return wrong;
  }
  // A stroke outside the mode: press, a few movements, release.
  void Stroke(int x, int y) {
    Play({{'d', x, y}, {'m', x + 8, y}, {'m', x + 16, y + 4}, {'u', x + 16, y + 4}});
  }
  void ExpectModeOn(bool on) {
    EXPECT_EQ(form_->SelectMode, on);
    EXPECT_EQ(form_->SpeedButton8->Down(), on);
    EXPECT_EQ(form_->StatusBar1->PanelText(2), on ? QString("矩形選択") : QString());
    EXPECT_EQ(form_->Hanshi->CursorNumber(), on ? TScreenCursors::crDefault : crBrush);
  }
};

TEST_F(SelectionTest, DragSetsNormalisedRectangleAndLeavesOnlyItsFrame) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    TRect rect;
    int frames;
  };
  const Case cases[] = {
      {"up and left",
       {{'d', 30, 40}, {'m', 20, 30}, {'m', 10, 20}, {'u', 10, 20}},
       {10, 20, 30, 40},
       3},
      {"down and right",
       {{'d', 10, 10}, {'m', 40, 40}, {'m', 20, 15}, {'u', 20, 15}},
       {10, 10, 20, 15},
       3},
      {"click, no movement", {{'d', 50, 60}, {'u', 50, 60}}, {50, 60, 50, 60}, 1},
      {"back to the anchor's column",
       {{'d', 30, 40}, {'m', 60, 10}, {'m', 30, 10}, {'u', 30, 10}},
       {30, 10, 30, 40},
       3},
      {"past the paper's edge", {{'d', 12, 9}, {'m', -7, -5}, {'u', -7, -5}}, {-7, -5, 12, 9}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(&TMainForm::SpeedButton8Click);
    Play(c.steps);
    EXPECT_EQ(Selection(), c.rect);
    EXPECT_EQ(form_->SelFrameCount, c.frames);
    EXPECT_EQ(form_->LastX, c.steps[0].x);  // the anchor stays put
    EXPECT_EQ(form_->LastY, c.steps[0].y);
    EXPECT_EQ(form_->StrokeState, 0);
    EXPECT_EQ(PixelsOffFrame(c.rect), 0);  // earlier frames of the drag are gone
    EXPECT_EQ(Canvas().Brush.Style, bsDiagCross);
    EXPECT_EQ(Canvas().Brush.Color, clWhite);
    Run(&TMainForm::SpeedButton8Click);  // leaving wipes the frame
    EXPECT_EQ(PixelsOffFrame({}), 0);
  }
}

TEST_F(SelectionTest, DragStepKeepsStatusBarAndLeavesSolidWhiteBrush) {
  Run(&TMainForm::SpeedButton8Click);
  Move(5, 6);  // no button held: shown
  Down(30, 40);
  Move(70, 80);
  EXPECT_EQ(form_->StatusBar1->PanelText(0), " X = 5");
  EXPECT_EQ(form_->StatusBar1->PanelText(1), " Y = 6");
  EXPECT_EQ(Canvas().Brush.Style, bsSolid);
  EXPECT_EQ(Canvas().Brush.Color, clWhite);
  EXPECT_EQ(Canvas().Pen.Width, 5);
}

TEST_F(SelectionTest, SecondSelectionWipesTheFirstFrame) {
  Run(&TMainForm::SpeedButton8Click);
  Play({{'d', 10, 10}, {'m', 40, 30}, {'u', 40, 30}});
  Play({{'d', 100, 100}, {'m', 120, 130}, {'u', 120, 130}});
  EXPECT_EQ(PixelsOffFrame({100, 100, 120, 130}), 0);
  EXPECT_EQ(form_->SelFrameCount, 4);
  // The snapshot of the second press carries no frame.
  for (int x = 10; x < 40; ++x) EXPECT_EQ(form_->UndoBitmap->Pixel(x, 10), ToPixel(clWhite));
}

TEST_F(SelectionTest, ButtonAndMenuSwitchTheModeOnAndOff) {
  struct Case {
    const char* name;
    bool enterByMenu, leaveByMenu;
  };
  for (const Case c : {Case{"button, button", false, false}, Case{"menu, button", true, false},
                       Case{"button, menu", false, true}, Case{"menu, menu", true, true}}) {
    SCOPED_TRACE(c.name);
    c.enterByMenu ? form_->N5->trigger() : form_->SpeedButton8->click();
    ExpectModeOn(true);
    EXPECT_FALSE(form_->SpeedButton8->AllowAllUp);
    c.leaveByMenu ? form_->N5->trigger() : form_->SpeedButton8->click();
    ExpectModeOn(false);
    EXPECT_EQ(form_->SelFrameCount, 0);
    EXPECT_EQ(PixelsOffFrame({}), 0);
  }
}

TEST_F(SelectionTest, SelectAllFramesTheWholeBitmapInAndOutOfTheMode) {
  for (const bool inMode : {false, true}) {
    SCOPED_TRACE(inMode ? "in the mode" : "outside the mode");
    if (inMode) Run(&TMainForm::SpeedButton8Click);
    form_->N6->trigger();
    form_->N6->trigger();  // the same frame again, nothing else
    const TRect all{0, 0, form_->ClientWidth(), form_->ClientHeight()};
    EXPECT_GT(all.Bottom, form_->Hanshi->height());  // the hidden strip is included
    EXPECT_EQ(Selection(), all);
    EXPECT_EQ(PixelsOffFrame(all), 0);
    ExpectModeOn(inMode);
    EXPECT_EQ(form_->SelFrameCount, 0);
    EXPECT_TRUE(form_->UndoBitmap->Empty());  // no snapshot
    EXPECT_EQ(Canvas().Brush.Style, bsDiagCross);
    EXPECT_EQ(Canvas().Brush.Color, clBlack);
    if (inMode)
      Run(&TMainForm::SpeedButton8Click);  // leaving takes the frame off
    else
      Run(&TMainForm::EditCopy);
    EXPECT_EQ(PixelsOffFrame({}), 0);
  }
}

TEST_F(SelectionTest, SelectAllAfterADragAddsItsFrameAndTheNextPressWipesBoth) {
  Run(&TMainForm::SpeedButton8Click);
  Play({{'d', 10, 10}, {'m', 40, 30}, {'u', 40, 30}});
  form_->N6->trigger();
  EXPECT_EQ(Paper().Pixel(18, 10), kBlack);  // the drag's frame stays
  EXPECT_EQ(Paper().Pixel(8, 0), kBlack);    // select all's frame on the top row
  EXPECT_EQ(form_->SelFrameCount, 2);
  Down(100, 100);
  EXPECT_EQ(PixelsOffFrame({}), 0);
}

// A frame comes off with nothing that was drawn before it was drawn.
TEST_F(SelectionTest, FramesComeOffWithoutTheLastStroke) {
  Stroke(100, 100);
  const TBitmap stroked = Paper();
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"mode on and off", [&] { form_->SpeedButton8->click(), form_->SpeedButton8->click(); }},
      {"select all, then copy", [&] { form_->N6->trigger(), Run(&TMainForm::EditCopy); }},
      {"mode on, select all, off",
       [&] { form_->N5->trigger(), form_->N6->trigger(), form_->N5->trigger(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    EXPECT_EQ(
        std::memcmp(Paper().Pixels(), stroked.Pixels(), Paper().Width() * Paper().Height() * 4), 0);
  }
}

TEST_F(SelectionTest, TailRunningIntoTheModeKeepsTheStroke) {
  form_->ComboBox1->setCurrentIndex(0);
  Run(&TMainForm::ComboBox1Change);
  form_->CheckBox1->setChecked(true);
  Down(50, 50);
  for (int i = 1; i <= 10; ++i) Move(50 + 3 * i, 50);
  Up(80, 50);
  ASSERT_EQ(form_->StrokeState, 2);
  const TBitmap stroked = Paper();
  Run(&TMainForm::SpeedButton8Click);
  Move(120, 90);  // a drag step anchored at the tail's last point
  EXPECT_EQ(Selection(), (TRect{80, 50, 120, 90}));
  EXPECT_EQ(Paper().Pixel(60, 50), stroked.Pixel(60, 50));
  Run(&TMainForm::SpeedButton8Click);
  EXPECT_EQ(std::memcmp(Paper().Pixels(), stroked.Pixels(), Paper().Width() * Paper().Height() * 4),
            0);
}

TEST_F(SelectionTest, NewInTheModeThenAPressKeepsTheWhiteSheet) {
  Stroke(100, 100);
  Run(&TMainForm::SpeedButton8Click);
  Play({{'d', 10, 10}, {'m', 40, 30}, {'u', 40, 30}});
  Run(&TMainForm::FileNew);
  EXPECT_FALSE(form_->SelectMode);
  EXPECT_TRUE(form_->SpeedButton8->Down());
  form_->SpeedButton8->click();  // enters again; the button stays down
  ExpectModeOn(true);
  Play({{'d', 60, 60}, {'u', 60, 60}});
  EXPECT_EQ(PixelsOffFrame({}), 0);  // neither the old stroke nor the old frame
}

// Outside the mode a stroke after select all neither keeps the frame in the
// picture nor in the snapshot its press takes.
TEST_F(SelectionTest, StrokeAfterSelectAllTakesTheFrameOff) {
  form_->N6->trigger();
  Play({{'d', 100, 100}, {'m', 104, 100}, {'u', 104, 100}});
  EXPECT_EQ(Paper().Pixel(8, 0), ToPixel(clWhite));
  EXPECT_EQ(form_->UndoBitmap->Pixel(8, 0), ToPixel(clWhite));
  EXPECT_EQ(Selection(), TRect{});
}
