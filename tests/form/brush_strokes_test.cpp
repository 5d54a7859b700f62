#include <QComboBox>
#include <vector>

#include "form_fixture.h"

namespace {

class BrushStrokeTest : public FormTest {
 protected:
  void PickBrush(int index) {
    form_->ComboBox1->setCurrentIndex(index);
    Run(&TMainForm::ComboBox1Change);
  }
  // One movement; returns the pen width the segment was drawn with, or -1
  // when nothing was drawn (no stroke or tail running).
  int MoveAndWidth(int x, int y) {
    const bool draws = form_->StrokeState != 0;
    Move(x, y);
    return draws ? Canvas().Pen.Width : -1;
  }
};

std::vector<int> Ramp(int size) {
  std::vector<int> widths;
  for (int w = 0; w < size; w += size / 10) widths.push_back(w);
  return widths;
}

// Press at (100, 100), 20 movements of 4 px, release with the tail ticked,
// then movements of 2 px: ramp, speed width, tail of B segments, then nothing.
TEST_F(BrushStrokeTest, RampSpeedAndTailForEveryBrushSize) {
  struct Case {
    int index, size, speedWidth;
  };
  for (const Case c :
       {Case{0, 10, 14}, Case{1, 15, 19}, Case{2, 30, 33}, Case{3, 40, 42}, Case{4, 60, 61}}) {
    SCOPED_TRACE(c.size);
    PickBrush(c.index);
    ASSERT_EQ(form_->BrushSize, c.size);
    form_->CheckBox1->setChecked(true);
    const std::vector<int> ramp = Ramp(c.size);
    std::vector<int> expected = ramp, seen;
    const int speedSegments = 20 - int(ramp.size()) > 0 ? 20 - int(ramp.size()) : 0;
    for (int i = 0; i < speedSegments; ++i) expected.push_back(c.speedWidth);
    Down(100, 100);
    int x = 100;
    for (std::size_t i = 0; i < expected.size(); ++i) seen.push_back(MoveAndWidth(x += 4, 100));
    EXPECT_EQ(seen, expected);
    Up(x, 100);
    ASSERT_EQ(form_->StrokeState, 2);
    std::vector<int> tail, expectedTail;
    for (int w = c.size; w >= 1; --w) expectedTail.push_back(w);
    for (int i = 0; i < c.size; ++i) tail.push_back(MoveAndWidth(x += 2, 100));
    EXPECT_EQ(tail, expectedTail);
    EXPECT_EQ(form_->StrokeState, 0);
    const TBitmap before = Paper();
    EXPECT_EQ(MoveAndWidth(x += 2, 100), -1);
    EXPECT_TRUE(Paper().SharesStoreWith(before)) << "a movement after the tail drew";
  }
}

// Brush 30 after a full ramp of 4 px movements: far movements keep the last
// width, 58 px draws a one-pixel line, a movement on the spot the widest.
TEST_F(BrushStrokeTest, SpeedWidthEdgeCases) {
  Down(100, 100);
  int x = 100;
  for (int i = 0; i < 11; ++i) MoveAndWidth(x += 4, 100);
  EXPECT_EQ(Canvas().Pen.Width, 33);
  EXPECT_EQ(MoveAndWidth(x += 70, 100), 33);
  EXPECT_EQ(MoveAndWidth(x += 58, 100), 0);
  EXPECT_EQ(MoveAndWidth(x, 100), 35);
  EXPECT_EQ(MoveAndWidth(x += 50, 100), 4);
}

TEST_F(BrushStrokeTest, NoTailWithoutFullRampOrTick) {
  form_->CheckBox1->setChecked(true);
  Down(10, 10);
  for (int i = 1; i <= 9; ++i) Move(10 + 4 * i, 10);
  EXPECT_EQ(form_->StrokeWidth, 27);
  Up(46, 10);
  EXPECT_EQ(form_->StrokeState, 0);

  form_->CheckBox1->setChecked(false);
  Down(10, 50);
  for (int i = 1; i <= 12; ++i) Move(10 + 4 * i, 50);
  Up(58, 50);
  EXPECT_EQ(form_->StrokeState, 0);
}

TEST_F(BrushStrokeTest, StrokeInkAndStatusBar) {
  Down(100, 100);
  for (int i = 1; i <= 15; ++i) Move(100 + 4 * i, 100);
  EXPECT_EQ(Paper().ColorAt(150, 100), clBlack);
  EXPECT_EQ(Paper().ColorAt(150, 140), clWhite);
  // Dragged off the paper: negative coordinates in the status bar.
  Move(-12, -7);
  EXPECT_EQ(form_->StatusBar1->PanelText(0), " X = -12");
  EXPECT_EQ(form_->StatusBar1->PanelText(1), " Y = -7");
  Up(-12, -7);
  // With no button held the status bar still follows the pointer.
  Move(3, 4);
  EXPECT_EQ(form_->StatusBar1->PanelText(0), " X = 3");
  EXPECT_EQ(form_->LastX, 3);
}

// The press's snapshot copies no pixels and shares none: the paper's first
// segment writes in place, and the snapshot still holds the sheet of the
// press there and everywhere else.
TEST_F(BrushStrokeTest, PressTakesASnapshotThatSharesNoPixels) {
  Paper().SetPixel(500, 300, RGB(1, 2, 3));
  Down(100, 100);
  const std::uint32_t* paper = form_->Hanshi->Sheet().Pixels();
  EXPECT_FALSE(form_->UndoBitmap->SharesStoreWith(form_->Hanshi->Sheet()));
  EXPECT_EQ(Canvas().Pen.Width, 5);
  Move(140, 100);
  Move(140, 100);
  EXPECT_EQ(form_->Hanshi->Sheet().Pixels(), paper) << "the paper was copied";
  EXPECT_EQ(form_->Hanshi->Sheet().ColorAt(120, 100), clBlack);
  EXPECT_EQ(form_->UndoBitmap->ColorAt(120, 100), clWhite);
  EXPECT_EQ(form_->UndoBitmap->ColorAt(500, 300), RGB(1, 2, 3));
}

// A fresh window shows its caption, "中筆" in the brush box with no item
// picked, no density box and an empty status bar, and has no file to save
// to; its first stroke ramps up to the middle brush in black ink and, the
// tail unticked, ends on release.
TEST_F(BrushStrokeTest, FreshWindowDrawsWithTheMiddleBrushInBlackWithoutTail) {
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("TALVEN　Ver 1.4"));
  EXPECT_EQ(form_->ComboBox1->currentText(), QStringLiteral("中筆"));
  EXPECT_EQ(form_->ComboBox1->currentIndex(), -1);
  EXPECT_EQ(form_->ComboBox2->currentText(), QStringLiteral("100%(黒)"));
  EXPECT_FALSE(form_->ComboBox2->isVisibleTo(form_));
  EXPECT_FALSE(form_->ComboBox2->isEnabled());
  EXPECT_FALSE(form_->CheckBox1->isChecked());
  for (int panel : {0, 1, 2}) EXPECT_EQ(form_->StatusBar1->PanelText(panel), QString()) << panel;
  EXPECT_EQ(form_->Hanshi->CursorNumber(), crBrush);
  EXPECT_EQ(form_->SpeedButton2->toolTip(), QStringLiteral("開く"));
  EXPECT_TRUE(form_->SpeedButton9->toolTip().isEmpty());
  // No file yet: Save asks for a name (cancelled here).
  TDialogScript::Push(std::nullopt);
  TDialogScript::Push(QStringLiteral("not-asked"));
  Run(&TMainForm::FileSave);
  EXPECT_EQ(TDialogScript::Pop(), QStringLiteral("not-asked")) << "Save did not ask";
  TDialogScript::Clear();

  Down(100, 100);
  std::vector<int> widths;
  int x = 100;
  for (int i = 0; i < 11; ++i) widths.push_back(MoveAndWidth(x += 4, 100));
  std::vector<int> expected = Ramp(30);
  expected.push_back(33);  // the speed width of 4 px movements
  EXPECT_EQ(widths, expected);
  EXPECT_EQ(Paper().ColorAt(140, 100), clBlack);
  Up(x, 100);
  EXPECT_EQ(form_->StrokeState, 0) << "a tail with the box unticked";
}

// The paper is the whole client area, the strip hidden under the tool bar
// and status bar included, and follows the window; what a smaller window hid
// comes back, and area never shown comes white.
TEST_F(BrushStrokeTest, PaperFollowsTheClientArea) {
  EXPECT_EQ(Paper().Width(), form_->ClientWidth());
  EXPECT_EQ(Paper().Height(), form_->ClientHeight());
  EXPECT_EQ(Paper().Height(), form_->Hanshi->height() + 33 + 21);

  Down(10, 10);
  for (int i = 1; i <= 12; ++i) Move(10 + 40 * i, 10 + 30 * i);
  Up(490, 370);
  form_->SetClientSize(300, 200);
  form_->SetClientSize(700, 500);
  EXPECT_EQ(Paper().Width(), 700);
  EXPECT_EQ(Paper().Height(), 500);
  EXPECT_EQ(Paper().ColorAt(650, 450), clWhite);
  EXPECT_EQ(Paper().ColorAt(410, 310), clBlack) << "stroke beyond the smaller size came back";
  EXPECT_EQ(Paper().ColorAt(250, 190), clBlack);
}

}  // namespace
