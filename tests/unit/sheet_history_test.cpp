// The sheet's undo and redo history: each step keeps only the tiles whose
// pixels it changed, undo and redo bring the sheet back exactly, a new step
// after an undo drops what was undone, and the oldest steps go past the bound.
#include "core/sheet_history.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/canvas.h"

namespace {

constexpr int W = 200, H = 150;
constexpr std::size_t kTileBytes = 32 * 32 * 4;

// Draws a filled square onto `sheet` as a step and pushes it: the rectangle
// given to the history is the whole sheet, as when nothing is known of
// what changed.
bool Step(TSheetHistory& history, TBitmap& sheet, int x, int y, int size, TColor colour) {
  const TBitmap before = sheet;  // shares until the square is drawn
  TCanvas canvas(&sheet);
  canvas.Pen.Color = colour;
  canvas.Brush.Color = colour;
  canvas.Rectangle(x, y, x + size, y + size);
  return history.Push(before, sheet, {{0, 0, W, H}});
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

// A copy of the pixels, not a shared store.
TBitmap Copy(const TBitmap& b) {
  TBitmap copy(b.Width(), b.Height());
  TCanvas(&copy).Draw(0, 0, b);
  return copy;
}

TEST(SheetHistoryTest, KeepsOnlyTheTilesWhosePixelsChanged) {
  struct Case {
    const char* name;
    int x, y, size;
    std::size_t tiles;
  };
  const Case cases[] = {
      {"inside one tile", 3, 3, 10, 1},
      {"across a tile corner", 30, 30, 4, 4},
      {"two tiles side by side", 50, 5, 20, 2},
      {"the partial tiles at the edges", W - 2, H - 2, 10, 1},
  };
  for (const Case& c : cases) {
    TSheetHistory history;
    TBitmap sheet(W, H);
    ASSERT_TRUE(Step(history, sheet, c.x, c.y, c.size, clBlack)) << c.name;
    // The tile at the bottom-right corner is 8 x 22 pixels.
    const std::size_t partial = c.x >= W - 2 ? (W % 32) * (H % 32) * 4 : kTileBytes;
    EXPECT_EQ(history.Bytes(), c.tiles * partial) << c.name;
  }
}

TEST(SheetHistoryTest, AStepThatChangedNothingIsNotKept) {
  TSheetHistory history;
  TBitmap sheet(W, H);
  EXPECT_FALSE(Step(history, sheet, 10, 10, 20, clWhite));  // white on white
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(history.State(), 0u);
}

TEST(SheetHistoryTest, UndoAndRedoGiveEachStateBackExactly) {
  TSheetHistory history;
  TBitmap sheet(W, H);
  std::vector<TBitmap> states = {Copy(sheet)};
  const TColor colours[] = {clBlack, RGB(200, 0, 0), RGB(0, 90, 0), clBlack};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Step(history, sheet, 20 + 25 * i, 15 + 10 * i, 40, colours[i]));
    states.push_back(Copy(sheet));
  }
  for (int i = 3; i >= 0; --i) {
    ASSERT_TRUE(history.CanUndo());
    EXPECT_FALSE(history.Undo(sheet).empty());
    EXPECT_TRUE(SamePixels(sheet, states[std::size_t(i)])) << "undone to " << i;
  }
  EXPECT_FALSE(history.CanUndo());
  EXPECT_TRUE(history.Undo(sheet).empty());  // the sheet's start: nothing further
  for (int i = 1; i <= 4; ++i) {
    ASSERT_TRUE(history.CanRedo());
    history.Redo(sheet);
    EXPECT_TRUE(SamePixels(sheet, states[std::size_t(i)])) << "redone to " << i;
  }
  EXPECT_FALSE(history.CanRedo());
}

TEST(SheetHistoryTest, ANewStepAfterAnUndoDropsTheUndoneSteps) {
  TSheetHistory history;
  TBitmap sheet(W, H);
  Step(history, sheet, 10, 10, 20, clBlack);
  Step(history, sheet, 60, 10, 20, clBlack);
  Step(history, sheet, 110, 10, 20, clBlack);
  history.Undo(sheet);
  history.Undo(sheet);
  const std::size_t kept = history.Bytes();
  ASSERT_TRUE(Step(history, sheet, 10, 90, 20, RGB(0, 0, 200)));
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.UndoCount(), 2u);
  // The dropped steps' tiles are given up; the new one's are counted.
  EXPECT_LT(history.Bytes(), kept + 4 * kTileBytes);
  history.Undo(sheet);
  history.Undo(sheet);
  EXPECT_TRUE(SamePixels(sheet, TBitmap(W, H)));
}

TEST(SheetHistoryTest, TheOldestStepsGoPastTheBound) {
  // Room for three one-tile steps.
  TSheetHistory history(3 * kTileBytes);
  TBitmap sheet(W, H);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Step(history, sheet, 2 + 32 * i, 2, 10, clBlack));
  EXPECT_EQ(history.UndoCount(), 3u);
  EXPECT_LE(history.Bytes(), 3 * kTileBytes);
  while (history.CanUndo()) history.Undo(sheet);
  // The first two squares stay: their steps were dropped.
  EXPECT_EQ(sheet.ColorAt(5, 5), clBlack);
  EXPECT_EQ(sheet.ColorAt(37, 5), clBlack);
  EXPECT_EQ(sheet.ColorAt(69, 5), clWhite);
}

TEST(SheetHistoryTest, AStepLargerThanTheBoundLeavesNothingToUndo) {
  TSheetHistory history(kTileBytes);
  TBitmap sheet(W, H);
  Step(history, sheet, 2, 2, 10, clBlack);
  EXPECT_TRUE(Step(history, sheet, 40, 40, 64, clBlack));  // many tiles
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(history.Bytes(), 0u);
}

TEST(SheetHistoryTest, HundredsOfStepsWithinTheDefaultBound) {
  TSheetHistory history;
  TBitmap sheet(W, H);
  for (int i = 0; i < 150; ++i)
    Step(history, sheet, (i * 7) % W, (i * 13) % H, 3, i % 2 ? clBlack : RGB(9, 9, 9));
  EXPECT_EQ(history.UndoCount(), 150u);
}

TEST(SheetHistoryTest, TheStateNamesTheSheetAsItIs) {
  TSheetHistory history;
  TBitmap sheet(W, H);
  EXPECT_EQ(history.State(), 0u);
  Step(history, sheet, 10, 10, 20, clBlack);
  const std::uint64_t afterFirst = history.State();
  Step(history, sheet, 60, 10, 20, clBlack);
  const std::uint64_t afterSecond = history.State();
  EXPECT_NE(afterFirst, afterSecond);
  history.Undo(sheet);
  EXPECT_EQ(history.State(), afterFirst);
  history.Redo(sheet);
  EXPECT_EQ(history.State(), afterSecond);
  // The same place reached by another step is another state.
  history.Undo(sheet);
  Step(history, sheet, 60, 10, 20, clBlack);
  EXPECT_NE(history.State(), afterSecond);
  history.Undo(sheet);
  history.Undo(sheet);
  EXPECT_EQ(history.State(), 0u);
}

TEST(SheetHistoryTest, UndoLeavesASheetOfAnotherSizeAlone) {
  TSheetHistory history;
  TBitmap sheet(W, H);
  Step(history, sheet, 10, 10, 20, clBlack);
  TBitmap other(W + 1, H);
  EXPECT_TRUE(history.Undo(other).empty());
  EXPECT_TRUE(history.CanUndo());
}

}  // namespace
