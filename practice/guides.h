// Guide lines over the paper, as a printed 下敷き shows them under a sheet:
// 十字 (centre cross), 九宮 (3 x 3 grid) and 米字 (cross and both diagonals).
// They are painted on the screen only and never become part of the sheet.
#pragma once

#include <QColor>
#include <QLine>
#include <QRect>
#include <optional>
#include <string_view>
#include <vector>

enum class TGuide { None, Cross, Nine, Star };

// The names the settings file and the replay scripts use: none, cross, nine,
// star.
std::string_view GuideName(TGuide guide);
std::optional<TGuide> GuideFromName(std::string_view name);
// The next guide in the order of the menu, after 米字 back to none.
TGuide NextGuide(TGuide guide);

// The guide's lines across `paper`, end points inside it.
std::vector<QLine> GuideLines(TGuide guide, const QRect& paper);

// Pale vermilion: no ink the brush lays is dashed, and this colour stays
// faint on white.
inline constexpr QRgb kGuideColor = qRgb(238, 168, 156);
// A dash and the gap after it, in pixels along the line's longer axis.
inline constexpr int kGuideDash = 6;
inline constexpr int kGuideGap = 4;

// Appends the pixels of the dashes of `line` that lie within `clip`. The
// line's pixels and its dashes are counted from its start along its longer
// axis, so a repaint of any part gives the same pixels.
void AddDashPixels(const QLine& line, const QRect& clip, std::vector<QPoint>& pixels);
