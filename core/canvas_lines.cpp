// The canvas's lines: one-pixel lines by the midpoint rule and wide bands
// with round ends, row by row with exact integer spans.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/canvas.h"
#include "core/raster_spans.h"

namespace {

using namespace raster;
using i64 = std::int64_t;

// Discs up to this diameter keep a table of row half-widths.
constexpr int kMaxCachedDisc = 1024;
// From this size on (8 MiB of pixels) a bitmap is far larger than the caches.
constexpr i64 kPrefetchPixels = i64{1} << 21;

using i128 = __int128;
using u128 = unsigned __int128;

// floor(sqrt(n)), exact.
u128 ISqrt(u128 n) {
  u128 k = n < (u128(1) << 52) ? u128(std::sqrt(double(n)))
                               : u128(std::sqrt(static_cast<long double>(n)));
  while (k > 0 && k * k > n) --k;
  while ((k + 1) * (k + 1) <= n) ++k;
  return k;
}

// Largest k with (2k)^2 + (2v)^2 <= w^2: the half-width of row v of a disc of
// diameter w centred on a pixel; -1 when row v misses the disc.
int DiscHalfWidth(i64 w, i64 v) {
  const i128 rest = i128(w) * w - 4 * i128(v) * v;
  return rest < 0 ? -1 : int(ISqrt(u128(rest) / 4));
}

// floor and ceiling of n / d for d > 0, in 64 bits when the values allow.
i128 FloorDiv128(i128 n, i128 d) {
  constexpr i128 lim = i128(1) << 62;
  if (n > -lim && n < lim && d < lim) {
    const i64 q = i64(n) / i64(d);
    return q - (i64(n) % i64(d) < 0);
  }
  const i128 q = n / d;
  return q - (n % d < 0);
}
i128 CeilDiv128(i128 n, i128 d) {
  return -FloorDiv128(-n, d);
}

// The stores of a one-pixel line as offsets into the pixels: each step moves
// one pixel along the major axis and, when the error term turns non-negative,
// one along the minor axis.
struct ThinRun {
  i64 majorStep, minorStep, errStep, errReset, err;

  void Advance(i64& offset, i64& e) const {
    offset += majorStep, e += errStep;
    const i64 carry = -i64(e >= 0);  // all ones on a minor step
    offset += minorStep & carry, e -= errReset & carry;
  }

  // Paints count pixels from offset first; returns the offset of the last.
  // With kPrefetch a second walk runs kAhead pixels ahead and asks for their
  // cache lines: on a large bitmap a steep line misses the cache with every
  // pixel.
  template <bool kPrefetch>
  i64 Paint(std::uint32_t* pixels, i64 first, i64 count, std::uint32_t pixel) const {
    constexpr i64 kAhead = 16;
    i64 offset = first, e = err, done = 0;
    if constexpr (kPrefetch) {
      if (count > kAhead) {
        i64 aheadOffset = first, aheadErr = err;
        for (i64 i = 0; i < kAhead; ++i) {
          __builtin_prefetch(pixels + aheadOffset, 1);
          Advance(aheadOffset, aheadErr);
        }
        for (; done < count - kAhead; ++done) {
          __builtin_prefetch(pixels + aheadOffset, 1);
          Advance(aheadOffset, aheadErr);
          pixels[offset] = pixel;
          Advance(offset, e);
        }
      }
    }
    for (; done < count - 1; ++done) {
      pixels[offset] = pixel;
      Advance(offset, e);
    }
    pixels[offset] = pixel;
    return offset;
  }
};

template <typename Int>
Int FloorDiv(Int n, Int d) {  // d > 0
  const Int q = n / d;
  return q - ((n % d) < 0);
}

// What a wide segment needs besides its end points, for dy >= 0. The band is
// |u dy - v dx| <= w L / 2 in u = x - x0, v = y - y0, L the segment's length;
// with integer u and v that is |u dy - v dx| <= K for K = floor(w L / 2).
struct LineGeometry {
  i64 dx, dy;
  i128 K;
  // floor(t) and floor(-t) for t = w dx / (2 L): the row offsets from an end
  // point at which the outline passes from the arc to the straight edge on
  // the left and on the right.
  i64 floorT, floorMinusT;
  // Every product in the row loop fits 64 bits.
  bool small;

  static LineGeometry Of(int x0, int y0, int x1, int y1, int width) {
    LineGeometry g;
    g.dx = i64(x1) - x0, g.dy = i64(y1) - y0;
    const u128 ww = u128(i64(width) * width);
    const u128 adx = u128(g.dx < 0 ? -g.dx : g.dx);
    const u128 L2 = adx * adx + u128(g.dy) * u128(g.dy);
    g.K = i128(ISqrt(ww * L2 / 4));
    i64 k = 0;
    bool exact = true;
    if (L2 > 0) {
      // floor(w |dx| / (2 L)): estimated, then settled with exact products.
      const u128 target = ww * adx * adx;
      k = i64(double(width) * double(adx) / (2 * std::sqrt(double(L2))));
      while (k > 0 && 4 * u128(k) * u128(k) * L2 > target) --k;
      while (4 * u128(k + 1) * u128(k + 1) * L2 <= target) ++k;
      exact = 4 * u128(k) * u128(k) * L2 == target;
    }
    const i64 ceilAbs = exact ? k : k + 1;
    g.floorT = g.dx >= 0 ? k : -ceilAbs;
    g.floorMinusT = g.dx >= 0 ? -ceilAbs : k;
    if (g.dy == 0) {
      // Horizontal, x0 <= x1: a straight edge lies on a row when w is even,
      // so settle that tie: the start arc bounds the left side on every row,
      // the end arc the right side.
      g.floorT = width / 2, g.floorMinusT = -(width / 2) - 1;
    }
    constexpr i64 kSmallCoord = i64{1} << 29;
    auto near = [](int c) { return c >= -kSmallCoord && c <= kSmallCoord; };
    g.small = near(x0) && near(y0) && near(x1) && near(y1) && width <= (1 << 20);
    return g;
  }
};

// The rows [first, last] of one wide segment on the bitmap: per row the first
// and the last column to paint (side 0 and side 1). With kClip the columns are
// clipped to the bitmap; without, the caller has made sure that the whole
// segment with its pen lies within the bitmap's columns.
template <bool kClip>
struct SpanRows {
  i64 first, last, W;
  int* ends[2];

  template <int kSide>
  void Put(i64 y, i64 x) const {
    if constexpr (kClip) x = kSide == 0 ? Clamp(x, 0, W) : Clamp(x, -1, W - 1);
    ends[kSide][y - first] = int(x);
  }

  // Rows [a, b] of the side given by an arc of the disc centred on (cx, cy):
  // cx - halfwidth on the left, cx + halfwidth on the right.
  template <int kSide>
  void Disc(const int* table, int width, i64 cx, i64 cy, i64 a, i64 b) const {
    const i64 R = width / 2;
    constexpr i64 sign = kSide == 0 ? -1 : 1;
    a = std::max({a, first, cy - R}), b = std::min({b, last, cy + R});
    if (!table) {
      for (i64 y = a; y <= b; ++y) Put<kSide>(y, cx + sign * DiscHalfWidth(width, y - cy));
      return;
    }
    // Above the centre the table is read backwards, below it forwards.
    const i64 aboveEnd = std::min(b, cy - 1);
    for (i64 y = a; y <= aboveEnd; ++y) Put<kSide>(y, cx + sign * table[cy - y]);
    for (i64 y = std::max(a, cy); y <= b; ++y) Put<kSide>(y, cx + sign * table[y - cy]);
  }

  // Rows [a, b] of the side given by the straight edge of the band: on the
  // left u = ceil((v dx - K) / dy), on the right u = floor((v dx + K) / dy),
  // advanced from row to row by an integer DDA. Int is wide enough for the
  // segment's coordinates.
  template <int kSide, typename Int>
  void Edge(const LineGeometry& g, i64 x0, i64 y0, i64 a, i64 b) const {
    a = std::max(a, first), b = std::min(b, last);
    if (a > b) return;  // also every case with dy == 0
    const Int dy = g.dy, dx = g.dx;
    const Int qStep = FloorDiv<Int>(dx, dy), rStep = dx - qStep * dy;
    const Int n = Int(a - y0) * dx + (kSide == 0 ? -Int(g.K) : Int(g.K));
    Int q = FloorDiv<Int>(n, dy), rem = n - q * dy;  // rem in [0, dy)
    if constexpr (kSide == 0) {
      // Ceiling: q' = ceil(n / dy), e = q' dy - n in [0, dy).
      Int e = 0;
      if (rem != 0) ++q, e = dy - rem;
      for (i64 y = a; y <= b; ++y) {
        Put<0>(y, Narrow(x0 + q));
        q += qStep, e -= rStep;
        if (e < 0) e += dy, ++q;
      }
    } else {
      for (i64 y = a; y <= b; ++y) {
        Put<1>(y, Narrow(x0 + q));
        q += qStep, rem += rStep;
        if (rem >= dy) rem -= dy, ++q;
      }
    }
  }

  // Far columns are clipped anyway; keep them within 64 bits.
  static i64 Narrow(i128 v) {
    constexpr i64 big = i64{1} << 40;
    return v < -big ? -big : (v > big ? big : i64(v));
  }
  static i64 Narrow(i64 v) { return v; }

  // Both sides: the start arc while y - y0 <= shift, the edge, the end arc;
  // shift is floor(t) on the left and floor(-t) on the right.
  template <int kSide, typename Int>
  void Side(const LineGeometry& g, const int* table, int width, i64 x0, i64 y0, i64 x1, i64 y1,
            i64 shift) const {
    Disc<kSide>(table, width, x0, y0, first, y0 + shift);
    Edge<kSide, Int>(g, x0, y0, y0 + shift + 1, y1 + shift);
    Disc<kSide>(table, width, x1, y1, y1 + shift + 1, last);
  }

  void Compute(const LineGeometry& g, const int* table, int width, i64 x0, i64 y0, i64 x1,
               i64 y1) const {
    if (g.small) {
      Side<0, i64>(g, table, width, x0, y0, x1, y1, g.floorT);
      Side<1, i64>(g, table, width, x0, y0, x1, y1, g.floorMinusT);
    } else {
      Side<0, i128>(g, table, width, x0, y0, x1, y1, g.floorT);
      Side<1, i128>(g, table, width, x0, y0, x1, y1, g.floorMinusT);
    }
  }

  void Fill(std::uint32_t* pixels, std::uint32_t pixel, bool prefetch) const {
    // On a large bitmap every row is a cache miss of its own: ask for every
    // cache line of every span first, so that the misses overlap instead of
    // queueing behind the stores.
    if (prefetch)
      for (i64 y = first; y <= last; ++y) {
        const i64 l = ends[0][y - first], r = ends[1][y - first];
        for (i64 x = l & ~i64(15); x <= r; x += 16) __builtin_prefetch(pixels + y * W + x, 1);
      }
    for (i64 y = first; y <= last; ++y) {
      const i64 l = ends[0][y - first], r = ends[1][y - first];
      if (l <= r) FillSpan(pixels + y * W + l, r - l + 1, pixel);
    }
  }
};

}  // namespace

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

// One-pixel line by the midpoint rule: pixel i of n = max(|dx|, |dy|) steps
// lies at minor offset floor((2 i |d minor| + n) / (2n)); the start is painted,
// the end is not. The steps whose pixel falls on the bitmap form one range,
// found in closed form, so far-away coordinates cost nothing and the loop has
// no bounds checks.
void TCanvas::ThinLine(int x0, int y0, int x1, int y1, std::uint32_t pixel) {
  const i64 W = bitmap_->Width(), H = bitmap_->Height();
  const i64 dx = i64(x1) - x0, dy = i64(y1) - y0;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  // Work in (major, minor) coordinates.
  const i64 a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
  const i64 da = xMajor ? dx : dy, db = xMajor ? dy : dx;
  const i64 aLimit = xMajor ? W : H, bLimit = xMajor ? H : W;
  const i64 n = std::llabs(da);
  if (n == 0) return;
  const i64 sa = da > 0 ? 1 : -1, sb = db > 0 ? 1 : (db < 0 ? -1 : 0);
  const i64 adb = std::llabs(db), twoN = 2 * n;

  // Steps whose major coordinate lies on the bitmap.
  i64 iFirst = std::max<i64>(sa > 0 ? -a0 : a0 - (aLimit - 1), 0);
  i64 iLast = std::min<i64>(sa > 0 ? aLimit - 1 - a0 : a0, n - 1);
  // Steps whose minor offset m(i) keeps the minor coordinate on the bitmap.
  if (sb == 0) {
    if (b0 < 0 || b0 >= bLimit) return;
  } else {
    const i64 mLo = sb > 0 ? -b0 : b0 - (bLimit - 1), mHi = sb > 0 ? bLimit - 1 - b0 : b0;
    // m(i) >= mLo  <=>  2 i |db| >= 2n mLo - n;  m(i) <= mHi  <=>  2 i |db| < 2n (mHi + 1) - n.
    const i128 lo = CeilDiv128(i128(twoN) * mLo - n, 2 * i128(adb));
    const i128 hi = FloorDiv128(i128(twoN) * (mHi + 1) - n - 1, 2 * i128(adb));
    if (lo > iLast || hi < iFirst) return;  // compared before narrowing
    if (lo > iFirst) iFirst = i64(lo);
    if (hi < iLast) iLast = i64(hi);
  }
  if (iFirst > iLast) return;

  const i128 num = i128(2) * iFirst * adb + n;
  const i64 m = i64(FloorDiv128(num, twoN));
  const i64 a = a0 + sa * iFirst, b = b0 + sb * m;
  const i64 first = xMajor ? b * W + a : a * W + b;
  ThinRun run{xMajor ? sa : sa * W, xMajor ? sb * W : sb, 2 * adb, twoN,
              i64(num - i128(m) * twoN) - twoN};
  // The line lies within its end points' box.
  const TRect box{int(std::clamp<i64>(std::min(x0, x1), 0, W)),
                  int(std::clamp<i64>(std::min(y0, y1), 0, H)),
                  int(std::clamp<i64>(i64(std::max(x0, x1)) + 1, 0, W)),
                  int(std::clamp<i64>(i64(std::max(y0, y1)) + 1, 0, H))};
  std::uint32_t* pixels = bitmap_->MutablePixelsFor(box);
  const i64 last = W * H >= kPrefetchPixels
                       ? run.Paint<true>(pixels, first, iLast - iFirst + 1, pixel)
                       : run.Paint<false>(pixels, first, iLast - iFirst + 1, pixel);
  const i64 fx = first % W, fy = first / W, lx = last % W, ly = last / W;
  MarkDirty({int(std::min(fx, lx)), int(std::min(fy, ly)), int(std::max(fx, lx) + 1),
             int(std::max(fy, ly) + 1)});
}

// A band of width w with round ends, filled row by row with exact integer
// arithmetic. With the segment turned so that it runs downwards (dy >= 0), the
// outline of the shape is, on each side, an arc of the start disc, a straight
// edge parallel to the segment and an arc of the end disc, and the rows where
// each piece applies are known in advance. So the left and the right ends of
// the rows are computed side by side in three tight loops each (disc rows from
// a half-width table, edge rows by an integer DDA), then the spans are filled.
void TCanvas::WideLine(int x0, int y0, int x1, int y1, int width, std::uint32_t pixel) {
  const i64 W = bitmap_->Width(), H = bitmap_->Height();
  if (y1 < y0 || (y1 == y0 && x1 < x0)) std::swap(x0, x1), std::swap(y0, y1);
  const i64 R = width / 2;  // rows a disc reaches above and below its centre
  const i64 rowFirst = std::max<i64>(i64(y0) - R, 0);
  const i64 rowLast = std::min<i64>(i64(y1) + R, H - 1);
  if (rowFirst > rowLast) return;
  if (std::max<i64>(x0, x1) + R < 0 || std::min<i64>(x0, x1) - R >= W) return;

  const i64 rows = rowLast - rowFirst + 1;
  if (span_left_.size() < std::size_t(rows)) span_left_.resize(rows), span_right_.resize(rows);
  const LineGeometry g = LineGeometry::Of(x0, y0, x1, y1, width);
  const int* table = width <= kMaxCachedDisc ? DiscHalfWidths(width).data() : nullptr;
  const bool prefetch = W * H >= kPrefetchPixels;
  const i64 xMin = std::min<i64>(x0, x1) - R, xMax = std::max<i64>(x0, x1) + R;
  // The shape's bounding box: the discs reach R columns and rows beyond the
  // end points.
  const TRect box{int(std::max<i64>(xMin, 0)), int(rowFirst), int(std::min<i64>(xMax, W - 1) + 1),
                  int(rowLast + 1)};
  std::uint32_t* pixels = bitmap_->MutablePixelsFor(box);
  if (xMin >= 0 && xMax < W) {
    const SpanRows<false> span{rowFirst, rowLast, W, {span_left_.data(), span_right_.data()}};
    span.Compute(g, table, width, x0, y0, x1, y1);
    span.Fill(pixels, pixel, prefetch);
  } else {
    const SpanRows<true> span{rowFirst, rowLast, W, {span_left_.data(), span_right_.data()}};
    span.Compute(g, table, width, x0, y0, x1, y1);
    span.Fill(pixels, pixel, prefetch);
  }
  MarkDirty(box);
}
