// Canvas and bitmap: pixel-exact checks where the result is exact, property
// checks against the geometry where only the edge pixels are open.
#include "core/canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/pixels.h"

namespace {

constexpr TColor kRed = RGB(255, 0, 0);
constexpr TColor kGreen = RGB(0, 255, 0);

bool Inside(const TRect& r, int x, int y) {
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

// Every pixel that differs between before and after lies in dirty.
void ExpectDirtyCovers(const TBitmap& before, const TBitmap& after, const TRect& dirty) {
  ASSERT_EQ(before.Width(), after.Width());
  for (int y = 0; y < after.Height(); ++y)
    for (int x = 0; x < after.Width(); ++x)
      if (before.Pixel(x, y) != after.Pixel(x, y)) {
        ASSERT_TRUE(Inside(dirty, x, y)) << "changed pixel " << x << "," << y << " not dirty";
      }
}

// Distance from the centre of pixel (px, py) to the segment a-b.
long double SegmentDistance(long double px, long double py, long double ax, long double ay,
                            long double bx, long double by) {
  const long double dx = bx - ax, dy = by - ay, ux = px - ax, uy = py - ay;
  const long double dot = ux * dx + uy * dy, len2 = dx * dx + dy * dy;
  if (dot <= 0 || len2 == 0) return std::hypot(ux, uy);
  if (dot >= len2) return std::hypot(px - bx, py - by);
  return std::fabs(ux * dy - uy * dx) / std::sqrt(len2);
}

void DrawLine(TCanvas& c, int width, int x0, int y0, int x1, int y1) {
  c.Pen.SetWidth(width);
  c.MoveTo(x0, y0);
  c.LineTo(x1, y1);
}

// ---------------------------------------------------------------------------
// One-pixel lines

TEST(CanvasThinLine, StartPaintedEndNotInEveryDirection) {
  // End points around (20, 20): the eight directions and shallow and steep
  // slopes between them.
  const TPoint ends[] = {{25, 20}, {15, 20}, {20, 25}, {20, 15}, {25, 25}, {15, 25},
                         {25, 15}, {15, 15}, {29, 23}, {11, 17}, {22, 31}, {18, 9}};
  for (const TPoint e : ends) {
    SCOPED_TRACE(std::to_string(e.X) + "," + std::to_string(e.Y));
    TBitmap b(40, 40);
    TCanvas c(&b);
    DrawLine(c, 1, 20, 20, e.X, e.Y);
    EXPECT_EQ(c.PenPos(), e);
    EXPECT_EQ(b.ColorAt(20, 20), clBlack);
    EXPECT_EQ(b.ColorAt(e.X, e.Y), clWhite);
    // One pixel per step of the longer axis, each within half a pixel of the
    // exact line across that axis.
    const int dx = e.X - 20, dy = e.Y - 20, n = std::max(std::abs(dx), std::abs(dy));
    int count = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        if (b.ColorAt(x, y) != clBlack) continue;
        ++count;
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        const double i = xMajor ? double(x - 20) / dx : double(y - 20) / dy;
        EXPECT_TRUE(i >= 0 && i < 1) << x << "," << y;
        const double minor = xMajor ? 20 + i * dy - y : 20 + i * dx - x;
        EXPECT_LE(std::fabs(minor), 0.5) << x << "," << y;
      }
    EXPECT_EQ(count, n);
  }
}

TEST(CanvasThinLine, WidthsZeroAndOneAgreeAndNegativeWidthIsIgnored) {
  TBitmap b(10, 3);
  TCanvas c(&b);
  DrawLine(c, 1, 0, 0, 5, 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(b.ColorAt(x, 0), x < 5 ? clBlack : clWhite) << x;

  std::mt19937 rng(5);
  std::uniform_int_distribution<int> coord(-20, 80);
  for (int i = 0; i < 200; ++i) {
    const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
    TBitmap zero(60, 50), one(60, 50), kept(60, 50);
    TCanvas cz(&zero), co(&one), ck(&kept);
    DrawLine(cz, 0, x0, y0, x1, y1);
    DrawLine(co, 1, x0, y0, x1, y1);
    ck.Pen.SetWidth(0);
    DrawLine(ck, -1, x0, y0, x1, y1);
    EXPECT_EQ(ck.Pen.Width, 0);
    ASSERT_EQ(PixelsOf(zero), PixelsOf(one)) << x0 << "," << y0 << " " << x1 << "," << y1;
    ASSERT_EQ(PixelsOf(zero), PixelsOf(kept));
  }
}

TEST(CanvasThinLine, FarCoordinatesPaintTheOnBitmapPartOfTheLine) {
  constexpr int kFar = 1 << 30;
  struct Case {
    int x0, y0, x1, y1;
  };
  const Case cases[] = {
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {INT_MAX, 10, INT_MIN, 20},
      {-kFar, -kFar / 2, kFar, kFar / 2},
      {5, -kFar, 40, kFar},
      {kFar, kFar, -3, -3},
      {INT_MIN, 30, 30, INT_MAX},
      {-kFar, 17, kFar, 17},
      {INT_MAX, INT_MIN, INT_MIN, INT_MAX},
      // Enter the bitmap through the top or bottom edge, not at x = 0.
      {-kFar, -kFar / 2 - 20, kFar, kFar / 2 - 20},
      {kFar, 40 - kFar / 4, -kFar, 40 + kFar / 4},
  };
  // The walk is bounded by the bitmap, not by the line's length: walking
  // 2^32 pixels per case would run into the test's time-out.
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.x0) + "," + std::to_string(k.y0) + " " + std::to_string(k.x1) +
                 "," + std::to_string(k.y1));
    TBitmap b(64, 48);
    TCanvas c(&b);
    DrawLine(c, 0, k.x0, k.y0, k.x1, k.y1);
    // Each column (row for steep lines) the line crosses holds exactly one
    // painted pixel, within half a pixel of the exact line.
    const long double dx = (long double)k.x1 - k.x0, dy = (long double)k.y1 - k.y0;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const int majorSize = xMajor ? 64 : 48, minorSize = xMajor ? 48 : 64;
    for (int a = 0; a < majorSize; ++a) {
      const long double i = xMajor ? (a - (long double)k.x0) / dx : (a - (long double)k.y0) / dy;
      const long double exact = xMajor ? k.y0 + i * dy : k.x0 + i * dx;
      int painted = 0;
      for (int m = 0; m < minorSize; ++m) {
        const int x = xMajor ? a : m, y = xMajor ? m : a;
        if (b.ColorAt(x, y) != clBlack) continue;
        ++painted;
        EXPECT_LE(std::fabs(m - exact), 0.5L) << x << "," << y;
      }
      const bool crosses = i >= 0 && i < 1 && exact > -0.5L && exact < minorSize - 0.5L;
      const bool tieAtEdge = exact == -0.5L || exact == minorSize - 0.5L;  // may round either way
      if (!tieAtEdge) {
        EXPECT_EQ(painted, crosses ? 1 : 0) << "at " << a;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Wide lines: every pixel painted lies within w/2 + 0.5 of the segment, every
// pixel within w/2 - 0.5 is painted, nothing else changes, the dirty
// rectangle covers it all.

void CheckWideSegment(int width, int x0, int y0, int x1, int y1) {
  TBitmap b(64, 48);
  TCanvas c(&b);
  c.TakeDirty();
  c.Pen.Color = kRed;
  DrawLine(c, width, x0, y0, x1, y1);
  const TRect dirty = c.Dirty();
  const long double r = width / 2.0L;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const long double d = SegmentDistance(x, y, x0, y0, x1, y1);
      const TColor color = b.ColorAt(x, y);
      if (color == kRed) {
        ASSERT_LE(d, r + 0.5L) << "painted too far: " << x << "," << y;
        ASSERT_TRUE(Inside(dirty, x, y)) << "not dirty: " << x << "," << y;
      } else {
        ASSERT_EQ(color, clWhite);
        ASSERT_GT(d, r - 0.5L) << "missed: " << x << "," << y;
      }
    }
}

TEST(CanvasWideLine, RandomSegmentsFormRoundEndedBands) {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> width(2, 70), coord(-50, 110), len(0, 6), pick(0, 9);
  for (int i = 0; i < 3000; ++i) {
    const int w = width(rng), x0 = coord(rng), y0 = coord(rng);
    int x1 = coord(rng), y1 = coord(rng);
    if (pick(rng) < 3) x1 = x0 + len(rng) - 3, y1 = y0 + len(rng) - 3;  // short ones
    if (pick(rng) == 0) x1 = x0, y1 = y0;                               // length 0
    if (pick(rng) == 1) y1 = y0;                                        // horizontal
    if (pick(rng) == 2) x1 = x0;                                        // vertical
    SCOPED_TRACE("w=" + std::to_string(w) + " " + std::to_string(x0) + "," + std::to_string(y0) +
                 " -> " + std::to_string(x1) + "," + std::to_string(y1));
    ASSERT_NO_FATAL_FAILURE(CheckWideSegment(w, x0, y0, x1, y1));
  }
}

TEST(CanvasWideLine, FarCoordinatesStayExact) {
  constexpr int kFar = 1 << 30;
  const int far[] = {INT_MIN, -kFar, -kFar + 7, -100, 20, 30, 200, kFar - 3, kFar, INT_MAX};
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> pickFar(0, 9), width(2, 70);
  for (int i = 0; i < 400; ++i) {
    const int w = i < 4 ? 1 << (20 + i) : width(rng);  // a few huge pens too
    const int x0 = far[pickFar(rng)], y0 = far[pickFar(rng)];
    const int x1 = far[pickFar(rng)], y1 = far[pickFar(rng)];
    SCOPED_TRACE("w=" + std::to_string(w) + " " + std::to_string(x0) + "," + std::to_string(y0) +
                 " -> " + std::to_string(x1) + "," + std::to_string(y1));
    ASSERT_NO_FATAL_FAILURE(CheckWideSegment(w, x0, y0, x1, y1));
  }
}

TEST(CanvasLines, LargeBitmapAgreesWithASmallOneOverTheirCommonPart) {
  // A large paper is drawn with other code paths (prefetching, no clipping
  // for segments well inside); its top-left corner must match a small paper.
  TBitmap large(2048, 1100), small(64, 48);
  TCanvas cl(&large), cs(&small);
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> width(0, 70), coord(-40, 110), len(0, 300), pick(0, 3);
  for (int i = 0; i < 600; ++i) {
    const int w = pick(rng) == 0 ? 1 : width(rng), x0 = coord(rng), y0 = coord(rng);
    const int x1 = pick(rng) == 0 ? x0 + len(rng) : coord(rng), y1 = coord(rng);
    for (TCanvas* c : {&cl, &cs}) {
      c->Pen.Color = RGB(i, i * 3, 77);
      DrawLine(*c, w, x0, y0, x1, y1);
    }
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(large.Pixel(x, y), small.Pixel(x, y))
            << "w=" << w << " " << x0 << "," << y0 << " -> " << x1 << "," << y1 << " at " << x
            << "," << y;
  }
}

// ---------------------------------------------------------------------------
// Brush: frames, rectangles, the hatch, resizing

// The hatch as the canvas lays it over a whole bitmap: the reference for its
// phase, which is fixed to the bitmap's origin.
TBitmap HatchReference(int w, int h) {
  TBitmap b(w, h);
  TCanvas c(&b);
  c.Brush = {clBlack, bsDiagCross};
  c.FillWithBrush();
  return b;
}

TEST(CanvasBrush, HatchIsDiagonalLinesEveryEightPixels) {
  const TBitmap hatch = HatchReference(40, 40);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool on = hatch.ColorAt(x, y) == clBlack;
      if (!on) {
        EXPECT_EQ(hatch.ColorAt(x, y), clWhite);
      }
      EXPECT_EQ(on, hatch.ColorAt(x + 8, y) == clBlack);
      EXPECT_EQ(on, hatch.ColorAt(x, y + 8) == clBlack);
      // Lines run both ways: continue down-right or up-right.
      if (on && y > 0) {
        EXPECT_TRUE(hatch.ColorAt(x + 1, y + 1) == clBlack ||
                    hatch.ColorAt(x + 1, y - 1) == clBlack);
      }
    }
  for (int y = 0; y < 8; ++y) {
    int perRow = 0;
    for (int x = 0; x < 8; ++x) perRow += hatch.ColorAt(x, y) == clBlack;
    EXPECT_TRUE(perRow == 1 || perRow == 2) << y;
  }
}

TEST(CanvasBrush, FrameRectPaintsTheFrameOnly) {
  const TBitmap hatch = HatchReference(48, 40);
  const TRect rects[] = {{5, 4, 30, 20},   {13, 9, 38, 25}, {-5, -3, 10, 12},
                         {40, 30, 60, 50}, {7, 7, 8, 30},   {2, 33, 47, 34}};
  for (TBrushStyle style : {bsSolid, bsDiagCross})
    for (const TRect& r : rects) {
      SCOPED_TRACE(std::to_string(style) + " " + std::to_string(r.Left) + "," +
                   std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
                   std::to_string(r.Bottom));
      const TBitmap before = Pattern(48, 40);
      TBitmap b = before;
      TCanvas c(&b);
      c.Brush = {kGreen, style};
      c.Pen = {kRed, 9};
      c.FrameRect(r);
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) {
          const bool frame = Inside(r, x, y) &&
                             (x == r.Left || x == r.Right - 1 || y == r.Top || y == r.Bottom - 1);
          const bool paint = frame && (style == bsSolid || hatch.ColorAt(x, y) == clBlack);
          ASSERT_EQ(b.Pixel(x, y), paint ? ToPixel(kGreen) : before.Pixel(x, y)) << x << "," << y;
        }
      ExpectDirtyCovers(before, b, c.Dirty());
    }
}

TEST(CanvasBrush, WidePenRectangleClearsTheRectangleAndAboutHalfThePenAround) {
  TBitmap b(32, 32, clBlack);
  TCanvas c(&b);
  c.Pen = {clWhite, 5};
  c.Brush = {clWhite, bsSolid};
  c.Rectangle(10, 10, 20, 20);
  auto corner = [](int v) { return v <= 9 || v >= 20; };
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool core = x >= 8 && x <= 21 && y >= 8 && y <= 21;
      const bool beyond = x <= 6 || x >= 23 || y <= 6 || y >= 23;
      if (core && !(corner(x) && corner(y))) {
        EXPECT_EQ(b.ColorAt(x, y), clWhite) << x << "," << y;  // corners are rounded
      }
      if (beyond) {
        EXPECT_EQ(b.ColorAt(x, y), clBlack) << x << "," << y;
      }
    }
  // The outer corners are round: the corner pixels themselves stay black.
  EXPECT_EQ(b.ColorAt(8, 8), clBlack);
  EXPECT_EQ(b.ColorAt(21, 21), clBlack);
}

TEST(CanvasBrush, ThinPenRectangleOutlinesTheOutermostPixels) {
  for (int width : {0, 1}) {
    TBitmap b(20, 20, clBlack);
    TCanvas c(&b);
    c.Pen = {kRed, width};
    c.Brush = {kGreen, bsSolid};
    c.Rectangle(12, 15, 3, 4);  // corners in either order
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool in = x >= 3 && x < 12 && y >= 4 && y < 15;
        const bool edge = in && (x == 3 || x == 11 || y == 4 || y == 14);
        EXPECT_EQ(b.ColorAt(x, y), edge ? kRed : (in ? kGreen : clBlack)) << x << "," << y;
      }
  }
}

TEST(CanvasBrush, ResizeToTheSameSizeOrBeyondTheLimitKeepsThePaper) {
  TBitmap b = Pattern(30, 20);
  const TBitmap snapshot = b;
  TCanvas c(&b);
  c.Resize(30, 20);
  EXPECT_TRUE(b.SharesStoreWith(snapshot));
  EXPECT_THROW(c.Resize(1 << 20, 1 << 20), std::length_error);
  EXPECT_EQ(b.Width(), 30);
  EXPECT_TRUE(b.SharesStoreWith(snapshot));
}

// ---------------------------------------------------------------------------
// Copying bitmaps: Draw and CopyRect

TEST(CanvasCopy, CopiesPixelForPixelAndClips) {
  struct Case {
    const char* name;
    int srcW, srcH;
    TRect dest, src;  // Draw when src is empty: at dest's top-left
  };
  const Case cases[] = {
      {"draw inside", 10, 8, {5, 6, 0, 0}, {}},
      {"draw larger than the paper", 100, 90, {-10, -5, 0, 0}, {}},
      {"draw past the bottom right", 20, 20, {35, 25, 0, 0}, {}},
      {"draw far away", 20, 20, {INT_MAX - 5, INT_MIN + 3, 0, 0}, {}},
      {"draw far left", 20, 20, {INT_MIN, 4, 0, 0}, {}},
      {"draw empty", 0, 0, {3, 3, 0, 0}, {}},
      {"copy rect", 30, 30, {2, 3, 12, 13}, {15, 10, 25, 20}},
      {"copy rect partly outside the source", 30, 30, {0, 0, 20, 20}, {20, -5, 40, 15}},
      {"copy rect partly outside the paper", 30, 30, {30, 20, 50, 40}, {0, 0, 20, 20}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const TBitmap src = Pattern(k.srcW, k.srcH, 99);
    const TBitmap before = Pattern(40, 30);
    TBitmap b = before;
    TCanvas c(&b);
    const bool draw = k.src.IsEmpty();
    if (draw)
      c.Draw(k.dest.Left, k.dest.Top, src);
    else
      c.CopyRect(k.dest, src, k.src);
    const std::int64_t offX = draw ? -std::int64_t(k.dest.Left) : k.src.Left - k.dest.Left;
    const std::int64_t offY = draw ? -std::int64_t(k.dest.Top) : k.src.Top - k.dest.Top;
    const TRect from = draw ? TRect{0, 0, k.srcW, k.srcH} : k.src;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const std::int64_t sx = x + offX, sy = y + offY;
        const bool copied = sx >= std::max(0, from.Left) && sx < std::min(k.srcW, from.Right) &&
                            sy >= std::max(0, from.Top) && sy < std::min(k.srcH, from.Bottom);
        ASSERT_EQ(b.Pixel(x, y), copied ? src.Pixel(int(sx), int(sy)) : before.Pixel(x, y))
            << x << "," << y;
      }
    ExpectDirtyCovers(before, b, c.Dirty());
  }
}

TEST(CanvasCopy, OverlappingCopyWithinOneBitmapReadsTheOldPixels) {
  for (const TPoint shift : {TPoint{3, 2}, TPoint{-3, -2}, TPoint{0, 5}, TPoint{4, 0}}) {
    TBitmap b = Pattern(40, 30);
    const TBitmap old = b;
    TCanvas c(&b);
    const TRect src{5, 5, 30, 22};
    c.CopyRect({src.Left + shift.X, src.Top + shift.Y, src.Right + shift.X, src.Bottom + shift.Y},
               b, src);
    for (int y = src.Top; y < src.Bottom; ++y)
      for (int x = src.Left; x < src.Right; ++x)
        ASSERT_EQ(b.Pixel(x + shift.X, y + shift.Y), old.Pixel(x, y)) << x << "," << y;
  }
}

// ---------------------------------------------------------------------------
// Copy on write

TEST(BitmapCopyOnWrite, CopiesShareUntilEitherSideIsChanged) {
  const TBitmap other = Pattern(20, 20, 5);
  const std::vector<std::pair<const char*, std::function<void(TCanvas&)>>> ops = {
      {"thin LineTo", [](TCanvas& c) { DrawLine(c, 1, 0, 0, 30, 20); }},
      {"wide LineTo", [](TCanvas& c) { DrawLine(c, 9, 5, 5, 30, 20); }},
      {"FrameRect",
       [](TCanvas& c) {
         c.FrameRect({2, 2, 30, 25});
       }},
      {"Rectangle", [](TCanvas& c) { c.Rectangle(4, 4, 20, 20); }},
      {"Draw", [&](TCanvas& c) { c.Draw(3, 3, other); }},
      {"CopyRect",
       [&](TCanvas& c) {
         c.CopyRect({0, 0, 10, 10}, other, {5, 5, 15, 15});
       }},
      {"Fill", [](TCanvas& c) { c.Bitmap().Fill(kRed); }},
      {"FillWithBrush", [](TCanvas& c) { c.FillWithBrush(); }},
      {"Resize", [](TCanvas& c) { c.Resize(50, 20); }},
  };
  for (const auto& [name, op] : ops)
    for (bool changeCopy : {false, true}) {
      SCOPED_TRACE(std::string(name) + (changeCopy ? " on the copy" : " on the original"));
      TBitmap original = Pattern(40, 30);
      const std::vector<std::uint32_t> pixels = PixelsOf(original);
      TBitmap copy = original;
      EXPECT_TRUE(copy.SharesStoreWith(original));
      EXPECT_EQ(copy.Pixels(), original.Pixels());  // no pixel was copied
      EXPECT_EQ(copy.Width(), 40);
      TCanvas c(changeCopy ? &copy : &original);
      c.Brush = {kGreen, bsSolid};
      op(c);
      const TBitmap& changed = changeCopy ? copy : original;
      const TBitmap& kept = changeCopy ? original : copy;
      EXPECT_FALSE(changed.SharesStoreWith(kept));
      EXPECT_EQ(kept.Width(), 40);
      EXPECT_EQ(PixelsOf(kept), pixels);
      EXPECT_NE(PixelsOf(changed), pixels);
    }
}

TEST(BitmapCopyOnWrite, MovedFromBitmapIsEmpty) {
  TBitmap a = Pattern(8, 8);
  TBitmap b = std::move(a);
  EXPECT_EQ(b.Width(), 8);
  EXPECT_TRUE(a.Empty());  // NOLINT(bugprone-use-after-move): defined to be empty
  TCanvas c(&a);
  DrawLine(c, 5, 0, 0, 7, 7);  // drawing on it is harmless
  a = std::move(b);
  EXPECT_EQ(a.Width(), 8);
  EXPECT_TRUE(b.Empty());  // NOLINT(bugprone-use-after-move)
}

// The store made ready goes to one bitmap of about its size only: the
// bitmaps made after it each have pixels of their own, whatever their size,
// and a copy of one still shares until written.
TEST(BitmapReadyStore, GoesToOneBitmapOfAboutItsSize) {
  const TColor red = RGB(200, 0, 0), green = RGB(0, 160, 0), blue = RGB(0, 0, 220);
  TBitmap::MakeStoreReady(1200 * 1000);
  TBitmap small(300, 200, blue);  // far smaller: not this one
  TBitmap a(1000, 1000, clBlack), b(1000, 1000, red), c(1200, 1000, green);
  for (const auto& [bitmap, colour] :
       {std::pair{&small, blue}, {&a, clBlack}, {&b, red}, {&c, green}}) {
    EXPECT_EQ(bitmap->ColorAt(0, 0), colour);
    EXPECT_EQ(bitmap->ColorAt(bitmap->Width() - 1, bitmap->Height() - 1), colour);
  }
  TBitmap copy = a;
  EXPECT_TRUE(copy.SharesStoreWith(a));
  copy.SetPixel(0, 0, clWhite);
  EXPECT_EQ(a.ColorAt(0, 0), clBlack);
  EXPECT_EQ(copy.ColorAt(0, 0), clWhite);
  TBitmap::MakeStoreReady(0);  // let go: later tests start without one
}

// A paper growing into the ready store skips writing the white it comes
// with: what it had and what it kept beyond its edge must still be there,
// and the rest white.
TEST(BitmapReadyStore, APaperGrowingIntoItKeepsItsInkAndComesWhiteElsewhere) {
  auto ink = [](TBitmap& b, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) b.SetPixel(x, y, clBlack);
  };
  TBitmap paper(300, 200, clWhite);
  ink(paper, 250, 150, 300, 200);  // at the far corner
  TCanvas canvas(&paper);
  canvas.Resize(200, 100);  // kept beyond the edge
  ink(paper, 0, 0, 10, 10);
  TBitmap::MakeStoreReady(1000 * 800);
  bool white = false;
  TBitmap::Unfilled(10, 10, &white);  // far smaller: a store of its own
  EXPECT_FALSE(white);
  canvas.Resize(900, 700);
  const TBitmap& grown = canvas.Bitmap();
  for (const auto& [x, y, colour] : {std::tuple{5, 5, clBlack},
                                     {15, 5, clWhite},
                                     {275, 175, clBlack},
                                     {245, 175, clWhite},
                                     {899, 699, clWhite},
                                     {500, 10, clWhite}})
    EXPECT_EQ(grown.ColorAt(x, y), colour) << x << "," << y;
  TBitmap::MakeStoreReady(1000 * 800);
  EXPECT_TRUE((TBitmap::Unfilled(1000, 700, &white), white));
  TBitmap::MakeStoreReady(0);
}

}  // namespace
