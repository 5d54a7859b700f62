#include "core/sheet_view.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kSheetW = 1458, kSheetH = 2004;

// A view of the 半紙 at `percent` (0: fitted) in a viewport of w x h,
// scrolled by (sx, sy).
TSheetView ViewAt(int percent, int w, int h, int sx = 0, int sy = 0) {
  TSheetView view(kSheetW, kSheetH, w, h);
  if (percent) view.ZoomTo(percent, w / 2, h / 2);
  view.ScrollTo(sx, sy);
  return view;
}

struct ViewCase {
  const char* name;
  int percent;  // 0: fitted
  int w, h, sx, sy;
};

// Every zoom step, fitted views of small and large windows, centred and
// scrolled ones.
const ViewCase kViews[] = {
    {"fitted, small window", 0, 561, 312, 0, 0},
    {"fitted, 4K window", 0, 3840, 2108, 0, 0},
    {"fitted, tiny window", 0, 40, 30, 0, 0},
    {"25 %", 25, 561, 312, 0, 50},
    {"33 %", 33, 561, 312, 17, 101},
    {"50 %", 50, 800, 600, 3, 77},
    {"67 %", 67, 800, 600, 201, 333},
    {"100 %", 100, 800, 600, 400, 999},
    {"150 %", 150, 800, 600, 1001, 7},
    {"200 %", 200, 800, 600, 1234, 2345},
    {"300 %", 300, 1920, 1080, 555, 4444},
    {"400 %", 400, 1920, 1080, 4000, 6000},
};

std::string Name(const ViewCase& c) {
  return c.name;
}

// A window pixel shows the sheet pixel a pointer there draws on: at a
// zoom-in every sheet pixel comes back from the first window pixel showing
// it, at a zoom-out every window pixel comes back from the sheet pixel it
// shows.
TEST(SheetViewTest, RoundTripsAreExact) {
  for (const ViewCase& c : kViews) {
    SCOPED_TRACE(Name(c));
    const TSheetView view = ViewAt(c.percent, c.w, c.h, c.sx, c.sy);
    const TSheetView::TScale s = view.Scale();
    if (s.Num >= s.Den) {
      for (int x = -5; x < kSheetW + 5; ++x) ASSERT_EQ(view.SheetX(view.WindowX(x)), x) << x;
      for (int y = -5; y < kSheetH + 5; ++y) ASSERT_EQ(view.SheetY(view.WindowY(y)), y) << y;
    }
    if (s.Num <= s.Den) {
      for (int x = -50; x < c.w + 50; ++x) ASSERT_EQ(view.WindowX(view.SheetX(x)), x) << x;
      for (int y = -50; y < c.h + 50; ++y) ASSERT_EQ(view.WindowY(view.SheetY(y)), y) << y;
    }
    // Either way the mapping never goes back: later window pixels show
    // later (or the same) sheet pixels.
    for (int x = -50; x < c.w + 50; ++x) ASSERT_LE(view.SheetX(x), view.SheetX(x + 1));
  }
}

// The window rectangle of a sheet rectangle is exactly the window pixels
// that show a pixel of it, so a repaint of what a stroke changed covers all
// of it on the screen and nothing more.
TEST(SheetViewTest, WindowRectIsWhatShowsTheSheetRect) {
  const TRect sheetRects[] = {{0, 0, 1, 1},          {10, 20, 13, 21},
                              {700, 900, 760, 1000}, {1450, 1990, 1458, 2004},
                              {-5, -5, 3, 3},        {0, 0, kSheetW, kSheetH}};
  for (const ViewCase& c : kViews) {
    SCOPED_TRACE(Name(c));
    const TSheetView view = ViewAt(c.percent, c.w, c.h, c.sx, c.sy);
    for (const TRect& r : sheetRects) {
      const TRect w = view.WindowRect(r);
      // Brute force over the columns and rows: the ones whose sheet column
      // (row) is within.
      int first = INT32_MAX, last = INT32_MIN, rows = 0;
      // Zoomed in a window pixel shows the sheet pixel under its centre,
      // zoomed out the ones from there to the next window pixel's.
      const bool out = view.ZoomedOut();
      const auto shows = [out](int s, int next, int lo, int hi) {
        return out ? s < hi && next > lo : s >= lo && s < hi;
      };
      for (int x = view.WindowX(r.Left) - 20; x < view.WindowX(r.Right) + 20; ++x) {
        if (shows(view.SheetX(x), view.SheetX(x + 1), r.Left, r.Right))
          first = std::min(first, x), last = std::max(last, x);
      }
      for (int y = view.WindowY(r.Top) - 20; y < view.WindowY(r.Bottom) + 20; ++y)
        rows += shows(view.SheetY(y), view.SheetY(y + 1), r.Top, r.Bottom);
      EXPECT_EQ(w.Height(), w.IsEmpty() ? 0 : rows);
      if (first > last || rows == 0) {
        EXPECT_TRUE(w.IsEmpty()) << r.Left << "," << r.Top;
        continue;
      }
      EXPECT_EQ(w.Left, first);
      EXPECT_EQ(w.Right, last + 1);
      // And back: the sheet pixels those window pixels show lie within it
      // (zoomed in) or hold it (zoomed out).
      const TRect back = view.SheetRect(w);
      const TRect& inner = out ? r : back;
      const TRect& outer = out ? back : r;
      EXPECT_GE(inner.Left, outer.Left);
      EXPECT_LE(inner.Right, outer.Right);
      EXPECT_GE(inner.Top, outer.Top);
      EXPECT_LE(inner.Bottom, outer.Bottom);
    }
  }
}

TEST(SheetViewTest, FitShowsTheWholeSheetCentredWithItsMargin) {
  for (const ViewCase& c : kViews) {
    if (c.percent) continue;
    SCOPED_TRACE(Name(c));
    const TSheetView view = ViewAt(0, c.w, c.h);
    const TRect on = view.SheetOnWindow();
    EXPECT_TRUE(view.Fitted());
    EXPECT_EQ(view.ScrollMaxX(), 0);
    EXPECT_EQ(view.ScrollMaxY(), 0);
    // Within the margin, touching it on the axis that limits the fit (the
    // sheet is taller than wide: its height here).
    EXPECT_GE(on.Left, TSheetView::kMargin - 1);
    EXPECT_GE(on.Top, TSheetView::kMargin - 1);
    EXPECT_LE(on.Right, c.w - TSheetView::kMargin + 1);
    EXPECT_LE(on.Bottom, c.h - TSheetView::kMargin + 1);
    EXPECT_NEAR(on.Height(), c.h - 2 * TSheetView::kMargin, 1);
    // Centred: the surround on the left and the right differ by a pixel at
    // most.
    EXPECT_LE(std::abs(on.Left - (c.w - on.Right)), 1);
    // The sheet's proportions kept (to a pixel of a tiny one).
    if (on.Height() > 100) {
      EXPECT_NEAR(double(on.Width()) / on.Height(), double(kSheetW) / kSheetH, 0.02);
    }
  }
  // A huge window fits at 400 % at most.
  EXPECT_EQ(ViewAt(0, 20000, 20000).Percent(), 400);
}

TEST(SheetViewTest, ZoomIsClampedAndSteps) {
  struct Case {
    const char* name;
    int from;  // 0: fitted in 561 x 312 (about 14 %)
    int step;  // +1 in, -1 out, 0: ZoomTo(to)
    int to, expected;
  };
  const Case cases[] = {
      {"in from 100", 100, +1, 0, 150},
      {"out from 100", 100, -1, 0, 67},
      {"in at 400 stays", 400, +1, 0, 400},
      {"out at 25 stays", 25, -1, 0, 25},
      {"in from a small fit", 0, +1, 0, 25},
      {"out from a small fit stays", 0, -1, 0, 14},
      {"in from between steps", 120, +1, 0, 150},
      {"out from between steps", 120, -1, 0, 100},
      {"to 1000 is 400", 100, 0, 1000, 400},
      {"to 5 is 25", 100, 0, 5, 25},
      {"to 0 is 25", 100, 0, 0, 25},
      {"to -7 is 25", 100, 0, -7, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSheetView view = ViewAt(c.from, 561, 312);
    if (c.step > 0) view.ZoomIn(100, 100);
    if (c.step < 0) view.ZoomOut(100, 100);
    if (c.step == 0) view.ZoomTo(c.to, 100, 100);
    EXPECT_EQ(view.Percent(), c.expected);
    EXPECT_EQ(view.Fitted(), c.from == 0 && c.expected == 14);
  }
}

// Zooming about a window pixel keeps the sheet pixel under it there, as far
// as the scroll allows: well inside the sheet it always does.
TEST(SheetViewTest, ZoomKeepsThePointUnderThePointer) {
  const int percents[] = {25, 33, 50, 67, 100, 150, 200, 300, 400};
  for (int from : percents) {
    for (int to : percents) {
      SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
      TSheetView view = ViewAt(from, 900, 700);
      const int x = 400, y = 300;  // a window pixel over the sheet's middle
      view.ScrollTo(view.ScrollMaxX() / 2, view.ScrollMaxY() / 2);
      const int sx = view.SheetX(x), sy = view.SheetY(y);
      view.ZoomTo(to, x, y);
      // Within a sheet pixel of the same point (a zoom-out's pixel spans
      // several sheet pixels).
      const int slack = std::max({1, (100 + to - 1) / to, (100 + from - 1) / from});
      // (Unless the scroll had to stop at an end.)
      if (view.ScrollX() > 0 && view.ScrollX() < view.ScrollMaxX()) {
        EXPECT_NEAR(view.SheetX(x), sx, slack);
      }
      if (view.ScrollY() > 0 && view.ScrollY() < view.ScrollMaxY()) {
        EXPECT_NEAR(view.SheetY(y), sy, slack);
      }
    }
  }
}

TEST(SheetViewTest, ScrollIsClamped) {
  TSheetView view = ViewAt(200, 800, 600);
  const int maxX = view.ScrollMaxX(), maxY = view.ScrollMaxY();
  // The zoomed sheet and its margins, less the viewport.
  EXPECT_EQ(maxX, 2 * kSheetW + 2 * TSheetView::kMargin - 800);
  EXPECT_EQ(maxY, 2 * kSheetH + 2 * TSheetView::kMargin - 600);
  view.ScrollTo(-100, -100);
  EXPECT_EQ(view.ScrollX(), 0);
  EXPECT_EQ(view.WindowX(0), TSheetView::kMargin);  // the margin at the top-left
  view.ScrollTo(INT32_MAX, INT32_MAX);
  EXPECT_EQ(view.ScrollX(), maxX);
  EXPECT_EQ(view.ScrollY(), maxY);
  EXPECT_EQ(view.WindowX(kSheetW), 800 - TSheetView::kMargin);  // and at the bottom-right
  EXPECT_EQ(view.WindowY(kSheetH), 600 - TSheetView::kMargin);
}

TEST(SheetViewTest, ResizingKeepsTheScaleAndTheCentre) {
  // A zoomed view keeps its scale and the sheet point at the centre.
  TSheetView view = ViewAt(200, 800, 600);
  view.ScrollTo(1000, 1500);
  const int cx = view.SheetX(400), cy = view.SheetY(300);
  view.SetViewport(1920, 1080);
  EXPECT_EQ(view.Percent(), 200);
  EXPECT_NEAR(view.SheetX(960), cx, 1);
  EXPECT_NEAR(view.SheetY(540), cy, 1);
  view.SetViewport(800, 600);
  EXPECT_NEAR(view.SheetX(400), cx, 1);
  // A fitted one fits the new viewport.
  TSheetView fitted = ViewAt(0, 561, 312);
  fitted.SetViewport(1920, 1080);
  EXPECT_TRUE(fitted.Fitted());
  EXPECT_EQ(fitted.SheetOnWindow().Height(), 1080 - 2 * TSheetView::kMargin);
  // An empty viewport breaks nothing.
  fitted.SetViewport(0, 0);
  EXPECT_GT(fitted.Scale().Num, 0);
  EXPECT_LE(fitted.SheetOnWindow().Width(), 1);
}

// Window rows of a 3 x 2 sheet at 200 %, scrolled to its top-left margin:
// each sheet pixel twice, the surround around it.
TEST(SheetViewTest, ViewRowsComposeTheShownPixels) {
  TBitmap sheet(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) sheet.MutableRow(y)[x] = std::uint32_t(10 * y + x + 1);
  TSheetView view(3, 2, 5 + 2 * TSheetView::kMargin, 4);
  view.ZoomTo(200, 0, 0);
  const std::uint32_t s = 99;
  // From the second window column of pixel 0 on.
  const TViewRows rows(view, view.WindowX(0) + 1, 7);
  std::uint32_t out[7];
  const auto row = [&](int y) {
    rows.Compose(view, sheet, y, s, out);
    return std::vector<std::uint32_t>(out, out + 7);
  };
  const int top = view.WindowY(0);
  EXPECT_EQ(row(top), (std::vector<std::uint32_t>{1, 2, 2, 3, 3, s, s}));
  EXPECT_EQ(row(top + 1), (std::vector<std::uint32_t>{1, 2, 2, 3, 3, s, s}));
  EXPECT_EQ(row(top + 2), (std::vector<std::uint32_t>{11, 12, 12, 13, 13, s, s}));
  EXPECT_EQ(row(top + 4), (std::vector<std::uint32_t>(7, s)));
  EXPECT_EQ(row(top - 1), (std::vector<std::uint32_t>(7, s)));
  // From a part of a row: columns outside it show the surround.
  const std::uint32_t part[] = {2, 3};
  const std::uint32_t* partRows[] = {part};
  rows.ComposeFrom(partRows, 1, 1, 2, s, out);
  EXPECT_EQ(std::vector<std::uint32_t>(out, out + 7),
            (std::vector<std::uint32_t>{s, 2, 2, 3, 3, s, s}));
}

// Zoomed out, a window pixel is the mean of the sheet pixels from its own
// to the next one's: a one-pixel hairline of ink still shows, faintly.
TEST(SheetViewTest, ZoomedOutPixelsAreTheMeanOfTheirSheetPixels) {
  TBitmap sheet(8, 8);  // white, a black hairline down column 5
  for (int y = 0; y < 8; ++y) sheet.SetPixel(5, y, clBlack);
  TSheetView view(8, 8, 2 + 2 * TSheetView::kMargin, 2 + 2 * TSheetView::kMargin);
  view.ZoomTo(25, 0, 0);
  ASSERT_EQ(view.SheetOnWindow().Width(), 2);
  const int left = view.WindowX(0), top = view.WindowY(0);
  const TViewRows rows(view, left, 2);
  std::uint32_t out[2];
  rows.Compose(view, sheet, top, 0, out);
  // Window column 1 shows sheet columns 4 to 7: a quarter black.
  EXPECT_EQ(out[0], ToPixel(clWhite));
  EXPECT_EQ(out[1], ToPixel(RGB(191, 191, 191)));
  // What a change of the hairline repaints: that window column.
  const TRect changed = view.WindowRect({5, 2, 6, 3});
  EXPECT_EQ(changed, (TRect{left + 1, top, left + 2, top + 1}));
}

}  // namespace
