// Where the characters of a practice sheet go, as 書道 lays them on a 半紙:
// square cells in columns from right to left, each column from top to
// bottom, the block centred on the sheet inside a margin.
//
//   1: one cell            2: one column of two
//   4: two columns of two  6: two columns of three
//
// The same rule serves a 半紙-shaped sheet and a window-sized paper: the
// cells are as large as fit the paper's shorter way, so on a wide window
// paper they stand in the middle with room either side.
#pragma once

#include <vector>

#include "core/stroke_data.h"

// The counts of characters a sheet may hold.
inline constexpr int kCellCounts[] = {1, 2, 4, 6};
bool IsCellCount(int count);

struct TPaperPoint {
  double X = 0, Y = 0;  // paper pixels
  friend bool operator==(const TPaperPoint&, const TPaperPoint&) = default;
};

// One square cell of the sheet, in paper pixels.
struct TCell {
  int Left = 0, Top = 0, Side = 0;
  friend bool operator==(const TCell&, const TCell&) = default;

  // A point of a glyph in this cell (the glyph box fills the cell), and back.
  TPaperPoint ToPaper(TGlyphPoint p) const {
    return {Left + p.X * Side / kGlyphBox, Top + p.Y * Side / kGlyphBox};
  }
  TGlyphPoint ToGlyph(TPaperPoint p) const {
    return Side > 0 ? TGlyphPoint{(p.X - Left) * kGlyphBox / Side, (p.Y - Top) * kGlyphBox / Side}
                    : TGlyphPoint{};
  }
  bool Contains(TPaperPoint p) const {
    return p.X >= Left && p.X < Left + Side && p.Y >= Top && p.Y < Top + Side;
  }
};

// The margin around the cells: this share of the paper's shorter side.
inline constexpr double kCellMargin = 0.05;

// The cells of a paper of width x height for `count` characters, in writing
// order (the first is the top of the right-hand column). A count not in
// kCellCounts gives one cell; a paper too small for any cell gives cells of
// side 0.
std::vector<TCell> LayOutCells(int width, int height, int count);
