// Pixel helpers shared by the unit and form tests; Qt-free, so the unit
// tests can use them without Qt.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/bitmap.h"

// The colour of (x, y) in a picture whose every pixel differs from its
// neighbours, so that "left as it was" can be told from "repainted in some
// other colour", and whose transpose differs from it. Another `salt` gives
// another picture.
inline TColor PatternColor(int x, int y, unsigned salt = 0) {
  return RGB(x * 7 + salt, y * 11, (x ^ y) + salt * 3);
}

inline std::uint32_t PatternPixel(int x, int y, unsigned salt = 0) {
  return ToPixel(PatternColor(x, y, salt));
}

inline TBitmap Pattern(int w, int h, unsigned salt = 0) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, PatternColor(x, y, salt));
  return b;
}

// The pixels row by row, top row first.
inline std::vector<std::uint32_t> PixelsOf(const TBitmap& b) {
  if (b.Empty()) return {};
  return {b.Pixels(), b.Pixels() + std::size_t(b.Width()) * b.Height()};
}

// Same size and same pixels.
inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  return a.Empty() ||
         std::equal(a.Pixels(), a.Pixels() + std::size_t(a.Width()) * a.Height(), b.Pixels());
}
