// The 半紙 on a printed page: true size when it fits, else scaled down with
// its proportions, centred either way.
#include "core/page_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(PageFitTest, TrueSizeWhenTheAreaHoldsItElseScaledDownCentred) {
  struct Case {
    const char* name;
    double areaWidth, areaHeight, dpi;
    TPagePlace expected;
  };
  // 243 x 334 mm at 254 dpi is 2430 x 3340 device pixels.
  const Case cases[] = {
      {"a B4 page holds it: true size, centred", 2500, 3500, 254, {35, 80, 2430, 3340}},
      {"exactly the area", 2430, 3340, 254, {0, 0, 2430, 3340}},
      {"an A4 page is too short: scaled by height", 2000, 2672, 254, {28, 0, 1944, 2672}},
      {"too narrow: scaled by width", 1215, 3340, 254, {0, 835, 1215, 1670}},
  };
  for (const Case& c : cases) {
    const TPagePlace place = PlaceSheetOnPage(243, 334, c.areaWidth, c.areaHeight, c.dpi, c.dpi);
    EXPECT_NEAR(place.Left, c.expected.Left, 1e-9) << c.name;
    EXPECT_NEAR(place.Top, c.expected.Top, 1e-9) << c.name;
    EXPECT_NEAR(place.Width, c.expected.Width, 1e-9) << c.name;
    EXPECT_NEAR(place.Height, c.expected.Height, 1e-9) << c.name;
    EXPECT_NEAR(place.Width / place.Height, 243.0 / 334.0, 1e-9) << c.name;
  }
}

TEST(PageFitTest, NoAreaPlacesNothing) {
  EXPECT_EQ(PlaceSheetOnPage(243, 334, 0, 3000, 300, 300), TPagePlace{});
  EXPECT_EQ(PlaceSheetOnPage(243, 334, 2000, 3000, 0, 300), TPagePlace{});
}

}  // namespace
