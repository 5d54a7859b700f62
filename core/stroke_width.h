// Brush widths of a stroke. Pure arithmetic, shared by the pointer handlers
// and their tests.
#pragma once

#include <cmath>
#include <cstdint>

// The five brush sizes the size box offers, in its order.
inline constexpr int kBrushSizes[] = {10, 15, 30, 40, 60};

// Width of a speed segment for a pointer that moved the distance d since the
// previous event, with brush size b: ((50 b - 1) - d b) / 49 + 5, evaluated
// in double precision in that order and truncated toward zero. A result of -1
// or less means "keep the previous width"; it is returned as -1 so that far
// movements cannot overflow the conversion.
inline int SpeedWidth(double d, int b) {
  const double w = (double(50 * b - 1) - d * b) / 49 + 5;
  if (w <= -1) return -1;
  return static_cast<int>(w);  // truncation toward zero
}

// Distance between two pointer positions. The squares are taken in double:
// exact up to 2^26 pixels apart, and no overflow across the whole int range
// (two squares of 2^32 - 1 exceed int64).
inline double PointerDistance(int x0, int y0, int x1, int y1) {
  const double dx = double(x0) - x1, dy = double(y0) - y1;
  return std::sqrt(dx * dx + dy * dy);
}
