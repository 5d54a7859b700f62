// The two papers the sheet can be: the window-sized paper, whose sheet is
// the window's client area, and the 半紙, a sheet of its own size (243 x 334
// mm at 6 pixels a millimetre) whatever the window does. Pure C++.
#pragma once

#include <string_view>

enum class TPaperMode { Window, Hanshi };

inline constexpr int kHanshiPixelsPerMm = 6;
inline constexpr int kHanshiWidthMm = 243;
inline constexpr int kHanshiHeightMm = 334;
inline constexpr int kHanshiWidth = kHanshiWidthMm * kHanshiPixelsPerMm;    // 1458
inline constexpr int kHanshiHeight = kHanshiHeightMm * kHanshiPixelsPerMm;  // 2004
// What a PNG file's physical size says: pixels a metre.
inline constexpr int kHanshiPixelsPerMetre = kHanshiPixelsPerMm * 1000;

// The name the settings file and the scripts use: "window" or "hanshi".
constexpr std::string_view PaperModeName(TPaperMode mode) {
  return mode == TPaperMode::Hanshi ? "hanshi" : "window";
}
// "hanshi" is the 半紙; anything else, missing or hostile, the window paper.
constexpr TPaperMode PaperModeFromName(std::string_view name) {
  return name == "hanshi" ? TPaperMode::Hanshi : TPaperMode::Window;
}
