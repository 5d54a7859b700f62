// Making a stored window placement usable on the screen it is meant for:
// the whole window inside the screen's available area, a paper of at least
// 200 x 150 pixels, moved first and shrunk only when it does not fit.
#pragma once

#include <algorithm>
#include <cstdint>

// A rectangle as position and size, in screen pixels.
struct WindowRect {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// How far the window's outer edges lie beyond its client area on each side:
// the window manager's frame, and the menu bar, tool bar and status bar
// around the paper.
struct FrameMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
};

inline constexpr int kMinClientWidth = 200;
inline constexpr int kMinClientHeight = 150;

namespace window_fit_detail {

struct Span {
  std::int64_t start, length;
};

// One axis: the length grows to the least allowed and shrinks only to the
// area's; then the span slides into the area. Where even the least length
// does not fit, the span starts at the area's start.
inline Span FitSpan(Span stored, std::int64_t least, Span area) {
  const std::int64_t length = std::max(std::min(stored.length, area.length), least);
  std::int64_t start = std::min(stored.start, area.start + area.length - length);
  start = std::max(start, area.start);
  return {start, length};
}

}  // namespace window_fit_detail

// The outer rectangle to give a window stored as `stored` (outer), with
// `margins` between its outer edges and its client area, on a screen whose
// available area is `area`. A placement that is already usable comes back
// unchanged. Stored values may be anything an int holds.
inline WindowRect FitWindowToArea(const WindowRect& stored, const FrameMargins& margins,
                                  const WindowRect& area) {
  using window_fit_detail::FitSpan;
  const std::int64_t frame_w = std::int64_t{margins.left} + margins.right;
  const std::int64_t frame_h = std::int64_t{margins.top} + margins.bottom;
  const auto x =
      FitSpan({stored.left, stored.width}, kMinClientWidth + frame_w, {area.left, area.width});
  const auto y =
      FitSpan({stored.top, stored.height}, kMinClientHeight + frame_h, {area.top, area.height});
  return {static_cast<int>(x.start), static_cast<int>(y.start), static_cast<int>(x.length),
          static_cast<int>(y.length)};
}
