#include "drawing/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

using i64 = std::int64_t;

// Discs up to this diameter keep a table of row half-widths.
constexpr int kMaxCachedDisc = 1024;

i64 Clamp(i64 v, i64 lo, i64 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// floor/ceil for values already clamped into a small range, without a libm
// call in the per-row loop.
i64 FloorSmall(double v) {
  i64 i = static_cast<i64>(v);
  return i - (v < static_cast<double>(i));
}
i64 CeilSmall(double v) {
  i64 i = static_cast<i64>(v);
  return i + (v > static_cast<double>(i));
}

// Largest k with (2k)^2 + (2v)^2 <= w^2: the half-width of row v of a disc of
// diameter w centred on a pixel.
int DiscHalfWidth(i64 w, i64 v) {
  const double rest = double(w) * double(w) / 4.0 - double(v) * double(v);
  if (rest < 0) return -1;
  i64 k = static_cast<i64>(std::sqrt(rest));
  while (k > 0 && 4 * double(k) * double(k) > double(w) * double(w) - 4 * double(v) * double(v))
    --k;
  while (4 * double(k + 1) * double(k + 1) <= double(w) * double(w) - 4 * double(v) * double(v))
    ++k;
  return static_cast<int>(k);
}

}  // namespace

void TCanvas::MarkDirty(const TRect& r) { dirty_ = UnionRect(dirty_, r); }

TRect TCanvas::TakeDirty() {
  TRect r = dirty_;
  dirty_ = {};
  return r;
}

const std::vector<int>& TCanvas::DiscHalfWidths(int width) {
  if (disc_cache_.size() <= std::size_t(width)) disc_cache_.resize(width + 1);
  std::vector<int>& table = disc_cache_[width];
  if (table.empty()) {
    const int rows = width / 2;
    table.resize(rows + 1);
    for (int v = 0; v <= rows; ++v) table[v] = DiscHalfWidth(width, v);
  }
  return table;
}

void TCanvas::LineTo(int x, int y) {
  const TPoint from = pen_pos_;
  pen_pos_ = {x, y};
  if (bitmap_->Empty()) return;
  const std::uint32_t pixel = ToPixel(Pen.Color);
  if (Pen.Width <= 1)
    ThinLine(from.X, from.Y, x, y, pixel);
  else
    WideLine(from.X, from.Y, x, y, Pen.Width, pixel);
}

// One-pixel line by the midpoint rule: pixel i of n = max(|dx|, |dy|) steps;
// the start is painted, the end is not. Only the steps that fall on the
// bitmap are walked, so far-away coordinates cost nothing.
void TCanvas::ThinLine(int x0, int y0, int x1, int y1, std::uint32_t pixel) {
  const i64 W = bitmap_->Width(), H = bitmap_->Height();
  i64 dx = i64(x1) - x0, dy = i64(y1) - y0;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  // Work in (major, minor) coordinates.
  i64 a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
  i64 da = xMajor ? dx : dy, db = xMajor ? dy : dx;
  const i64 aLimit = xMajor ? W : H, bLimit = xMajor ? H : W;
  const i64 n = std::llabs(da);
  if (n == 0) return;
  const i64 sa = da > 0 ? 1 : -1, sb = db > 0 ? 1 : (db < 0 ? -1 : 0);
  const i64 adb = std::llabs(db);

  // Steps whose major coordinate lies on the bitmap.
  i64 iFirst = sa > 0 ? -a0 : a0 - (aLimit - 1);
  i64 iLast = sa > 0 ? aLimit - 1 - a0 : a0;
  iFirst = std::max<i64>(iFirst, 0);
  iLast = std::min<i64>(iLast, n - 1);
  if (iFirst > iLast) return;

  // Minor coordinate at iFirst: b0 + sb * floor((2 i |db| + n) / (2n)).
  const __int128 num = __int128(2) * iFirst * adb + n;
  const i64 twoN = 2 * n;
  i64 q = static_cast<i64>(num / twoN);
  i64 rem = static_cast<i64>(num % twoN);
  i64 b = b0 + sb * q;

  std::uint32_t* pixels = bitmap_->MutablePixels();
  i64 minA = aLimit, maxA = -1, minB = bLimit, maxB = -1;
  for (i64 i = iFirst; i <= iLast; ++i) {
    const i64 a = a0 + sa * i;
    if (b >= 0 && b < bLimit) {
      const i64 px = xMajor ? a : b, py = xMajor ? b : a;
      pixels[py * W + px] = pixel;
      minA = std::min(minA, a), maxA = std::max(maxA, a);
      minB = std::min(minB, b), maxB = std::max(maxB, b);
    } else if ((sb > 0 && b >= bLimit) || (sb < 0 && b < 0)) {
      break;  // moved off the bitmap for good
    }
    rem += 2 * adb;
    if (rem >= twoN) {
      rem -= twoN;
      b += sb;
    }
  }
  if (maxA < 0) return;
  if (xMajor)
    MarkDirty({int(minA), int(minB), int(maxA + 1), int(maxB + 1)});
  else
    MarkDirty({int(minB), int(minA), int(maxB + 1), int(maxA + 1)});
}

// A band of width w with round ends: row by row, the span of pixel centres
// within w/2 of the segment is the union of the two end discs' spans (from a
// cached half-width table) and the band's span (linear in the row, advanced
// incrementally).
void TCanvas::WideLine(int x0, int y0, int x1, int y1, int width, std::uint32_t pixel) {
  const i64 W = bitmap_->Width(), H = bitmap_->Height();
  if (y1 < y0) std::swap(x0, x1), std::swap(y0, y1);
  const double r = width / 2.0;
  const i64 R = width / 2;  // rows a disc reaches above and below its centre

  const i64 rowFirst = std::max<i64>(i64(y0) - R, 0);
  const i64 rowLast = std::min<i64>(i64(y1) + R, H - 1);
  if (rowFirst > rowLast) return;
  if (std::max<i64>(x0, x1) + R < 0 || std::min<i64>(x0, x1) - R >= W) return;

  const std::vector<int>* table = width <= kMaxCachedDisc ? &DiscHalfWidths(width) : nullptr;
  auto halfWidth = [&](i64 v) -> i64 {
    v = v < 0 ? -v : v;
    if (v > R) return -1;
    return table ? (*table)[v] : DiscHalfWidth(width, v);
  };

  // Band bounds on u = x - x0 as linear functions of v = y - y0:
  // perpendicular |dx v - dy u| <= r L, projection 0 <= dx u + dy v <= L^2.
  const double dx = double(i64(x1) - x0), dy = double(i64(y1) - y0);
  const double L2 = dx * dx + dy * dy;
  const bool hasBand = L2 > 0;
  const double rL = r * std::sqrt(L2);
  const double inf = std::numeric_limits<double>::infinity();
  double perpLo = 0, perpHi = 0, perpStep = 0, projLo = -inf, projHi = inf, projStep = 0;
  i64 bandRowFirst = rowFirst, bandRowLast = rowLast;
  const double v0 = double(rowFirst - y0);
  if (hasBand && dy == 0) {
    // Horizontal: the band is the rectangle |v| <= r between the ends.
    perpLo = -inf, perpHi = inf;
    projLo = std::min(0.0, dx), projHi = std::max(0.0, dx);
    bandRowFirst = std::max<i64>(rowFirst, y0 - R), bandRowLast = std::min<i64>(rowLast, y0 + R);
  } else if (hasBand) {
    perpLo = (dx * v0 - rL) / dy, perpHi = (dx * v0 + rL) / dy, perpStep = dx / dy;
    if (dx > 0) {
      projLo = -dy * v0 / dx, projHi = (L2 - dy * v0) / dx, projStep = -dy / dx;
    } else if (dx < 0) {
      projLo = (L2 - dy * v0) / dx, projHi = -dy * v0 / dx, projStep = -dy / dx;
    } else {
      bandRowFirst = std::max<i64>(rowFirst, y0), bandRowLast = std::min<i64>(rowLast, y1);
    }
  }

  constexpr double kEps = 1e-9;
  std::uint32_t* pixels = bitmap_->MutablePixels();
  i64 minX = W, maxX = -1;
  for (i64 y = rowFirst; y <= rowLast; ++y) {
    i64 left = std::numeric_limits<i64>::max(), right = std::numeric_limits<i64>::min();
    if (const i64 h = halfWidth(y - y0); h >= 0) left = x0 - h, right = x0 + h;
    if (const i64 h = halfWidth(y - y1); h >= 0)
      left = std::min(left, i64(x1) - h), right = std::max(right, i64(x1) + h);
    if (hasBand && y >= bandRowFirst && y <= bandRowLast) {
      const double lo = std::max(perpLo, projLo), hi = std::min(perpHi, projHi);
      if (lo <= hi) {
        const double l = std::clamp(x0 + lo - kEps, -2.0, double(W) + 1);
        const double h = std::clamp(x0 + hi + kEps, -2.0, double(W) + 1);
        left = std::min(left, CeilSmall(l)), right = std::max(right, FloorSmall(h));
      }
    }
    perpLo += perpStep, perpHi += perpStep, projLo += projStep, projHi += projStep;
    if (left > right) continue;
    left = Clamp(left, 0, W), right = Clamp(right, -1, W - 1);
    if (left > right) continue;
    std::fill(pixels + y * W + left, pixels + y * W + right + 1, pixel);
    minX = std::min(minX, left), maxX = std::max(maxX, right);
  }
  if (maxX >= 0) MarkDirty({int(minX), int(rowFirst), int(maxX + 1), int(rowLast + 1)});
}

void TCanvas::FillRect(TRect r, std::uint32_t pixel) {
  r.Left = std::max(r.Left, 0), r.Top = std::max(r.Top, 0);
  r.Right = std::min(r.Right, bitmap_->Width()), r.Bottom = std::min(r.Bottom, bitmap_->Height());
  if (r.IsEmpty()) return;
  for (int y = r.Top; y < r.Bottom; ++y) {
    std::uint32_t* row = bitmap_->MutableRow(y);
    std::fill(row + r.Left, row + r.Right, pixel);
  }
  MarkDirty(r);
}

void TCanvas::FrameRect(const TRect& rect) {
  if (rect.IsEmpty() || bitmap_->Empty()) return;
  const i64 W = bitmap_->Width(), H = bitmap_->Height();
  const i64 l = rect.Left, t = rect.Top, r = i64(rect.Right) - 1, b = i64(rect.Bottom) - 1;
  const std::uint32_t pixel = ToPixel(Brush.Color);
  const bool hatch = Brush.Style == bsDiagCross;
  std::uint32_t* pixels = bitmap_->MutablePixels();
  auto put = [&](i64 x, i64 y) {
    if (!hatch || OnDiagCross(int(x), int(y))) pixels[y * W + x] = pixel;
  };
  const i64 xFirst = std::max<i64>(l, 0), xLast = std::min<i64>(r, W - 1);
  const i64 yFirst = std::max<i64>(t, 0), yLast = std::min<i64>(b, H - 1);
  for (i64 y : {t, b})
    if (y >= 0 && y < H)
      for (i64 x = xFirst; x <= xLast; ++x) put(x, y);
  for (i64 x : {l, r})
    if (x >= 0 && x < W)
      for (i64 y = yFirst; y <= yLast; ++y) put(x, y);
  if (xFirst <= xLast && yFirst <= yLast)
    MarkDirty({int(xFirst), int(yFirst), int(xLast + 1), int(yLast + 1)});
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2 || bitmap_->Empty()) return;
  const std::uint32_t penPixel = ToPixel(Pen.Color);
  const TRect inner = Pen.Width <= 1 ? TRect{x1 + 1, y1 + 1, x2 - 1, y2 - 1} : TRect{x1, y1, x2, y2};
  if (Brush.Style == bsSolid) {
    FillRect(inner, ToPixel(Brush.Color));
  } else {
    TBrush saved = Brush;
    for (int y = std::max(inner.Top, 0); y < std::min(inner.Bottom, bitmap_->Height()); ++y)
      FrameRect({inner.Left, y, inner.Right, y + 1});
    Brush = saved;
  }
  if (Pen.Width <= 1) {
    FillRect({x1, y1, x2, y1 + 1}, penPixel);
    FillRect({x1, y2 - 1, x2, y2}, penPixel);
    FillRect({x1, y1, x1 + 1, y2}, penPixel);
    FillRect({x2 - 1, y1, x2, y2}, penPixel);
    return;
  }
  // A wide outline: four round-ended bands centred on the outermost pixels.
  const int r = x2 - 1, b = y2 - 1;
  WideLine(x1, y1, r, y1, Pen.Width, penPixel);
  WideLine(r, y1, r, b, Pen.Width, penPixel);
  WideLine(x1, b, r, b, Pen.Width, penPixel);
  WideLine(x1, y1, x1, b, Pen.Width, penPixel);
}

void TCanvas::Draw(int x, int y, const TBitmap& src) {
  if (src.Empty() || bitmap_->Empty()) return;
  // Drawing a bitmap over the very store it shares is a no-op.
  if (x == 0 && y == 0 && src.SharesStoreWith(*bitmap_)) return;
  CopyRect({x, y, x + src.Width(), y + src.Height()}, src, {0, 0, src.Width(), src.Height()});
}

void TCanvas::CopyRect(const TRect& dest, const TBitmap& src, const TRect& srcRect) {
  if (dest.IsEmpty() || srcRect.IsEmpty() || src.Empty() || bitmap_->Empty()) return;
  const i64 W = bitmap_->Width(), H = bitmap_->Height();
  const i64 dw = dest.Width(), dh = dest.Height(), sw = srcRect.Width(), sh = srcRect.Height();
  const i64 xFirst = std::max<i64>(dest.Left, 0), xEnd = std::min<i64>(i64(dest.Left) + dw, W);
  const i64 yFirst = std::max<i64>(dest.Top, 0), yEnd = std::min<i64>(i64(dest.Top) + dh, H);
  if (xFirst >= xEnd || yFirst >= yEnd) return;
  // The source may be this very bitmap: read from a shared snapshot of it.
  const TBitmap source = src;
  std::uint32_t* pixels = bitmap_->MutablePixels();
  bool changed = false;
  if (dw == sw && dh == sh) {
    // Pixel for pixel: clip against both bitmaps, then copy whole row runs.
    const i64 offX = i64(srcRect.Left) - dest.Left, offY = i64(srcRect.Top) - dest.Top;
    const i64 x0 = std::max<i64>(xFirst, -offX), x1 = std::min<i64>(xEnd, source.Width() - offX);
    const i64 y0 = std::max<i64>(yFirst, -offY), y1 = std::min<i64>(yEnd, source.Height() - offY);
    if (x0 >= x1 || y0 >= y1) return;
    const std::size_t bytes = std::size_t(x1 - x0) * sizeof(std::uint32_t);
    if (x0 == 0 && x1 == W && offX == 0 && source.Width() == W) {
      std::memmove(pixels + y0 * W, source.Pixels() + (y0 + offY) * W, bytes * (y1 - y0));
    } else {
      for (i64 y = y0; y < y1; ++y)
        std::memmove(pixels + y * W + x0, source.Row(int(y + offY)) + x0 + offX, bytes);
    }
    MarkDirty({int(x0), int(y0), int(x1), int(y1)});
    return;
  }
  // Scaled by nearest pixel.
  for (i64 y = yFirst; y < yEnd; ++y) {
    const i64 sy = srcRect.Top + (y - dest.Top) * sh / dh;
    if (sy < 0 || sy >= source.Height()) continue;
    for (i64 x = xFirst; x < xEnd; ++x) {
      const i64 sx = srcRect.Left + (x - dest.Left) * sw / dw;
      if (sx < 0 || sx >= source.Width()) continue;
      pixels[y * W + x] = source.Pixel(int(sx), int(sy));
      changed = true;
    }
  }
  if (changed) MarkDirty({int(xFirst), int(yFirst), int(xEnd), int(yEnd)});
}

void TCanvas::FillWithBrush() {
  TBitmap& bmp = *bitmap_;
  if (bmp.Empty()) return;
  if (Brush.Style == bsSolid) {
    bmp.Fill(Brush.Color);
  } else {
    bmp.Fill(clWhite);
    const std::uint32_t pixel = ToPixel(Brush.Color);
    for (int y = 0; y < bmp.Height(); ++y) {
      std::uint32_t* row = bmp.MutableRow(y);
      for (int x = (8 - (y & 7)) & 7; x < bmp.Width(); x += 8) row[x] = pixel;  // x + y = 0 mod 8
      for (int x = y & 7; x < bmp.Width(); x += 8) row[x] = pixel;              // x - y = 0 mod 8
    }
  }
  MarkDirty({0, 0, bmp.Width(), bmp.Height()});
}

void TCanvas::Resize(int width, int height) {
  width = std::max(width, 0), height = std::max(height, 0);
  TBitmap& old = *bitmap_;
  if (width == old.Width() && height == old.Height()) return;
  TBitmap grown(width, height, Brush.Style == bsSolid ? Brush.Color : clWhite);
  TCanvas fill(&grown);
  fill.Brush = Brush;
  if (Brush.Style != bsSolid) fill.FillWithBrush();
  fill.Draw(0, 0, old);
  old = std::move(grown);
  MarkDirty({0, 0, width, height});
}
