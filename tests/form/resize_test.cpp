// Resizing the window on the real main window: the paper follows the client
// area exactly, gains white paper, and gives back what a smaller window hid.
// Each case runs its commands once with a shrink and a growth back in
// between and once without; the papers must be equal.
#include <functional>
#include <string>

#include "tests/form/form_fixture.h"
#include "tests/support/pixels.h"

class ResizeTest : public FormTest {
 protected:
  void PaintPattern() {
    for (int y = 0; y < Paper().Height(); ++y)
      for (int x = 0; x < Paper().Width(); ++x) Paper().MutableRow(y)[x] = PatternPixel(x, y);
  }
  void Click(int x, int y) { Down(x, y), Up(x, y); }
  // Ink from the top-left corner to the bottom-right one and along the
  // bottom and right edges, so that much of it lies beyond a smaller size.
  void Strokes() {
    const int w = Paper().Width(), h = Paper().Height();
    Down(5, 5);
    for (int i = 1; i <= 40; ++i) Move(5 + (w - 10) * i / 40, 5 + (h - 10) * i / 40);
    Up(w - 5, h - 5);
    Down(w - 3, 3);
    for (int y = 10; y < h; y += 10) Move(w - 3, y);
    Up(w - 3, h - 3);
    Down(3, h - 3);
    for (int x = 10; x < w; x += 10) Move(x, h - 3);
    Up(w - 3, h - 3);
  }
  // A selection frame drawn by a drag in selection mode, near the far edges.
  void DragFrame() {
    const int w = Paper().Width(), h = Paper().Height();
    if (!form_->SelectMode) Run(&TMainForm::SpeedButton8Click);
    Down(20, 20);
    Move(w / 2, h / 2);
    Move(w - 2, h - 2);
    Up(w - 2, h - 2);
  }
};

TEST_F(ResizeTest, ShrinkingAndGrowingBackChangesNothing) {
  using Step = std::function<void()>;
  struct Case {
    const char* name;
    Step before, whileSmall, after;  // around the shrink, between, after the growth
  };
  const Step none = [] {};
  const Case cases[] = {
      {"strokes", [&] { Strokes(); }, none, none},
      {"select all, a click after", [&] { form_->N6->trigger(); }, none, [&] { Click(7, 7); }},
      {"select all while small, a click after", none, [&] { form_->N6->trigger(); },
       [&] { Click(7, 7); }},
      {"selection frame, mode left after", [&] { DragFrame(); }, none,
       [&] { Run(&TMainForm::SpeedButton8Click); }},
      {"selection frame, mode left while small", [&] { DragFrame(); },
       [&] { Run(&TMainForm::SpeedButton8Click); }, none},
      {"selection frame, a new selection after", [&] { DragFrame(); }, none,
       [&] {
         Down(30, 30);
         Move(40, 40);
         Up(40, 40);
         Run(&TMainForm::SpeedButton8Click);
       }},
      {"strokes, Undo while small", [&] { Strokes(); }, [&] { Run(&TMainForm::EditUndo); }, none},
      {"strokes, Cut while small", [&] { Strokes(); },
       [&] {
         DragFrame();
         Run(&TMainForm::EditCut);
       },
       [&] { Run(&TMainForm::EditUndo); }},
      {"strokes, New while small", [&] { Strokes(); }, [&] { Run(&TMainForm::FileNew); }, none},
  };
  const int w = form_->ClientWidth(), h = form_->ClientHeight();
  for (const Case& c : cases)
    for (const QSize small : {QSize(w - 150, h - 120), QSize(w / 3, h), QSize(w, 40)}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(small.width()) + "x" +
                   std::to_string(small.height()));
      TBitmap results[2];
      for (const bool resize : {false, true}) {
        form_->SetClientSize(w, h);
        Run(&TMainForm::FileNew);
        PaintPattern();
        Click(1, 1);  // the snapshot: the pattern
        c.before();
        if (resize) form_->SetClientSize(small.width(), small.height());
        c.whileSmall();
        if (resize) form_->SetClientSize(w, h);
        c.after();
        ASSERT_EQ(Paper().Width(), w);
        ASSERT_EQ(Paper().Height(), h);
        results[resize] = Paper();
      }
      EXPECT_TRUE(SamePixels(results[0], results[1]));
      EXPECT_TRUE(errors_.isEmpty());
    }
}

// After New, select all or a stroke, growing past the largest size the sheet
// has had adds white paper only.
TEST_F(ResizeTest, GrowingAddsWhitePaper) {
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"New", [&] { Run(&TMainForm::FileNew); }},
      {"select all", [&] { form_->N6->trigger(); }},
      {"a stroke", [&] { Strokes(); }},
  };
  const int w = form_->ClientWidth(), h = form_->ClientHeight();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form_->SetClientSize(w, h);
    Run(&TMainForm::FileNew);
    PaintPattern();
    c.act();
    const TBitmap before = Paper();
    form_->SetClientSize(w + 60, h + 40);
    ASSERT_EQ(Paper().Width(), w + 60);
    ASSERT_EQ(Paper().Height(), h + 40);
    TBitmap want(w + 60, h + 40, clWhite);
    TCanvas(&want).Draw(0, 0, before);
    EXPECT_TRUE(SamePixels(Paper(), want));
  }
}

// Undo after New, a paste and two shrinks: the paste leaves ink beyond the
// second shrink, so the paper keeps a bitmap smaller than the snapshot of
// the press; the stroke at the snapshot's far corner still comes back.
TEST_F(ResizeTest, UndoAfterNewPasteAndTwoShrinksBringsBackTheHiddenStroke) {
  form_->SetClientSize(600, 400);
  Run(&TMainForm::FileNew);
  for (const QPoint at : {QPoint(500, 310), QPoint(200, 150)}) {
    Down(at.x(), at.y());
    Move(at.x() + 5, at.y() + 2);
    Up(at.x() + 5, at.y() + 2);
  }
  Run(&TMainForm::SpeedButton8Click);
  Down(0, 0);
  Move(120, 90);
  Up(250, 190);
  Run(&TMainForm::EditCopy);  // holds the stroke at (200, 150)
  Click(50, 50);              // the press whose snapshot Undo draws back
  const TBitmap snapshot = *form_->UndoBitmap;
  ASSERT_EQ(snapshot.Width(), 600);
  ASSERT_NE(snapshot.Pixel(500, 310), ToPixel(clWhite));

  form_->SetClientSize(300, 200);
  Run(&TMainForm::FileNew);
  Run(&TMainForm::EditPaste);
  form_->SetClientSize(150, 80);
  Run(&TMainForm::EditUndo);
  form_->SetClientSize(600, 400);

  EXPECT_TRUE(errors_.isEmpty());
  EXPECT_TRUE(SamePixels(Paper(), snapshot));
}
