#include "core/ink_mask.h"

#include <algorithm>
#include <cstring>

void TInkMask::Reset(int width, int height) {
  for (int cell : used_) grid_[std::size_t(cell)] = nullptr;
  used_.clear();
  spare_ = 0;
  const int columns = (std::max(width, 0) + kTile - 1) >> kTileShift;
  const int rows = (std::max(height, 0) + kTile - 1) >> kTileShift;
  if (columns != columns_ || rows != rows_) {
    // Only when the paper changed size: one pointer per 4096 pixels.
    columns_ = columns, rows_ = rows;
    grid_.assign(std::size_t(columns) * std::size_t(rows), nullptr);
  }
}

std::uint8_t* TInkMask::At(int x, int y) {
  const int cell = (y >> kTileShift) * columns_ + (x >> kTileShift);
  std::uint8_t*& tile = grid_[std::size_t(cell)];
  if (!tile) {
    if (spare_ == tiles_.size()) tiles_.push_back(std::make_unique<std::uint8_t[]>(kTile * kTile));
    tile = tiles_[spare_++].get();
    std::memset(tile, 0, kTile * kTile);
    used_.push_back(cell);
  }
  return tile + ((y & (kTile - 1)) << kTileShift) + (x & (kTile - 1));
}

std::uint8_t TInkMask::Value(int x, int y) const {
  const std::uint8_t* tile = grid_[std::size_t((y >> kTileShift) * columns_ + (x >> kTileShift))];
  return tile ? tile[((y & (kTile - 1)) << kTileShift) + (x & (kTile - 1))] : 0;
}
