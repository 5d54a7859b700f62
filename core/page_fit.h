// Where a sheet of a known size on paper goes on a printed page: at its true
// size when the printable area holds it, else scaled down to fit the area,
// its proportions kept; centred either way. Pure C++.
#pragma once

#include <algorithm>

struct TPagePlace {
  double Left = 0, Top = 0, Width = 0, Height = 0;  // in the page's device pixels
  bool operator==(const TPagePlace&) const = default;
};

// The sheet is widthMm x heightMm; the printable area areaWidth x
// areaHeight device pixels at dpiX x dpiY dots an inch.
inline TPagePlace PlaceSheetOnPage(double widthMm, double heightMm, double areaWidth,
                                   double areaHeight, double dpiX, double dpiY) {
  constexpr double kMmPerInch = 25.4;
  double width = widthMm / kMmPerInch * dpiX, height = heightMm / kMmPerInch * dpiY;
  if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return {};
  const double scale = std::min({1.0, areaWidth / width, areaHeight / height});
  width *= scale, height *= scale;
  return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}
