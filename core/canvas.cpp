// The canvas's rectangles, fills and copies; its lines are in
// canvas_lines.cpp.
#include "core/canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/raster_spans.h"

using raster::FillSpan;
using i64 = std::int64_t;

void TCanvas::MarkDirty(const TRect& r) {
  dirty_ = UnionRect(dirty_, r);
  untracked_ = UnionRect(untracked_, r);
}

void TCanvas::Track() {
  if (untracked_.IsEmpty()) return;
  since_snapshot_.Add(untracked_);
  since_fill_.Add(untracked_);
  since_step_.Add(untracked_);
  untracked_ = {};
}

void TCanvas::StartStep() {
  Track();
  since_step_.Start(bitmap_->Width(), bitmap_->Height());
}

std::vector<TRect> TCanvas::StepTiles() {
  Track();
  if (!Knows(since_step_)) return {{0, 0, bitmap_->Width(), bitmap_->Height()}};
  return since_step_.Rects();
}

void TCanvas::MarkDirtyRects(const std::vector<TRect>& rects) {
  // Beyond this many, one rectangle around them repaints faster than each.
  constexpr std::size_t kMostRects = 512;
  for (const TRect& r : rects) {
    if (r.IsEmpty()) continue;
    if (dirty_rects_.size() < kMostRects)
      dirty_rects_.push_back(r);
    else
      dirty_ = UnionRect(dirty_, r);
    since_snapshot_.Add(r);
    since_fill_.Add(r);
    since_step_.Add(r);
  }
}

TRect TCanvas::Dirty() const {
  TRect r = dirty_;
  for (const TRect& t : dirty_rects_) r = UnionRect(r, t);
  return r;
}

TRect TCanvas::TakeDirty() {
  Track();
  const TRect r = Dirty();
  dirty_ = {};
  dirty_rects_.clear();
  return r;
}

std::vector<TRect> TCanvas::TakeDirtyRects() {
  Track();
  std::vector<TRect> rects = std::move(dirty_rects_);
  dirty_rects_.clear();
  if (!dirty_.IsEmpty()) rects.push_back(dirty_);
  dirty_ = {};
  return rects;
}

TBitmap TCanvas::Snapshot(TBitmap recycle) {
  Track();
  since_snapshot_.Start(bitmap_->Width(), bitmap_->Height());
  TBitmap snapshot = bitmap_->LazyCopy(std::move(recycle));
  snapshot_ = snapshot.StoreId();
  snapshot_fill_ = since_fill_;
  snapshot_fill_pixel_ = fill_pixel_;
  return snapshot;
}

void TCanvas::DrawSnapshot(const TBitmap& snapshot) {
  Track();
  const int width = bitmap_->Width(), height = bitmap_->Height();
  if (snapshot.Width() != width || snapshot.Height() != height || !snapshot_.Is(snapshot) ||
      !Knows(since_snapshot_)) {
    Draw(0, 0, snapshot);
    return;
  }
  // Outside the tiles changed since the snapshot the bitmap still holds its
  // pixels: only those tiles are copied back.
  const std::vector<TRect> tiles = since_snapshot_.Rects();
  for (const TRect& r : tiles) {
    std::uint32_t* to = bitmap_->MutablePixelsFor(r);
    const std::uint32_t* from = snapshot.PixelsFor(r);
    for (int y = r.Top; y < r.Bottom; ++y) {
      const std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(r.Left);
      std::memcpy(to + at, from + at, std::size_t(r.Width()) * sizeof(std::uint32_t));
    }
  }
  MarkDirtyRects(tiles);
  since_snapshot_.Start(width, height);  // the bitmap is the snapshot again
  if (Knows(snapshot_fill_)) {
    // ... and its one colour where the snapshot had it.
    since_fill_ = snapshot_fill_;
    fill_pixel_ = snapshot_fill_pixel_;
  }
}

void TCanvas::FillAll(std::uint32_t pixel) {
  Track();
  const int width = bitmap_->Width(), height = bitmap_->Height();
  if (Knows(since_fill_) && fill_pixel_ == pixel) {
    // Outside the tiles changed since the last fill the pixels are this
    // colour already.
    const std::vector<TRect> tiles = since_fill_.Rects();
    for (const TRect& r : tiles) {
      std::uint32_t* pixels = bitmap_->MutablePixelsFor(r);
      for (int y = r.Top; y < r.Bottom; ++y)
        FillSpan(pixels + std::size_t(y) * std::size_t(width) + std::size_t(r.Left), r.Width(),
                 pixel);
    }
    MarkDirtyRects(tiles);
  } else {
    std::uint32_t* pixels = bitmap_->MutablePixelsFor({0, 0, width, height});
    for (int y = 0; y < height; ++y)
      FillSpan(pixels + std::size_t(y) * std::size_t(width), width, pixel);
    MarkDirty({0, 0, width, height});
  }
  Track();  // the snapshot's tiles take the fill; the fill's own start afresh
  since_fill_.Start(width, height);
  fill_pixel_ = pixel;
}

bool TCanvas::KnownFill(std::uint32_t* pixel, std::vector<TRect>* changed) {
  Track();
  if (!Knows(since_fill_)) return false;
  *pixel = fill_pixel_;
  *changed = since_fill_.Rects();
  return true;
}

void TCanvas::FillRect(TRect r, std::uint32_t pixel) {
  r.Left = std::max(r.Left, 0), r.Top = std::max(r.Top, 0);
  r.Right = std::min(r.Right, bitmap_->Width()), r.Bottom = std::min(r.Bottom, bitmap_->Height());
  if (r.IsEmpty()) return;
  std::uint32_t* pixels = bitmap_->MutablePixelsFor(r);
  const std::size_t W = std::size_t(bitmap_->Width());
  for (int y = r.Top; y < r.Bottom; ++y)
    FillSpan(pixels + std::size_t(y) * W + std::size_t(r.Left), r.Width(), pixel);
  MarkDirty(r);
}

void TCanvas::FrameRect(const TRect& rect) {
  if (rect.IsEmpty() || bitmap_->Empty()) return;
  const i64 W = bitmap_->Width(), H = bitmap_->Height();
  const i64 l = rect.Left, t = rect.Top, r = i64(rect.Right) - 1, b = i64(rect.Bottom) - 1;
  const std::uint32_t pixel = ToPixel(Brush.Color);
  const bool hatch = Brush.Style == bsDiagCross;
  // Only the four edges are written.
  auto edge = [&](i64 x0, i64 y0, i64 x1, i64 y1) {
    return TRect{int(std::clamp<i64>(x0, 0, W)), int(std::clamp<i64>(y0, 0, H)),
                 int(std::clamp<i64>(x1, 0, W)), int(std::clamp<i64>(y1, 0, H))};
  };
  bitmap_->MutablePixelsFor(edge(l, t, r + 1, t + 1));
  bitmap_->MutablePixelsFor(edge(l, b, r + 1, b + 1));
  bitmap_->MutablePixelsFor(edge(l, t, l + 1, b + 1));
  std::uint32_t* pixels = bitmap_->MutablePixelsFor(edge(r, t, r + 1, b + 1));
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
  if (xFirst > xLast || yFirst > yLast) return;
  const TRect inside{int(xFirst), int(yFirst), int(xLast + 1), int(yLast + 1)};
  if (inside.Width() <= 2 || inside.Height() <= 2) {
    MarkDirty(inside);
    return;
  }
  // A large frame (a selection's) changes its four edges, not what lies
  // within: each is repainted on its own.
  MarkDirtyRects({{inside.Left, inside.Top, inside.Right, inside.Top + 1},
                  {inside.Left, inside.Bottom - 1, inside.Right, inside.Bottom},
                  {inside.Left, inside.Top + 1, inside.Left + 1, inside.Bottom - 1},
                  {inside.Right - 1, inside.Top + 1, inside.Right, inside.Bottom - 1}});
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2 || bitmap_->Empty()) return;
  const std::uint32_t penPixel = ToPixel(Pen.Color);
  if (Brush.Style == bsSolid && ToPixel(Brush.Color) == penPixel && x1 <= 0 && y1 <= 0 &&
      x2 >= bitmap_->Width() && y2 >= bitmap_->Height()) {
    // Outline and interior of one colour over the whole bitmap (a new
    // sheet): a fill, which knows what it has to touch.
    FillAll(penPixel);
    return;
  }
  const TRect inner =
      Pen.Width <= 1 ? TRect{x1 + 1, y1 + 1, x2 - 1, y2 - 1} : TRect{x1, y1, x2, y2};
  if (Brush.Style == bsSolid) {
    FillRect(inner, ToPixel(Brush.Color));
  } else {
    for (int y = std::max(inner.Top, 0); y < std::min(inner.Bottom, bitmap_->Height()); ++y)
      FrameRect({inner.Left, y, inner.Right, y + 1});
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
  // Clip first: x + width may not fit an int, the clipped part does.
  const i64 left = std::max<i64>(x, 0), top = std::max<i64>(y, 0);
  const i64 right = std::min<i64>(i64(x) + src.Width(), bitmap_->Width());
  const i64 bottom = std::min<i64>(i64(y) + src.Height(), bitmap_->Height());
  if (left >= right || top >= bottom) return;
  const int sx = int(left - x), sy = int(top - y);
  CopyRect({int(left), int(top), int(right), int(bottom)}, src,
           {sx, sy, sx + int(right - left), sy + int(bottom - top)});
}

void TCanvas::CopyRect(const TRect& dest, const TBitmap& src, const TRect& srcRect) {
  if (dest.IsEmpty() || srcRect.IsEmpty() || src.Empty() || bitmap_->Empty()) return;
  const i64 W = bitmap_->Width(), H = bitmap_->Height();
  // Sizes in 64 bits: a rectangle may span more than the int range.
  const i64 dw = i64(dest.Right) - dest.Left, dh = i64(dest.Bottom) - dest.Top;
  const i64 sw = i64(srcRect.Right) - srcRect.Left, sh = i64(srcRect.Bottom) - srcRect.Top;
  const i64 xFirst = std::max<i64>(dest.Left, 0), xEnd = std::min<i64>(i64(dest.Left) + dw, W);
  const i64 yFirst = std::max<i64>(dest.Top, 0), yEnd = std::min<i64>(i64(dest.Top) + dh, H);
  if (xFirst >= xEnd || yFirst >= yEnd) return;
  // The source may be this very bitmap: read from a shared snapshot of it.
  const TBitmap source = src;
  bool changed = false;
  if (dw == sw && dh == sh) {
    // Pixel for pixel: clip against both bitmaps, then copy whole row runs.
    const i64 offX = i64(srcRect.Left) - dest.Left, offY = i64(srcRect.Top) - dest.Top;
    const i64 x0 = std::max<i64>(xFirst, -offX), x1 = std::min<i64>(xEnd, source.Width() - offX);
    const i64 y0 = std::max<i64>(yFirst, -offY), y1 = std::min<i64>(yEnd, source.Height() - offY);
    if (x0 >= x1 || y0 >= y1) return;
    std::uint32_t* pixels = bitmap_->MutablePixelsFor({int(x0), int(y0), int(x1), int(y1)});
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
  std::uint32_t* pixels =
      bitmap_->MutablePixelsFor({int(xFirst), int(yFirst), int(xEnd), int(yEnd)});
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
    FillAll(ToPixel(Brush.Color));
    return;
  }
  bmp.Fill(clWhite);
  const std::uint32_t pixel = ToPixel(Brush.Color);
  for (int y = 0; y < bmp.Height(); ++y) {
    std::uint32_t* row = bmp.MutableRow(y);
    for (int x = (8 - (y & 7)) & 7; x < bmp.Width(); x += 8) row[x] = pixel;  // x + y = 0 mod 8
    for (int x = y & 7; x < bmp.Width(); x += 8) row[x] = pixel;              // x - y = 0 mod 8
  }
  MarkDirty({0, 0, bmp.Width(), bmp.Height()});
}

namespace {

// `count` pixels from src to dst. A bitmap of no width has no store, so its
// rows are null: nothing is copied then (memcpy must not see a null pointer,
// even for no bytes).
void CopyPixels(std::uint32_t* dst, const std::uint32_t* src, int count) {
  if (count > 0) std::memcpy(dst, src, std::size_t(count) * sizeof(std::uint32_t));
}

// Whether every pixel of `b` beyond width x height is white.
bool WhiteBeyond(const TBitmap& b, int width, int height) {
  if (b.Width() <= width && b.Height() <= height) return true;  // nothing beyond: none read
  constexpr std::uint32_t white = ToPixel(clWhite);
  auto isWhite = [](std::uint32_t p) { return p == white; };
  for (int y = 0; y < b.Height(); ++y) {
    const std::uint32_t* row = b.Row(y);
    const int from = y < height ? std::min(width, b.Width()) : 0;
    if (!std::all_of(row + from, row + b.Width(), isWhite)) return false;
  }
  return true;
}

// Copies what src holds beyond width x height into dst at the same places:
// its columns from width on, and below height the columns before width.
void CopyBeyond(TBitmap& dst, const TBitmap& src, int width, int height) {
  TCanvas canvas(&dst);
  const TRect right{width, 0, src.Width(), src.Height()};
  const TRect below{0, height, std::min(width, src.Width()), src.Height()};
  canvas.CopyRect(right, src, right);
  canvas.CopyRect(below, src, below);
}

}  // namespace

// What lies beyond the paper is kept in beyond_, a bitmap as large as the
// largest paper since the picture began: a shrink writes the pixels that fall
// off the paper into it, a growth takes the gained area back from it. Writes
// into beyond_ before the new paper is in place touch only positions inside
// the old paper, which beyond_ does not vouch for, so a failure midway keeps
// what it holds valid.
void TCanvas::Resize(int width, int height) {
  width = std::max(width, 0), height = std::max(height, 0);
  const int oldWidth = bitmap_->Width(), oldHeight = bitmap_->Height();
  if (width == oldWidth && height == oldHeight) return;
  // Gained area is white unless ink kept beyond the edges comes back there:
  // a white sheet stays known as one, apart from the tiles inked on it.
  Track();
  TChangedTiles fill = since_fill_;
  const bool fillKnown = Knows(since_fill_) && fill_pixel_ == ToPixel(clWhite);
  const bool gainsWhite = beyond_.Empty();
  ResizeBitmap(width, height);
  untracked_ = {};           // its mark of the whole bitmap: both are set below
  since_snapshot_.Forget();  // a snapshot of another size is drawn back whole
  since_fill_.Forget();
  since_step_.Forget();
  if (!fillKnown) return;
  fill.Resize(width, height);
  if (!gainsWhite) {
    fill.Add({oldWidth, 0, width, height});
    fill.Add({0, oldHeight, oldWidth, height});
  }
  since_fill_ = std::move(fill);
}

void TCanvas::ResizeBitmap(int width, int height) {
  TBitmap& old = *bitmap_;
  if (width >= old.Width() && height >= old.Height() && beyond_.Width() == width &&
      beyond_.Height() == height && !beyond_.Shared()) {
    // Back to the largest size (a window restored to maximised): the kept
    // bitmap becomes the paper once the old paper is in its top-left part.
    TCanvas(&beyond_).Draw(0, 0, old);
    old = std::move(beyond_);
    MarkDirty({0, 0, width, height});
    return;
  }
  bool white = false;  // no white to write: the store came white
  TBitmap next = TBitmap::Unfilled(width, height, &white);
  TBitmap grown;  // a larger beyond_, when the old paper reaches past it
  TBitmap* kept = &beyond_;
  if (width < old.Width() || height < old.Height()) {
    if (beyond_.Empty()) {
      // Only ink needs keeping: a white edge (as at start-up, while the
      // window settles on its size) costs no second bitmap.
      if (!WhiteBeyond(old, width, height)) grown = old;  // shares the store: nothing to copy
    } else {
      if (beyond_.Width() < old.Width() || beyond_.Height() < old.Height()) {
        grown = TBitmap(std::max(beyond_.Width(), old.Width()),
                        std::max(beyond_.Height(), old.Height()), clWhite);
        TCanvas(&grown).Draw(0, 0, beyond_);
      }
      CopyBeyond(grown.Empty() ? beyond_ : grown, old, width, height);
    }
    if (!grown.Empty()) kept = &grown;
  }
  // Row by row: the old paper as far as it reaches, then what is kept beyond
  // it, then white.
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = next.MutableRow(y);
    int x = 0;
    if (y < old.Height()) {
      x = std::min(width, old.Width());
      CopyPixels(row, old.Row(y), x);
    }
    if (y < kept->Height() && x < kept->Width()) {
      const int end = std::min(width, kept->Width());
      CopyPixels(row + x, kept->Row(y) + x, end - x);
      x = end;
    }
    if (!white) std::fill(row + x, row + width, ToPixel(clWhite));
  }
  if (kept != &beyond_) beyond_ = std::move(grown);
  if (width >= beyond_.Width() && height >= beyond_.Height()) beyond_ = TBitmap();
  old = std::move(next);
  MarkDirty({0, 0, width, height});
}

// The snapshot covers the whole picture as far as it reaches, beyond the
// paper too. What is kept beyond may be smaller than the snapshot (New forgot
// it, a later shrink kept only the smaller paper of then); it then grows to
// the snapshot's size first, white where nothing was kept. Everything that
// may fail is allocated before the paper changes.
void TCanvas::DrawBack(const TBitmap& snapshot) {
  const int width = bitmap_->Width(), height = bitmap_->Height();
  if (beyond_.Empty()) {
    DrawSnapshot(snapshot);
    if (!WhiteBeyond(snapshot, width, height))
      beyond_ = snapshot;  // nothing was kept beyond: the snapshot's pixels are (shared)
    return;
  }
  TBitmap grown;
  if (snapshot.Width() > beyond_.Width() || snapshot.Height() > beyond_.Height()) {
    grown = TBitmap(std::max(beyond_.Width(), snapshot.Width()),
                    std::max(beyond_.Height(), snapshot.Height()), clWhite);
    TCanvas(&grown).Draw(0, 0, beyond_);
  }
  CopyBeyond(grown.Empty() ? beyond_ : grown, snapshot, width, height);
  DrawSnapshot(snapshot);
  if (!grown.Empty()) beyond_ = std::move(grown);
}

void TCanvas::AdoptBeyond(TCanvas& other) {
  const TBitmap& theirs = *other.bitmap_;
  if (theirs.Width() == bitmap_->Width() && theirs.Height() == bitmap_->Height())
    beyond_ = std::move(other.beyond_);
}
