/*
 * Checks how a sheet of paper is divided into square practice cells, and how points map between a
 * cell and its glyph box. A table pins exact layouts for chosen sizes, then a sweep over every
 * count in kCellCounts tests the general rules on four papers. The last test leaves layout aside
 * and works on a single hand-made cell.
 */
#include "core/practice_cells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it stays outside the unnamed namespace; a
// failed comparison then prints readable cells.
void PrintTo(const TCell& c, std::ostream* out) {
  *out << "(" << c.Left << "," << c.Top << " side " << c.Side << ")";
}

namespace {

// The side is the smaller of what the width and the height allow, rounded down. Six on 400 x 560
// leaves 360 x 520 inside the margins: 360 / 2 = 180, 520 / 3 = 173, so 173. The block is 346 wide
// and starts at (400 - 346) / 2 = 27.
TEST(PracticeCells, LaidOutAsOnAHanshi) {
  const struct {
    const char* name;
    int width, height, count;
    std::vector<TCell> cells;
  } cases[] = {
      // 半紙-shaped 400 x 560: margin 20.
      {"one", 400, 560, 1, {{20, 100, 360}}},
      {"two: one column", 400, 560, 2, {{70, 20, 260}, {70, 280, 260}}},
      {"four: right column first",
       400,
       560,
       4,
       {{200, 100, 180}, {200, 280, 180}, {20, 100, 180}, {20, 280, 180}}},
      {"six: two columns of three",
       400,
       560,
       6,
       {{200, 20, 173},
        {200, 193, 173},
        {200, 366, 173},
        {27, 20, 173},
        {27, 193, 173},
        {27, 366, 173}}},
      // A wide window paper: the cells fit its height and stand in the middle.
      {"window, four",
       800,
       400,
       4,
       {{400, 20, 180}, {400, 200, 180}, {220, 20, 180}, {220, 200, 180}}},
      {"window, one", 588, 464, 1, {{85, 23, 418}}},
      {"count not offered: one cell", 400, 560, 3, {{20, 100, 360}}},
      {"paper of nothing", 0, 0, 2, {{0, 0, 0}, {0, 0, 0}}},
      {"negative size", -5, 100, 1, {{0, 50, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The vectors compare element by element, so the order of the cells counts too.
    EXPECT_EQ(LayOutCells(c.width, c.height, c.count), c.cells);
  }
}

// For any paper and count: squares of one size, inside the paper with the
// margin, not overlapping, in writing order (columns right to left, each top
// to bottom), the block centred.
TEST(PracticeCells, SquaresInsideTheMarginInWritingOrder) {
  for (int count : kCellCounts) {
    for (const auto& [w, h] : {std::pair{1000, 1400}, {1920, 1080}, {333, 777}, {121, 97}}) {
      SCOPED_TRACE(std::to_string(count) + " on " + std::to_string(w) + "x" + std::to_string(h));
      const std::vector<TCell> cells = LayOutCells(w, h, count);
      ASSERT_EQ(cells.size(), std::size_t(count));
      const int margin = int(std::lround(std::min(w, h) * kCellMargin));
      // Each bound starts at the opposite edge, so the first cell replaces it.
      int left = w, right = 0, top = h, bottom = 0;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        const TCell& c = cells[i];
        EXPECT_EQ(c.Side, cells[0].Side);
        EXPECT_GT(c.Side, 0);
        EXPECT_GE(c.Left, margin);
        EXPECT_GE(c.Top, margin);
        EXPECT_LE(c.Left + c.Side, w - margin);
        EXPECT_LE(c.Top + c.Side, h - margin);
        left = std::min(left, c.Left), right = std::max(right, c.Left + c.Side);
        top = std::min(top, c.Top), bottom = std::max(bottom, c.Top + c.Side);
        if (i == 0) continue;
        const TCell& p = cells[i - 1];
        const bool below = c.Left == p.Left && c.Top == p.Top + p.Side;
        const bool nextColumn = c.Left == p.Left - p.Side && c.Top == cells[0].Top;
        EXPECT_TRUE(below || nextColumn) << i;
      }
      // An odd remainder cannot be halved evenly, so opposite surrounds may differ by one pixel.
      EXPECT_LE(std::abs(left - (w - right)), 1);
      EXPECT_LE(std::abs(top - (h - bottom)), 1);
    }
  }
}

// A side of 218 maps 109 glyph units at scale 2: 54.5 down gives 50 + 109 = 159.
TEST(PracticeCells, GlyphBoxFillsTheCell) {
  const TCell cell{100, 50, 218};
  EXPECT_EQ(cell.ToPaper({0, 0}), (TPaperPoint{100, 50}));
  EXPECT_EQ(cell.ToPaper({109, 54.5}), (TPaperPoint{318, 159}));
  const TGlyphPoint back = cell.ToGlyph({318, 159});
  EXPECT_DOUBLE_EQ(back.X, 109);
  EXPECT_DOUBLE_EQ(back.Y, 54.5);
  EXPECT_TRUE(cell.Contains({100, 50}));
  // The right edge, 100 + 218, is already outside, so a point on a shared edge belongs to one
  // neighbour only.
  EXPECT_FALSE(cell.Contains({318, 100}));
  EXPECT_EQ(TCell{}.ToGlyph({5, 5}), (TGlyphPoint{}));  // no cell: no division by zero
}

}  // namespace
