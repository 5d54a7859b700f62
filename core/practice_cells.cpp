/*
 * Turns a paper size and a count into a grid of equal squares in whole pixels, listed in writing
 * order.
 */
#include "core/practice_cells.h"

#include <algorithm>
#include <cmath>

bool IsCellCount(int count) {
  return std::find(std::begin(kCellCounts), std::end(kCellCounts), count) != std::end(kCellCounts);
}

std::vector<TCell> LayOutCells(int width, int height, int count) {
  if (!IsCellCount(count)) count = 1;
  const int columns = count <= 2 ? 1 : 2;
  // Exact, since each allowed count is a multiple of its columns.
  const int rows = count / columns;
  width = std::max(width, 0), height = std::max(height, 0);
  const int margin = int(std::lround(std::min(width, height) * kCellMargin));
  // For 1458 x 2004 and 6 cells the margin is 73, so the side is min(1312 / 2, 1858 / 3) = 619.
  const int side =
      std::max(0, std::min((width - 2 * margin) / columns, (height - 2 * margin) / rows));
  // The block centred on the paper.
  const int left = (width - side * columns) / 2;
  const int top = (height - side * rows) / 2;
  std::vector<TCell> cells;
  cells.reserve(std::size_t(count));
  for (int column = 0; column < columns; ++column) {
    const int x = left + (columns - 1 - column) * side;  // right to left
    for (int row = 0; row < rows; ++row) cells.push_back({x, top + row * side, side});
  }
  return cells;
}
