#include "core/changed_tiles.h"

#include <algorithm>

void TChangedTiles::Start(int width, int height) {
  width = std::max(width, 0), height = std::max(height, 0);
  if (width == width_ && height == height_ && marked_.size() == std::size_t(columns_) * rows_) {
    // A start per stroke: only the tiles marked since the last one are
    // cleared, so it costs what the stroke touched, not the paper's size.
    for (const int cell : marked_cells_) marked_[std::size_t(cell)] = 0;
  } else {
    width_ = width, height_ = height;
    columns_ = (width_ + kTile - 1) >> kTileShift;
    rows_ = (height_ + kTile - 1) >> kTileShift;
    marked_.assign(std::size_t(columns_) * std::size_t(rows_), 0);
  }
  marked_cells_.clear();
  known_ = true;
}

void TChangedTiles::Resize(int width, int height) {
  if (!known_) return;
  const TChangedTiles old = *this;
  Start(width, height);
  for (int row = 0; row < std::min(rows_, old.rows_); ++row)
    for (int c = 0; c < std::min(columns_, old.columns_); ++c)
      if (old.marked_[std::size_t(row) * old.columns_ + c]) {
        marked_[std::size_t(row) * columns_ + c] = 1;
        marked_cells_.push_back(row * columns_ + c);
      }
}

void TChangedTiles::Add(const TRect& r) {
  if (!known_) return;
  const int left = std::max(r.Left, 0), top = std::max(r.Top, 0);
  const int right = std::min(r.Right, width_), bottom = std::min(r.Bottom, height_);
  if (left >= right || top >= bottom) return;
  const int c0 = left >> kTileShift, c1 = (right - 1) >> kTileShift;
  const int r0 = top >> kTileShift, r1 = (bottom - 1) >> kTileShift;
  for (int row = r0; row <= r1; ++row) {
    std::uint8_t* cell = marked_.data() + std::size_t(row) * columns_;
    for (int c = c0; c <= c1; ++c) {
      if (cell[c]) continue;
      cell[c] = 1;
      marked_cells_.push_back(row * columns_ + c);
    }
  }
}

std::vector<TRect> TChangedTiles::Rects() const {
  if (!known_) return {{0, 0, width_, height_}};
  std::vector<TRect> rects;
  // Runs of the tile row above, still open for joining: indices in rects.
  std::vector<std::size_t> open, next;
  for (int row = 0; row < rows_; ++row) {
    const std::uint8_t* cell = marked_.data() + std::size_t(row) * columns_;
    const int top = row << kTileShift, bottom = std::min(top + kTile, height_);
    next.clear();
    std::size_t o = 0;  // open runs are in column order, as this row's
    for (int c = 0; c < columns_;) {
      if (!cell[c]) {
        ++c;
        continue;
      }
      const int start = c;
      while (c < columns_ && cell[c]) ++c;
      const int left = start << kTileShift, right = std::min(c << kTileShift, width_);
      while (o < open.size() && rects[open[o]].Left < left) ++o;
      if (o < open.size() && rects[open[o]].Left == left && rects[open[o]].Right == right) {
        rects[open[o]].Bottom = bottom;  // the same run as the row above: one taller rectangle
        next.push_back(open[o++]);
      } else {
        rects.push_back({left, top, right, bottom});
        next.push_back(rects.size() - 1);
      }
    }
    open.swap(next);
  }
  return rects;
}
