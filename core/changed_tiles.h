// Which parts of a bitmap changed since a moment: tiles of 32 x 32 pixels,
// each marked when any pixel in it may have changed. Whole-sheet operations
// (Undo, a new sheet) use it to touch and repaint only the tiles a drawing
// changed, not the whole paper. Pure C++.
#pragma once

#include <cstdint>
#include <vector>

#include "core/bitmap.h"

class TChangedTiles {
 public:
  static constexpr int kTileShift = 5;
  static constexpr int kTile = 1 << kTileShift;

  // Unknown: every tile counts as changed, until Start.
  TChangedTiles() = default;

  // From now on nothing has changed, over a bitmap of this size.
  void Start(int width, int height);
  // Back to unknown (the bitmap was replaced or resized).
  void Forget() { known_ = false; }
  // Whether the tiles are known for a bitmap of this size: false before
  // Start, after Forget and for any other size.
  bool KnownFor(int width, int height) const {
    return known_ && width == width_ && height == height_;
  }

  // The bitmap took a new size, its pixels staying where they were: marks
  // stay on their tiles, and the gained area is unmarked.
  void Resize(int width, int height);
  // Marks every tile that r touches (clipped to the bitmap).
  void Add(const TRect& r);
  bool Empty() const { return marked_cells_.empty(); }

  // The marked tiles as few rectangles, clipped to the bitmap: runs of
  // marked tiles along each tile row, runs alike on neighbouring rows joined.
  // They do not overlap.
  std::vector<TRect> Rects() const;

 private:
  bool known_ = false;
  int width_ = 0, height_ = 0;
  int columns_ = 0, rows_ = 0;
  std::vector<std::uint8_t> marked_;  // one per tile, row by row
  std::vector<int> marked_cells_;     // the tiles marked, in the order marked
};
