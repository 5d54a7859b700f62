// Resizing the paper: the paper is the top-left part of a picture as large as
// the largest size it has had. What a shrink hides comes back when the paper
// grows over it again; area it never covered comes white, whatever the brush.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "tests/support/pixels.h"

namespace {

constexpr int kStart = 40;  // the paper starts kStart x kStart

// The whole picture, paper and what lies beyond it, kept as plain pixels: a
// resize shows its top-left part, a change of the paper is written back.
class Model {
 public:
  Model() : picture_(kLargest, kLargest, clWhite) {}
  static constexpr int kLargest = 120;

  void Store(const TBitmap& paper) { TCanvas(&picture_).Draw(0, 0, paper); }
  // A snapshot drawn back covers the picture as far as it reaches.
  void DrawBack(const TBitmap& snapshot) { Store(snapshot); }
  // The picture starts afresh: the paper, white beyond it.
  void Forget(const TBitmap& paper) {
    picture_.Fill(clWhite);
    Store(paper);
  }
  // What the paper must show at width x height.
  TBitmap Shown(int width, int height) const {
    TBitmap shown(width, height, clWhite);
    TCanvas(&shown).CopyRect({0, 0, width, height}, picture_, {0, 0, width, height});
    return shown;
  }

 private:
  TBitmap picture_;
};

// A mark over the whole paper that differs from step to step: a wide
// diagonal in its own colour and a frame along the edges.
void Mark(TCanvas& c, int step) {
  const TBitmap& paper = c.Bitmap();
  c.Pen = {RGB(20 * step, 255 - 30 * step, 7 * step), 5};
  c.MoveTo(0, 0);
  c.LineTo(paper.Width(), paper.Height());
  c.Brush = {RGB(200, 10 * step, 90), bsSolid};
  c.FrameRect({0, 0, paper.Width(), paper.Height()});
}

TEST(CanvasResize, WhatAShrinkHidesComesBackAndNewAreaIsWhite) {
  struct Case {
    const char* name;
    std::vector<TPoint> sizes;  // from kStart x kStart, a mark after each
  };
  const Case cases[] = {
      {"shrink, grow back", {{20, 15}, {40, 40}}},
      {"shrink, grow beyond", {{20, 15}, {70, 60}}},
      {"grow, shrink, grow halfway", {{80, 70}, {25, 30}, {55, 45}}},
      {"width only", {{15, 40}, {60, 40}}},
      {"height only", {{40, 12}, {40, 66}}},
      {"wider and shorter, then narrower and taller", {{70, 20}, {20, 70}, {90, 90}}},
      {"down to nothing and back", {{0, 0}, {40, 40}}},
      {"shrink in steps, then grow in one", {{35, 33}, {30, 25}, {10, 8}, {100, 100}}},
      {"largest reached in turns", {{100, 30}, {30, 100}, {5, 5}, {110, 110}}},
  };
  // With a snapshot sharing the paper's pixels at each resize (as after a
  // press) and without.
  for (const bool snapshots : {false, true})
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.name) + (snapshots ? ", snapshots" : ""));
      TBitmap paper = Pattern(kStart, kStart);
      TCanvas c(&paper);
      c.Brush = {clBlack, bsDiagCross};  // what the old paper filled growth with
      Model model;
      model.Store(paper);
      std::vector<TBitmap> held;
      int step = 0;
      for (const TPoint s : k.sizes) {
        SCOPED_TRACE(std::to_string(s.X) + "x" + std::to_string(s.Y));
        if (snapshots) held.push_back(paper);
        c.Resize(s.X, s.Y);
        ASSERT_TRUE(SamePixels(paper, model.Shown(s.X, s.Y)));
        EXPECT_EQ(c.TakeDirty(), (TRect{0, 0, s.X, s.Y}));
        Mark(c, ++step);
        c.TakeDirty();
        model.Store(paper);
      }
    }
}

TEST(CanvasResize, PenBrushAndPenPositionStay) {
  TBitmap paper = Pattern(30, 20);
  TCanvas c(&paper);
  c.Pen = {RGB(1, 2, 3), 17};
  c.Brush = {RGB(4, 5, 6), bsDiagCross};
  c.MoveTo(3, 4);
  c.Resize(10, 50);
  c.Resize(60, 5);
  EXPECT_EQ(c.Pen.Width, 17);
  EXPECT_EQ(c.Pen.Color, RGB(1, 2, 3));
  EXPECT_EQ(c.Brush.Color, RGB(4, 5, 6));
  EXPECT_EQ(c.Brush.Style, bsDiagCross);
  EXPECT_EQ(c.PenPos(), (TPoint{3, 4}));
}

// The undo snapshot drawn back reaches what the paper keeps beyond its edges:
// a stroke made before a shrink does not come back with the growth after an
// undo.
TEST(CanvasResize, DrawingTheSnapshotBackAlsoReachesWhatLiesBeyond) {
  struct Case {
    const char* name;
    TPoint snapshotSize;  // taken of the paper resized to this, before the stroke
    TPoint shrinkTo;
  };
  const Case cases[] = {
      {"snapshot as large as the paper", {60, 50}, {20, 15}},
      {"snapshot larger than the paper was", {90, 80}, {30, 30}},
      {"snapshot smaller than the shrunk paper", {20, 20}, {30, 25}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TBitmap paper = Pattern(60, 50);
    TCanvas c(&paper);
    c.Resize(k.snapshotSize.X, k.snapshotSize.Y);
    const TBitmap snapshot = paper;
    c.Resize(60, 50);
    const TBitmap before = paper;
    Mark(c, 1);
    c.Resize(k.shrinkTo.X, k.shrinkTo.Y);
    c.DrawBack(snapshot);
    c.Resize(60, 50);
    // Where the snapshot reaches, its pixels; elsewhere the paper from before
    // the stroke, with the stroke only outside both.
    TBitmap want = before;
    TCanvas stroked(&want);
    Mark(stroked, 1);
    stroked.Draw(0, 0, snapshot);
    EXPECT_TRUE(SamePixels(paper, want));
  }
}

// Undo after New, a paste and two shrinks: the first shrink keeps the whole
// paper beyond, New forgets it, the paste puts ink where the second shrink
// keeps a smaller bitmap, and the undo's snapshot reaches past that bitmap.
// The stroke at the snapshot's far corner comes back with the growth.
TEST(CanvasResize, ASnapshotLargerThanWhatIsKeptComesBackWhole) {
  TBitmap paper(600, 400, clWhite);
  TCanvas c(&paper);
  c.Pen = {clBlack, 9};
  c.MoveTo(500, 310);
  c.LineTo(501, 310);
  const TBitmap snapshot = paper;  // the press before the shrinks
  c.Resize(300, 200);
  c.Draw(0, 0, TBitmap(300, 200, clWhite));  // New
  c.ForgetBeyond();
  c.Draw(100, 50, Pattern(200, 150));  // the paste, reaching past the next edges
  c.Resize(150, 80);
  c.DrawBack(snapshot);
  c.Resize(600, 400);
  EXPECT_TRUE(SamePixels(paper, snapshot));
}

// Random runs of shrinks, growths, strokes, presses, undos and New against
// the model: whatever the order, the paper shows the model's picture.
TEST(CanvasResize, RandomRunsAgreeWithThePicture) {
  constexpr int kRuns = 20000, kSteps = 8, kMax = 40;
  std::mt19937 random(12345);
  auto pick = [&random](int from, int to) {
    return std::uniform_int_distribution(from, to)(random);
  };
  for (int run = 0; run < kRuns; ++run) {
    TBitmap paper = Pattern(pick(0, kMax), pick(0, kMax), run);
    TCanvas c(&paper);
    Model model;
    model.Store(paper);
    std::vector<TBitmap> snapshots{paper};
    std::string trace = std::to_string(paper.Width()) + "x" + std::to_string(paper.Height());
    for (int step = 1; step <= kSteps; ++step) {
      switch (pick(0, 4)) {
        case 0: {
          const int w = pick(0, kMax), h = pick(0, kMax);
          trace += " resize " + std::to_string(w) + "x" + std::to_string(h);
          c.Resize(w, h);
          break;
        }
        case 1:
          trace += " stroke";
          Mark(c, step);
          model.Store(paper);
          break;
        case 2:
          trace += " press";
          snapshots.push_back(paper);
          break;
        case 3: {
          const std::size_t i = pick(0, int(snapshots.size()) - 1);
          trace += " undo " + std::to_string(i);
          c.DrawBack(snapshots[i]);
          model.DrawBack(snapshots[i]);
          break;
        }
        case 4:
          trace += " new";
          c.Draw(0, 0, TBitmap(paper.Width(), paper.Height(), clWhite));
          c.ForgetBeyond();
          model.Forget(paper);
          break;
      }
      if (!SamePixels(paper, model.Shown(paper.Width(), paper.Height())))
        FAIL() << "run " << run << ": " << trace;
    }
    c.Resize(Model::kLargest, Model::kLargest);
    if (!SamePixels(paper, model.Shown(Model::kLargest, Model::kLargest)))
      FAIL() << "run " << run << ": " << trace << ", grown to the largest";
  }
}

// Only ink beyond the new edges is kept: a shrink that cuts off white paper
// (a window settling on its size at start-up) holds no second bitmap, and
// the growth after it is white all the same. An undo whose snapshot has ink
// where nothing was kept brings that ink back with the growth.
TEST(CanvasResize, AShrinkKeepsABitmapOnlyForInkBeyondTheNewEdges) {
  TBitmap paper(60, 50, clWhite);
  TCanvas c(&paper);
  c.Resize(60, 44);
  EXPECT_TRUE(c.Beyond().Empty());
  c.Resize(70, 50);
  EXPECT_TRUE(SamePixels(paper, TBitmap(70, 50, clWhite)));

  Mark(c, 1);  // ink that the next shrink cuts off
  const TBitmap inked = paper;
  c.Resize(20, 15);
  EXPECT_FALSE(c.Beyond().Empty());
  c.Resize(70, 50);
  EXPECT_TRUE(SamePixels(paper, inked));

  // The snapshot has ink where the paper, white there, is cut off.
  const TBitmap snapshot = paper;
  c.Draw(0, 0, TBitmap(70, 50, clWhite));
  c.ForgetBeyond();
  c.Resize(20, 15);
  EXPECT_TRUE(c.Beyond().Empty());
  c.DrawBack(snapshot);
  c.Resize(70, 50);
  EXPECT_TRUE(SamePixels(paper, snapshot));
}

TEST(CanvasResize, ForgettingStartsAfreshAtTheCurrentSize) {
  TBitmap paper = Pattern(50, 40);
  TCanvas c(&paper);
  c.Resize(20, 10);
  const TBitmap shrunk = paper;
  c.ForgetBeyond();
  EXPECT_TRUE(c.Beyond().Empty());
  c.Resize(50, 40);
  TBitmap want(50, 40, clWhite);
  TCanvas(&want).Draw(0, 0, shrunk);
  EXPECT_TRUE(SamePixels(paper, want));
}

// A reload of the same picture (as printing does) keeps what lies beyond; a
// picture of another size does not take it.
TEST(CanvasResize, AReloadOfTheSameSizeTakesOverWhatLiesBeyond) {
  for (const bool sameSize : {true, false}) {
    SCOPED_TRACE(sameSize ? "same size" : "other size");
    TBitmap paper = Pattern(50, 40);
    TCanvas c(&paper);
    c.Resize(20, 10);
    TBitmap reloaded = sameSize ? paper : Pattern(21, 10, 3);
    TCanvas fresh(&reloaded);
    fresh.AdoptBeyond(c);
    fresh.Resize(50, 40);
    EXPECT_EQ(reloaded.Pixel(45, 35), sameSize ? PatternPixel(45, 35) : ToPixel(clWhite));
  }
}

// A resize that fails for want of memory or beyond the pixel limit leaves the
// paper and what lies beyond it as they were.
TEST(CanvasResize, AFailedResizeChangesNothing) {
  TBitmap paper = Pattern(50, 40);
  TCanvas c(&paper);
  c.Resize(20, 10);
  const TBitmap shrunk = paper;
  EXPECT_THROW(c.Resize(1 << 20, 1 << 20), std::length_error);
  EXPECT_TRUE(paper.SharesStoreWith(shrunk));
  c.Resize(50, 40);
  EXPECT_TRUE(SamePixels(paper, Pattern(50, 40)));
}

}  // namespace
