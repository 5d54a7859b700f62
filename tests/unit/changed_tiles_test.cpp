// Tiles changed since a snapshot or a fill: Undo and a new sheet touch only
// those. The pictures must be exactly what a full copy or fill gives, and
// the dirty rectangles must still cover every pixel that changed.
#include "core/changed_tiles.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/canvas.h"
#include "tests/support/pixels.h"

namespace {

constexpr int T = TChangedTiles::kTile;

// Whether pixel (x, y) lies in one of rects, and in no more than one.
int Covering(const std::vector<TRect>& rects, int x, int y) {
  int n = 0;
  for (const TRect& r : rects) n += x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
  return n;
}

TEST(ChangedTilesTest, RectanglesAreTheMarkedTilesClippedAndJoined) {
  struct Case {
    const char* name;
    std::vector<TRect> added;
    std::vector<TRect> expected;
  };
  const int w = 3 * T + 10, h = 2 * T + 5;  // partial tiles at the right and bottom
  const std::vector<Case> cases = {
      {"one pixel marks its tile", {{5, 5, 6, 6}}, {{0, 0, T, T}}},
      {"a run along a row", {{T - 1, 3, 2 * T + 1, 4}}, {{0, 0, 3 * T, T}}},
      {"the last partial tile is clipped",
       {{w - 1, h - 1, w + 50, h + 50}},
       {{3 * T, 2 * T, w, h}}},
      {"alike runs on two rows join", {{T, 0, T + 1, 2 * T}}, {{T, 0, 2 * T, 2 * T}}},
      {"unlike runs stay apart",
       {{0, 0, 1, 1}, {0, T, 2 * T, T + 1}},
       {{0, 0, T, T}, {0, T, 2 * T, 2 * T}}},
      {"outside the bitmap marks nothing", {{-40, -40, -1, -1}, {w, 0, w + 9, 9}}, {}},
      {"empty rectangles mark nothing", {{10, 10, 10, 20}}, {}},
  };
  for (const Case& c : cases) {
    TChangedTiles tiles;
    tiles.Start(w, h);
    for (const TRect& r : c.added) tiles.Add(r);
    EXPECT_EQ(tiles.Rects(), c.expected) << c.name;
    EXPECT_EQ(tiles.Empty(), c.expected.empty()) << c.name;
  }
}

TEST(ChangedTilesTest, KnownOnlyAfterAStartAndForTheSameSize) {
  TChangedTiles tiles;
  EXPECT_FALSE(tiles.KnownFor(0, 0));
  tiles.Start(100, 50);
  EXPECT_TRUE(tiles.KnownFor(100, 50));
  EXPECT_FALSE(tiles.KnownFor(100, 51));
  tiles.Forget();
  EXPECT_FALSE(tiles.KnownFor(100, 50));
}

// Random rectangles: the result covers each added pixel once, and nothing
// outside the tiles they touch.
TEST(ChangedTilesTest, RandomMarksAreCoveredOnceAndNoMore) {
  std::mt19937 random(7);
  for (int run = 0; run < 200; ++run) {
    const int w = 1 + int(random() % 200), h = 1 + int(random() % 150);
    TChangedTiles tiles;
    tiles.Start(w, h);
    std::vector<bool> tileMarked(std::size_t((w + T - 1) / T) * ((h + T - 1) / T));
    const int count = int(random() % 6);
    std::vector<TRect> added;
    for (int i = 0; i < count; ++i) {
      const int x = int(random() % (w + 20)) - 10, y = int(random() % (h + 20)) - 10;
      added.push_back({x, y, x + int(random() % 70), y + int(random() % 70)});
      tiles.Add(added.back());
    }
    const std::vector<TRect> rects = tiles.Rects();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        bool inTouched = false;
        for (TRect r : added) {
          r.Left = std::max(r.Left, 0), r.Top = std::max(r.Top, 0);
          r.Right = std::min(r.Right, w), r.Bottom = std::min(r.Bottom, h);
          const TRect tile{x / T * T, y / T * T, x / T * T + T, y / T * T + T};
          inTouched |= r.Left < tile.Right && r.Right > tile.Left && r.Top < tile.Bottom &&
                       r.Bottom > tile.Top && r.Left < r.Right && r.Top < r.Bottom;
        }
        ASSERT_EQ(Covering(rects, x, y), inTouched ? 1 : 0)
            << "run " << run << " at " << x << "," << y << " of " << w << "x" << h;
      }
    }
  }
}

// One step of the sequences below, on the canvas under test and on a model
// that copies and fills the whole bitmap every time (its snapshots have
// stores of their own, its fills are done pixel by pixel).
class CanvasAndModel {
 public:
  // A sheet of a pattern, or a white one the canvas is told of.
  CanvasAndModel(int w, int h, bool white)
      : paper_(white ? TBitmap(w, h, clWhite) : Pattern(w, h)),
        model_(paper_),
        canvas_(&paper_),
        model_canvas_(&model_) {
    model_.MutablePixels();  // a store of its own
    if (white) canvas_.KnowFilled(ToPixel(clWhite));
  }

  void Step(std::mt19937& random) {
    const TBitmap before = paper_;
    before.Pixels();
    const int w = paper_.Width(), h = paper_.Height();
    const int kind = int(random() % 10);
    const int x = int(random() % (w + 10)) - 5, y = int(random() % (h + 10)) - 5;
    const int x2 = x + int(random() % 60) - 20, y2 = y + int(random() % 60) - 20;
    const TColor colour = random() % 2 ? clBlack : TColor(0x336699);
    switch (kind) {
      case 0:  // a stroke's snapshot
        snapshot_ = canvas_.Snapshot();
        model_snapshot_ = model_;
        model_snapshot_.MutablePixels();  // a store of its own: drawn back in full
        break;
      case 1:  // Undo
        canvas_.DrawBack(snapshot_);
        model_canvas_.DrawBack(model_snapshot_);
        break;
      case 2:  // a new sheet, white or in a colour
      {
        const TColor sheet = random() % 4 ? clWhite : colour;
        const int penWidth = int(random() % 3) * 10;
        for (TCanvas* c : {&canvas_, &model_canvas_}) {
          c->Pen.Color = c->Brush.Color = sheet;
          c->Brush.Style = bsSolid;
          c->Pen.Width = penWidth;
        }
        canvas_.Rectangle(0, 0, w + 3, h + 3);
        FillByHand(model_, sheet);
        break;
      }
      case 3:  // a line
      {
        const int penWidth = int(random() % 12);
        for (TCanvas* c : {&canvas_, &model_canvas_}) {
          c->Pen.Color = colour, c->Pen.Width = penWidth;
          c->MoveTo(x, y);
          c->LineTo(x2, y2);
        }
        break;
      }
      case 4:  // pixels written past the canvas, then reported
        if (x >= 0 && y >= 0 && x < w && y < h) {
          paper_.SetPixel(x, y, colour);
          model_.SetPixel(x, y, colour);
          canvas_.MarkChanged({x, y, x + 1, y + 1});
        }
        break;
      case 5:  // a paste of a pattern
      {
        const TBitmap picture = Pattern(1 + int(random() % 50), 1 + int(random() % 50), run_++);
        canvas_.Draw(x, y, picture);
        model_canvas_.Draw(x, y, picture);
        break;
      }
      case 6:  // the whole bitmap filled with the brush
      {
        const TColor fill = random() % 2 ? clWhite : colour;
        const TBrushStyle style = random() % 4 ? bsSolid : bsDiagCross;
        for (TCanvas* c : {&canvas_, &model_canvas_}) c->Brush.Color = fill, c->Brush.Style = style;
        canvas_.FillWithBrush();
        FillByHand(model_, clWhite);
        for (int py = 0; py < h; ++py)
          for (int px = 0; px < w; ++px)
            if (model_canvas_.Brush.Style == bsSolid || OnDiagCross(px, py))
              model_.SetPixel(px, py, fill);
        break;
      }
      case 8:  // the snapshot replaced by another picture (as a replay does)
        snapshot_ = Pattern(w, h, run_++);
        model_snapshot_ = snapshot_;
        model_snapshot_.MutablePixels();
        break;
      case 9:  // a selection frame
        for (TCanvas* c : {&canvas_, &model_canvas_}) {
          c->Brush.Color = colour, c->Brush.Style = bsSolid;
          c->FrameRect({std::min(x, x2), std::min(y, y2), std::max(x, x2), std::max(y, y2)});
        }
        break;
      case 7:  // the window resized, now and then back
      {
        const int nw = std::max(1, w + int(random() % 41) - 20);
        const int nh = std::max(1, h + int(random() % 41) - 20);
        canvas_.Resize(nw, nh);
        model_canvas_.Resize(nw, nh);
        break;
      }
    }
    ASSERT_TRUE(SamePixels(paper_, model_)) << "after a step of kind " << kind;
    CheckDirtyCovers(before);
    CheckKnownFill();
  }

 private:
  static void FillByHand(TBitmap& b, TColor c) {
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, c);
  }
  // Every pixel that changed lies in a dirty rectangle.
  void CheckDirtyCovers(const TBitmap& before) {
    const std::vector<TRect> dirty = canvas_.TakeDirtyRects();
    model_canvas_.TakeDirty();
    if (before.Width() != paper_.Width() || before.Height() != paper_.Height()) return;
    for (int y = 0; y < paper_.Height(); ++y)
      for (int x = 0; x < paper_.Width(); ++x)
        if (before.Pixel(x, y) != paper_.Pixel(x, y)) {
          ASSERT_GE(Covering(dirty, x, y), 1) << "changed but not dirty: " << x << "," << y;
        }
  }

  // Where the canvas says the last fill's pixel lies, it does: a screen
  // shows those parts as one colour without reading them.
  void CheckKnownFill() {
    std::uint32_t pixel = 0;
    std::vector<TRect> changed;
    if (!canvas_.KnownFill(&pixel, &changed)) return;
    ++known_fills_;
    for (int y = 0; y < paper_.Height(); ++y)
      for (int x = 0; x < paper_.Width(); ++x)
        if (!Covering(changed, x, y)) {
          ASSERT_EQ(paper_.Pixel(x, y), pixel) << "not the known fill: " << x << "," << y;
        }
  }

 public:
  int known_fills_ = 0;

 private:
  TBitmap paper_, model_;
  TCanvas canvas_, model_canvas_;
  TBitmap snapshot_, model_snapshot_;
  unsigned run_ = 1;
};

TEST(ChangedTilesTest, UndoAndNewSheetsGiveWhatFullCopiesAndFillsGive) {
  std::mt19937 random(2024);
  int knownFills = 0;
  for (int sequence = 0; sequence < 300; ++sequence) {
    CanvasAndModel pair(20 + int(random() % 120), 20 + int(random() % 100), sequence % 2);
    for (int step = 0; step < 30; ++step) {
      pair.Step(random);
      if (testing::Test::HasFatalFailure()) {
        ADD_FAILURE() << "sequence " << sequence << ", step " << step;
        return;
      }
    }
    knownFills += pair.known_fills_;
  }
  EXPECT_GT(knownFills, 1000) << "the known fill was checked";
}

// The point of it: after a small stroke on a big sheet, Undo and a new sheet
// mark only the stroke's tiles dirty, not the sheet.
TEST(ChangedTilesTest, UndoAndNewSheetTouchOnlyWhatAStrokeChanged) {
  TBitmap paper(1000, 800, clWhite);
  TCanvas canvas(&paper);
  canvas.Pen.Color = canvas.Brush.Color = clWhite;
  canvas.Rectangle(0, 0, 1000, 800);  // a new sheet: from now on the canvas knows
  canvas.TakeDirty();
  const TBitmap snapshot = canvas.Snapshot();
  canvas.Pen.Color = clBlack, canvas.Pen.Width = 10;
  canvas.MoveTo(100, 100);
  canvas.LineTo(300, 100);
  canvas.TakeDirty();

  canvas.DrawBack(snapshot);
  EXPECT_TRUE(SamePixels(paper, TBitmap(1000, 800, clWhite)));
  const TRect undone = canvas.TakeDirty();
  EXPECT_LE(undone.Width() * undone.Height(), 16 * T * T) << "Undo repaints the stroke's tiles";
  std::uint32_t fill = 0;
  std::vector<TRect> changed;
  ASSERT_TRUE(canvas.KnownFill(&fill, &changed)) << "the sheet is white again, and known to be";
  EXPECT_EQ(fill, ToPixel(clWhite));
  EXPECT_TRUE(changed.empty());

  canvas.MoveTo(100, 600);
  canvas.LineTo(900, 600);
  canvas.TakeDirty();
  canvas.Pen.Color = canvas.Brush.Color = clWhite;
  canvas.Rectangle(0, 0, 1000, 800);
  EXPECT_TRUE(SamePixels(paper, TBitmap(1000, 800, clWhite)));
  std::int64_t area = 0;
  for (const TRect& r : canvas.TakeDirtyRects()) area += std::int64_t(r.Width()) * r.Height();
  EXPECT_LE(area, 2 * 900 * T) << "a new sheet repaints the tiles inked since the last";
}

}  // namespace
