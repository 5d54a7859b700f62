// A lazy copy holds the source's pixels of the moment it was made, whatever
// the source does afterwards and however the copy is read; it takes a tile
// only when the source writes there (or the copy reads it), and a recycled
// store spares a new one.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "core/bitmap.h"
#include "core/canvas.h"
#include "core/ink_brush.h"
#include "tests/support/pixels.h"

namespace {

constexpr int W = 100, H = 70;  // partial tiles at the right and bottom

TEST(BitmapLazyCopyTest, HoldsThePixelsOfItsMomentWhateverTheSourceDoes) {
  struct Case {
    const char* name;
    std::function<void(TBitmap&)> change;
  };
  const Case cases[] = {
      {"a write within a rectangle",
       [](TBitmap& b) {
         b.MutablePixelsFor({40, 40, 41, 41})[40 * W + 40] = 0xFF000000u;
       }},
      {"a line and a rectangle through the canvas",
       [](TBitmap& b) {
         TCanvas canvas(&b);
         canvas.Pen.SetWidth(9);
         canvas.MoveTo(-5, 3);
         canvas.LineTo(120, 66);
         canvas.Rectangle(60, 10, 99, 69);
       }},
      {"a write anywhere", [](TBitmap& b) { b.SetPixel(99, 69, clBlack); }},
      {"a fill", [](TBitmap& b) { b.Fill(RGB(9, 9, 9)); }},
      {"the source replaced", [](TBitmap& b) { b = TBitmap(5, 5, clBlack); }},
      {"the source moved away", [](TBitmap& b) { TBitmap gone = std::move(b); }},
      {"a copy of the source written after it",
       [](TBitmap& b) {
         TBitmap copy = b;
         b.MutablePixelsFor({0, 0, 10, 10})[0] = 0xFF000000u;
         copy.SetPixel(50, 50, clBlack);
       }},
  };
  for (const Case& c : cases) {
    TBitmap source = Pattern(W, H);
    const TBitmap expected = Pattern(W, H);
    TBitmap copy = source.LazyCopy();
    EXPECT_FALSE(copy.SharesStoreWith(source)) << c.name;
    c.change(source);
    // Read a part first, then the whole.
    const std::uint32_t* part = copy.PixelsFor({32, 32, 64, 64});
    EXPECT_EQ(part[40 * W + 40], expected.Pixel(40, 40)) << c.name;
    EXPECT_TRUE(SamePixels(copy, expected)) << c.name;
  }
}

TEST(BitmapLazyCopyTest, CopiesOfTheCopyAndTwoCopiesOfOneSourceStayApart) {
  TBitmap source = Pattern(W, H);
  TBitmap first = source.LazyCopy();
  const TBitmap shared = first;  // shares the lazy copy's store
  source.MutablePixelsFor({0, 0, W, H});
  TCanvas(&source).FillWithBrush();  // white everywhere
  TBitmap second = source.LazyCopy();
  source.Fill(clBlack);
  EXPECT_TRUE(SamePixels(shared, Pattern(W, H)));
  EXPECT_TRUE(SamePixels(first, Pattern(W, H)));
  EXPECT_TRUE(SamePixels(second, TBitmap(W, H)));
  // Writing the copy leaves its own copies and the source alone.
  first.SetPixel(1, 1, clBlack);
  EXPECT_EQ(shared.Pixel(1, 1), Pattern(W, H).Pixel(1, 1));
  EXPECT_EQ(source.ColorAt(1, 1), clBlack);
}

TEST(BitmapLazyCopyTest, ALazyCopyOfALazyCopyHoldsTheSamePixels) {
  TBitmap source = Pattern(W, H);
  TBitmap copy = source.LazyCopy();
  TBitmap copyOfCopy = copy.LazyCopy();
  source.Fill(clBlack);
  copy.Fill(clWhite);
  EXPECT_TRUE(SamePixels(copyOfCopy, Pattern(W, H)));
}

TEST(BitmapLazyCopyTest, ARecycledStoreIsTakenOnlyWhenNoOneElseHoldsIt) {
  TBitmap source = Pattern(W, H);
  TBitmap old = source.LazyCopy();
  const std::uint32_t* store = old.PixelsFor({0, 0, 0, 0});
  TBitmap next = source.LazyCopy(std::move(old));
  EXPECT_EQ(next.PixelsFor({0, 0, 0, 0}), store);
  source.SetPixel(3, 3, clBlack);
  EXPECT_TRUE(SamePixels(next, Pattern(W, H)));

  const TBitmap kept = next;  // held elsewhere: its pixels must stay
  TBitmap third = source.LazyCopy(std::move(next));
  EXPECT_NE(third.PixelsFor({0, 0, 0, 0}), store);
  EXPECT_TRUE(SamePixels(kept, Pattern(W, H)));
  EXPECT_EQ(third.ColorAt(3, 3), clBlack);

  TBitmap wrongSize(W - 1, H);
  const TBitmap fourth = source.LazyCopy(std::move(wrongSize));
  EXPECT_EQ(fourth.Width(), W);
  EXPECT_EQ(fourth.ColorAt(3, 3), clBlack);
}

// Making a store's pages present writes nothing: not the tiles a lazy copy
// took already, not the ones it takes later, not its source's pixels. The
// large size is a store offered as huge pages.
TEST(BitmapLazyCopyTest, PreparingTheStoreChangesNoPixel) {
  const std::pair<int, int> sizes[] = {{W, H}, {1500, 1000}};
  for (const auto& [w, h] : sizes) {
    TBitmap source = Pattern(w, h);
    TBitmap copy = source.LazyCopy();
    source.MutablePixelsFor({30, 20, 70, 60})[40 * w + 40] = 0xFF000000u;  // tiles taken
    copy.PrepareStore();
    source.PrepareStore();
    EXPECT_EQ(source.ColorAt(40, 40), clBlack) << w;
    source.Fill(RGB(9, 9, 9));
    EXPECT_TRUE(SamePixels(copy, Pattern(w, h))) << w;
  }
  TBitmap().PrepareStore();  // no store: nothing to do
}

TEST(BitmapLazyCopyTest, AnEmptyBitmapGivesAnEmptyCopy) {
  TBitmap empty;
  EXPECT_TRUE(empty.LazyCopy().Empty());
}

// The canvas's undo snapshot through a stroke and its undo: the paper keeps
// its store (no copy) and Undo gives back exactly the sheet of the press.
TEST(BitmapLazyCopyTest, ACanvasSnapshotIsDrawnBackExactly) {
  TBitmap paper = Pattern(300, 200);
  TCanvas canvas(&paper);
  const std::uint32_t* store = paper.Pixels();
  TBitmap snapshot = canvas.Snapshot();
  canvas.Pen.SetWidth(21);
  canvas.MoveTo(20, 20);
  for (int i = 1; i <= 10; ++i) canvas.LineTo(20 + 25 * i, 20 + 15 * i);
  EXPECT_EQ(paper.Pixels(), store) << "the stroke copied the paper";
  canvas.DrawBack(snapshot);
  EXPECT_TRUE(SamePixels(paper, Pattern(300, 200)));
  EXPECT_TRUE(SamePixels(snapshot, Pattern(300, 200)));
}

// The ink brush laid over a lazy snapshot of the paper: the same pixels as
// over a plain copy, for every size, with sweeps and pale ink reading the
// pixels under them, and the snapshot left as the paper was.
TEST(BitmapLazyCopyTest, InkLaidOverALazySnapshotIsInkLaidOverThePaper) {
  for (const int size : {4, 30, 60}) {
    for (const int density : {100, 30}) {
      TBitmap plainPaper = Pattern(400, 300, 3), lazyPaper = Pattern(400, 300, 3);
      const TBitmap snapshot = lazyPaper.LazyCopy();
      TInkBrush plain, lazy;
      const TInkSettings ink{size, RGB(20, 10, 5), density, true};
      plain.Press(plainPaper, ink, 30, 40, 0, 1024);
      lazy.Press(lazyPaper, ink, 30, 40, 0, 1024, &snapshot);
      for (int i = 1; i <= 40; ++i) {
        // Fast at first, back over itself, then slow.
        const int x = 30 + (i < 25 ? 14 * i : 14 * 25 - 9 * (i - 25)), y = 40 + 6 * i;
        plain.Move(plainPaper, x, y, 8 * i, 900);
        lazy.Move(lazyPaper, x, y, 8 * i, 900);
      }
      plain.Release(plainPaper, 260, 290, 330);
      lazy.Release(lazyPaper, 260, 290, 330);
      EXPECT_TRUE(SamePixels(lazyPaper, plainPaper)) << size << " " << density;
      EXPECT_TRUE(SamePixels(snapshot, Pattern(400, 300, 3))) << size << " " << density;
    }
  }
}

}  // namespace
