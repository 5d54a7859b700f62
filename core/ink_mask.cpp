/*
 * Recycles coverage tiles between strokes: Reset unhooks the last stroke's tiles from the grid,
 * and MakeTile hands them out again before allocating more.
 */
#include "core/ink_mask.h"

#include <algorithm>
#include <cstring>

void TInkMask::Reset(int width, int height) {
  // Runs before any resize, because used_ holds indices into the old grid.
  for (int cell : used_) grid_[std::size_t(cell)] = nullptr;
  used_.clear();
  spare_ = 0;
  // Rounds up: width 65 gives (65 + 63) >> 6 = 2 columns.
  const int columns = (std::max(width, 0) + kTile - 1) >> kTileShift;
  const int rows = (std::max(height, 0) + kTile - 1) >> kTileShift;
  if (columns != columns_ || rows != rows_) {
    // Only when the paper changed size: one pointer per 4096 pixels.
    columns_ = columns, rows_ = rows;
    grid_.assign(std::size_t(columns) * std::size_t(rows), nullptr);
  }
}

std::uint8_t* TInkMask::MakeTile(int cell) {
  if (spare_ == tiles_.size()) tiles_.push_back(std::make_unique<std::uint8_t[]>(kTile * kTile));
  std::uint8_t* tile = tiles_[spare_++].get();
  // A reused tile still holds an earlier stroke's coverage.
  std::memset(tile, 0, kTile * kTile);
  grid_[std::size_t(cell)] = tile;
  used_.push_back(cell);
  return tile;
}
