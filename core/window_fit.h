// Where the main window opens, from the outer rectangle that the settings
// file stores. A placement the user can work with stays exactly as stored,
// even partly off the screen: its caption row lies on a screen, so the window
// can be dragged from there, as Qt's own restoreGeometry judges it. Any other
// placement is moved onto the screen it overlaps most (else the primary
// screen), wholly inside its available area. On either way the size is kept
// between the least window that shows the whole tool bar with some paper and
// the available area; an axis whose length had to change slides into the
// area, so that a window as large as the screen lies on it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// A rectangle as position and size, in screen pixels.
struct WindowRect {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// How far the window's outer edges lie beyond its client area on each side:
// the window manager's frame, and the menu bar above the client area. The
// top margin is the caption row.
struct FrameMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The least client area: the whole tool bar (its last control, the
// "ハネ・ハライ" box, ends at x 505), and 120 rows of paper between the tool
// bar (33 pixels) and the status bar (21).
inline constexpr int kMinClientWidth = 512;
inline constexpr int kMinClientHeight = 33 + 120 + 21;

// How much of the caption row's width must lie on a screen to be reached.
inline constexpr int kReachableCaption = 100;

namespace window_fit_detail {

struct Span {
  std::int64_t start, length;
  std::int64_t end() const { return start + length; }
};

inline std::int64_t Overlap(Span a, Span b) {
  return std::max<std::int64_t>(0, std::min(a.end(), b.end()) - std::max(a.start, b.start));
}

// A length of at most the area's and at least `least`; the least wins.
inline std::int64_t FitLength(std::int64_t stored, std::int64_t least, std::int64_t area) {
  return std::max(std::min(stored, area), least);
}

// The start that brings a span of `length` into the area with the least
// movement; a span longer than the area starts at the area's start.
inline std::int64_t SlideInto(std::int64_t start, std::int64_t length, Span area) {
  return std::max(std::min(start, area.end() - length), area.start);
}

}  // namespace window_fit_detail

// The outer rectangle to give a window stored as `stored` (outer), with
// `margins` between its outer edges and its client area, on screens whose
// available areas are `areas`, of which `areas[primary]` is the primary
// screen's. Stored values may be anything an int holds. With no screen the
// stored rectangle comes back as it is.
inline WindowRect PlaceWindow(const WindowRect& stored, const FrameMargins& margins,
                              const std::vector<WindowRect>& areas, std::size_t primary) {
  using namespace window_fit_detail;
  if (areas.empty()) return stored;
  const std::int64_t least_w = std::int64_t{kMinClientWidth} + margins.left + margins.right;
  const std::int64_t least_h = std::int64_t{kMinClientHeight} + margins.top + margins.bottom;
  const std::int64_t caption_h = std::max(margins.top, 1);
  auto across = [](const WindowRect& a) { return Span{a.left, a.width}; };
  auto down = [](const WindowRect& a) { return Span{a.top, a.height}; };

  // The screen whose area holds most of a reachable caption row, if any.
  std::int64_t best = 0;
  const WindowRect* area = nullptr;
  for (const WindowRect& a : areas) {
    const std::int64_t width = FitLength(stored.width, least_w, a.width);
    const Span caption_row{stored.top, caption_h};
    const bool row_on = caption_row.start >= a.top && caption_row.end() <= down(a).end();
    const std::int64_t on = Overlap({stored.left, width}, across(a));
    if (row_on && on >= std::min<std::int64_t>(kReachableCaption, width) && on > best)
      best = on, area = &a;
  }
  const bool kept = area != nullptr;
  if (!kept) {  // the screen it overlaps most, else the primary one
    area = &areas[std::min(primary, areas.size() - 1)];
    const Span x{stored.left, std::max<std::int64_t>(stored.width, 1)};
    const Span y{stored.top, std::max<std::int64_t>(stored.height, 1)};
    for (const WindowRect& a : areas) {
      const std::int64_t overlap = Overlap(x, across(a)) * Overlap(y, down(a));
      if (overlap > best) best = overlap, area = &a;
    }
  }

  const std::int64_t width = FitLength(stored.width, least_w, area->width);
  const std::int64_t height = FitLength(stored.height, least_h, area->height);
  std::int64_t left = stored.left, top = stored.top;
  if (!kept || width != stored.width) left = SlideInto(left, width, across(*area));
  if (!kept || height != stored.height) top = SlideInto(top, height, down(*area));
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
          static_cast<int>(height)};
}
