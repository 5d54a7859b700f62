#include "core/window_fit.h"

#include <gtest/gtest.h>

#include <climits>

// Found by the test framework for the type's namespace.
void PrintTo(const WindowRect& r, std::ostream* out) {
  *out << r.left << "," << r.top << " " << r.width << "x" << r.height;
}

namespace {

// A window manager's frame of 1 pixel with a 20-pixel title, a 40-pixel menu
// bar above the client area and a 20-pixel frame bottom: a caption row of 60.
constexpr FrameMargins kMargins{1, 20 + 40, 1, 1 + 20};
constexpr int kMinW = kMinClientWidth + 2, kMinH = kMinClientHeight + 81;

struct Case {
  const char* name;
  WindowRect stored, expected;
};

template <std::size_t N>
void ExpectPlaced(const Case (&cases)[N], const std::vector<WindowRect>& areas,
                  std::size_t primary) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaceWindow(c.stored, kMargins, areas, primary), c.expected);
  }
}

// One 1280 x 1024 screen with a 30-pixel panel at the top.
TEST(WindowFitTest, OneScreen) {
  const Case cases[] = {
      // The caption row is on the screen: kept exactly, even partly off it.
      {"ordinary placement", {30, 30, 588, 464}, {30, 30, 588, 464}},
      {"20 pixels beyond the left edge", {-20, 50, 588, 464}, {-20, 50, 588, 464}},
      {"partly off the right edge", {1000, 50, 588, 464}, {1000, 50, 588, 464}},
      {"past the bottom, caption on", {30, 900, 588, 464}, {30, 900, 588, 464}},
      {"filling the area exactly", {0, 30, 1280, 994}, {0, 30, 1280, 994}},
      {"the least window", {100, 100, kMinW, kMinH}, {100, 100, kMinW, kMinH}},
      // Too little of the caption row to reach: moved wholly onto the screen.
      {"80 pixels of caption", {1200, 50, 588, 464}, {692, 50, 588, 464}},
      {"caption row past the bottom", {30, 980, 588, 464}, {30, 560, 588, 464}},
      {"caption under the panel", {30, 0, 588, 464}, {30, 30, 588, 464}},
      {"far off", {50000, 50000, 588, 464}, {692, 560, 588, 464}},
      {"far negative", {-100000, -100000, 588, 464}, {0, 30, 588, 464}},
      {"largest int position, fitting size", {INT_MAX, 40, 600, 300}, {680, 40, 600, 300}},
      // Sizes: at most the area, at least the least window; an axis whose
      // length changed slides into the area.
      {"too wide and tall", {30, 30, 30000, 9000}, {0, 30, 1280, 994}},
      {"too wide only: height and top kept", {500, 40, 2000, 300}, {0, 40, 1280, 300}},
      {"zero size grows in place", {30, 30, 0, 0}, {30, 30, kMinW, kMinH}},
      {"negative size grows in place", {30, 30, -500, -9}, {30, 30, kMinW, kMinH}},
      {"too small at the right edge", {1000, 50, 100, 100}, {766, 50, kMinW, kMinH}},
      {"largest int everywhere", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {0, 30, 1280, 994}},
      {"-1 everywhere ($FFFFFFFF)", {-1, -1, -1, -1}, {0, 30, kMinW, kMinH}},
      {"smallest int everywhere", {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {0, 30, kMinW, kMinH}},
  };
  ExpectPlaced(cases, {{0, 30, 1280, 994}}, 0);
}

// A 1920 x 1080 screen to the left of the 1280 x 1024 primary screen.
TEST(WindowFitTest, TwoScreens) {
  const Case cases[] = {
      {"straddling both", {-300, 100, 588, 464}, {-300, 100, 588, 464}},
      {"on the left screen", {-1900, 10, 588, 464}, {-1900, 10, 588, 464}},
      {"past the left screen's bottom, caption on", {-900, 1000, 588, 464}, {-900, 1000, 588, 464}},
      {"caption above both, mostly on the left", {-1000, -50, 588, 464}, {-1000, 0, 588, 464}},
      {"caption below the right one, mostly on the left",
       {-200, 1030, 588, 464},
       {-588, 616, 588, 464}},
      {"off every screen: the primary", {5000, 5000, 588, 464}, {692, 560, 588, 464}},
      {"too wide for the left one", {-1900, 10, 3000, 464}, {-1920, 10, 1920, 464}},
  };
  ExpectPlaced(cases, {{-1920, 0, 1920, 1080}, {0, 0, 1280, 1024}}, 1);
}

TEST(WindowFitTest, NoScreenOrAScreenSmallerThanTheLeastWindow) {
  const WindowRect stored{50, 50, 588, 464};
  EXPECT_EQ(PlaceWindow(stored, kMargins, {}, 0), stored);
  // The window keeps its least size and starts at the area's top-left.
  EXPECT_EQ(PlaceWindow(stored, kMargins, {{0, 0, 150, 100}}, 0), (WindowRect{0, 0, kMinW, kMinH}));
}

}  // namespace
