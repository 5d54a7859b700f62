#include "app/window_fit.h"

#include <gtest/gtest.h>

#include <climits>

// Found by the test framework for the type's namespace.
void PrintTo(const WindowRect& r, std::ostream* out) {
  *out << r.left << "," << r.top << " " << r.width << "x" << r.height;
}

namespace {

// A 1280 x 1024 screen with a 30-pixel panel at the top; a window manager's
// frame of 1 pixel with a 20-pixel title, and 40 pixels of bars above the
// paper and 20 below.
constexpr WindowRect kArea{0, 30, 1280, 994};
constexpr FrameMargins kMargins{1, 20 + 40, 1, 1 + 20};
constexpr int kMinW = 200 + 2, kMinH = 150 + 81;

TEST(WindowFitTest, StoredPlacementsMadeUsable) {
  struct Case {
    const char* name;
    WindowRect stored, expected;
  };
  const Case cases[] = {
      {"ordinary placement stays", {30, 30, 588, 464}, {30, 30, 588, 464}},
      {"filling the area exactly stays", {0, 30, 1280, 994}, {0, 30, 1280, 994}},
      {"least paper exactly stays", {100, 100, kMinW, kMinH}, {100, 100, kMinW, kMinH}},
      {"left of the area moves right", {-20, 50, 588, 464}, {0, 50, 588, 464}},
      {"under the panel moves down", {30, 0, 588, 464}, {30, 30, 588, 464}},
      {"past the right edge moves left", {1000, 50, 588, 464}, {692, 50, 588, 464}},
      {"past the bottom moves up", {30, 900, 588, 464}, {30, 560, 588, 464}},
      {"far off moves in", {50000, 50000, 588, 464}, {692, 560, 588, 464}},
      {"far negative moves in", {-100000, -100000, 588, 464}, {0, 30, 588, 464}},
      {"largest int everywhere", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {0, 30, 1280, 994}},
      {"-1 everywhere ($FFFFFFFF)", {-1, -1, -1, -1}, {0, 30, kMinW, kMinH}},
      {"smallest int everywhere", {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {0, 30, kMinW, kMinH}},
      {"too wide and tall shrinks to the area", {30, 30, 30000, 9000}, {0, 30, 1280, 994}},
      {"16384 square shrinks", {10, 40, 16384, 16384}, {0, 30, 1280, 994}},
      {"zero size grows to the least", {30, 30, 0, 0}, {30, 30, kMinW, kMinH}},
      {"negative size grows to the least", {30, 30, -500, -9}, {30, 30, kMinW, kMinH}},
      {"too wide only: height and top kept", {500, 40, 2000, 300}, {0, 40, 1280, 300}},
      {"largest int position with fitting size", {INT_MAX, 40, 300, 300}, {980, 40, 300, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitWindowToArea(c.stored, kMargins, kArea), c.expected);
  }
}

// An area that is not at the origin (a second screen to the left), and a
// window with no frame at all.
TEST(WindowFitTest, AreaOfASecondScreen) {
  const WindowRect area{-1920, 0, 1920, 1080};
  EXPECT_EQ(FitWindowToArea({-1900, 10, 588, 464}, {}, area), (WindowRect{-1900, 10, 588, 464}));
  EXPECT_EQ(FitWindowToArea({-100, 10, 588, 464}, {}, area), (WindowRect{-588, 10, 588, 464}));
  EXPECT_EQ(FitWindowToArea({-5000, 10, 5, 5}, {}, area), (WindowRect{-1920, 10, 200, 150}));
}

// A screen smaller than the least window: the paper keeps its least size and
// the window starts at the area's top-left corner.
TEST(WindowFitTest, AreaSmallerThanTheLeastWindow) {
  EXPECT_EQ(FitWindowToArea({50, 50, 588, 464}, kMargins, {0, 0, 150, 100}),
            (WindowRect{0, 0, kMinW, kMinH}));
}

}  // namespace
