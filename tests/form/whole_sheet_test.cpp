// Whole-sheet changes on a big paper touch and repaint only what a drawing
// changed: Undo after a stroke, a new sheet after one, and a selection frame
// wiped between drag steps. Each must still give exactly the sheet a full
// copy or fill gives.
#include <cstdint>
#include <vector>

#include "tests/form/form_fixture.h"
#include "tests/support/pixels.h"

class WholeSheetTest : public FormTest {
 protected:
  // The area the handler's changes will repaint, taken from the canvas as
  // the repaint takes it.
  std::int64_t RepaintArea() {
    std::int64_t area = 0;
    for (const TRect& r : form_->Hanshi->Canvas().TakeDirtyRects())
      area += std::int64_t(r.Width()) * r.Height();
    return area;
  }
  // Read only: write access would make the canvas forget what changed.
  const TBitmap& Sheet() { return form_->Hanshi->Sheet(); }
  std::int64_t SheetArea() { return std::int64_t(Sheet().Width()) * Sheet().Height(); }
  // A stroke along a row, from the left edge to the right one.
  void StrokeAlong(int y) {
    Down(10, y);
    for (int x = 10; x < Sheet().Width() - 10; x += 40) Move(x, y);
    Up(Sheet().Width() - 10, y);
  }
};

TEST_F(WholeSheetTest, UndoAndNewSheetRepaintOnlyTheStrokesTiles) {
  form_->SetClientSize(1600, 1000);
  Run(&TMainForm::FileNew);
  StrokeAlong(300);
  const TBitmap before = Sheet();  // the sheet before the next stroke
  StrokeAlong(700);
  RepaintArea();

  Run(&TMainForm::EditUndo);
  EXPECT_LT(RepaintArea(), SheetArea() / 8) << "Undo repaints only the last stroke's tiles";
  EXPECT_TRUE(SamePixels(Sheet(), before));

  StrokeAlong(500);
  RepaintArea();
  Run(&TMainForm::FileNew);
  EXPECT_LT(RepaintArea(), SheetArea() / 4) << "New repaints only what was inked";
  EXPECT_TRUE(SamePixels(Sheet(), TBitmap(1600, 1000, clWhite)));
}

// The sheet the program starts with is white, and a window resized keeps it
// known as white: the first New after them touches only what was inked.
TEST_F(WholeSheetTest, FirstNewAfterStartAndResizeRepaintsOnlyTheInk) {
  form_->SetClientSize(1200, 800);
  StrokeAlong(200);
  form_->SetClientSize(1600, 1000);
  StrokeAlong(900);
  RepaintArea();
  Run(&TMainForm::FileNew);
  EXPECT_LT(RepaintArea(), SheetArea() / 4);
  EXPECT_TRUE(SamePixels(Sheet(), TBitmap(1600, 1000, clWhite)));
}

TEST_F(WholeSheetTest, PixelsWrittenPastTheCanvasAreNotMissed) {
  form_->SetClientSize(800, 600);
  Run(&TMainForm::FileNew);
  StrokeAlong(100);
  // A writer that does not tell the canvas what it changed.
  for (int x = 0; x < 800; ++x) Paper().MutableRow(550)[x] = ToPixel(RGB(255, 0, 0));
  Run(&TMainForm::FileNew);
  EXPECT_TRUE(SamePixels(Paper(), TBitmap(800, 600, clWhite)));

  Down(400, 300), Up(400, 300);  // the snapshot
  for (int x = 0; x < 800; ++x) Paper().MutableRow(20)[x] = ToPixel(RGB(0, 0, 255));
  const TBitmap blue = Paper();
  Down(100, 100), Move(600, 120), Up(600, 120);
  Run(&TMainForm::EditUndo);
  EXPECT_TRUE(SamePixels(Paper(), blue));
}

TEST_F(WholeSheetTest, SelectionDragRepaintsTheFramesNotTheSheet) {
  form_->SetClientSize(1600, 1000);
  Run(&TMainForm::FileNew);
  StrokeAlong(500);
  const TBitmap inked = Sheet();
  Run(&TMainForm::SpeedButton8Click);
  Down(100, 100);
  Move(1400, 900);
  RepaintArea();
  Move(1300, 800);
  EXPECT_LT(RepaintArea(), SheetArea() / 4) << "one drag step: two frames' tiles";
  Up(1300, 800);
  Run(&TMainForm::SpeedButton8Click);  // the mode ends, the frame comes off
  EXPECT_TRUE(SamePixels(Sheet(), inked));
}
