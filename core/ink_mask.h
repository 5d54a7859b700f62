// The coverage of one stroke over the paper, 0..255 per pixel, kept in tiles
// of 64 x 64 made only where the stroke goes. A stroke's pixel keeps the
// largest coverage any part of the stroke gave it, so that the stroke does not
// darken where its own pieces overlap. Starting a stroke costs the tiles the
// previous one used, not the paper's size.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TInkMask {
 public:
  static constexpr int kTileShift = 6;
  static constexpr int kTile = 1 << kTileShift;

  // An empty mask over a paper of width x height.
  void Reset(int width, int height);
  // Row y from column x to the end of x's tile; made (all 0) on first use.
  // (x, y) must lie on the paper.
  std::uint8_t* At(int x, int y) {
    const int cell = (y >> kTileShift) * columns_ + (x >> kTileShift);
    std::uint8_t* tile = grid_[std::size_t(cell)];
    if (!tile) tile = MakeTile(cell);
    return tile + ((y & (kTile - 1)) << kTileShift) + (x & (kTile - 1));
  }
  // The value at (x, y), 0 where no tile was made.
  std::uint8_t Value(int x, int y) const {
    const std::uint8_t* tile = grid_[std::size_t((y >> kTileShift) * columns_ + (x >> kTileShift))];
    return tile ? tile[((y & (kTile - 1)) << kTileShift) + (x & (kTile - 1))] : 0;
  }
  int TilesInUse() const { return int(used_.size()); }

 private:
  // A cleared tile for grid cell `cell`, in use from now on.
  std::uint8_t* MakeTile(int cell);

  using Tile = std::unique_ptr<std::uint8_t[]>;
  int columns_ = 0, rows_ = 0;
  std::vector<std::uint8_t*> grid_;  // tile per grid cell, null where none
  std::vector<int> used_;            // grid cells with a tile
  std::vector<Tile> tiles_;          // every tile made, in use or spare
  std::size_t spare_ = 0;            // tiles_[spare_..] are free for reuse
};
