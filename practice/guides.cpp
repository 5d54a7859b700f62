/*
 * Turns a guide choice into lines across a paper rectangle, and a line into the pixels of its
 * dashes. GuideLines picks the lines; AddDashPixels narrows a line to the steps near the clip,
 * then computes and tests each dash point. One name table serves both directions of the text
 * lookup. No state is kept between calls.
 */
#include "practice/guides.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

struct TGuideNameEntry {
  TGuide guide;
  std::string_view name;
};
constexpr std::array<TGuideNameEntry, 4> kNames = {{{TGuide::None, "none"},
                                                    {TGuide::Cross, "cross"},
                                                    {TGuide::Nine, "nine"},
                                                    {TGuide::Star, "star"}}};

// The point at step t of a line whose longer axis has `steps` steps.
QPoint PointAt(const QLine& line, int steps, int t) {
  // A line of a single point has no length to divide by.
  if (steps == 0) return line.p1();
  const double f = double(t) / steps;
  return {line.x1() + int(std::lround(line.dx() * f)), line.y1() + int(std::lround(line.dy() * f))};
}

// The steps t in [0, steps] whose point lies within `lo..hi` on one axis
// (start + delta * t / steps), widened by a step for rounding.
bool StepsWithin(int start, int delta, int steps, int lo, int hi, int& first, int& last) {
  // A constant coordinate is inside for all steps or for none, so the range is left alone.
  if (delta == 0) return start >= lo && start <= hi;
  double a = double(lo - start) * steps / delta, b = double(hi - start) * steps / delta;
  // A negative delta reverses the bounds: start 99, delta -99, steps 99 and 40..49 give a = 59, b
  // = 50, hence steps 49..60.
  if (a > b) std::swap(a, b);
  first = std::max(first, int(std::floor(a)) - 1);
  last = std::min(last, int(std::ceil(b)) + 1);
  return first <= last;
}

}  // namespace

std::string_view GuideName(TGuide guide) {
  for (const auto& entry : kNames)
    if (entry.guide == guide) return entry.name;
  return "none";
}

std::optional<TGuide> GuideFromName(std::string_view name) {
  for (const auto& entry : kNames)
    if (entry.name == name) return entry.guide;
  return std::nullopt;
}

TGuide NextGuide(TGuide guide) {
  switch (guide) {
    case TGuide::None:
      return TGuide::Cross;
    case TGuide::Cross:
      return TGuide::Nine;
    case TGuide::Nine:
      return TGuide::Star;
    case TGuide::Star:
      return TGuide::None;
  }
  return TGuide::None;
}

std::vector<QLine> GuideLines(TGuide guide, const QRect& paper) {
  if (paper.isEmpty()) return {};
  const int l = paper.left(), t = paper.top(), r = paper.right(), b = paper.bottom();
  const int w = paper.width(), h = paper.height();
  auto vertical = [&](int x) { return QLine(x, t, x, b); };
  auto horizontal = [&](int y) { return QLine(l, y, r, y); };
  switch (guide) {
    case TGuide::None:
      return {};
    case TGuide::Cross:
      return {vertical(l + w / 2), horizontal(t + h / 2)};
    case TGuide::Nine:
      return {vertical(l + w / 3), vertical(l + 2 * w / 3), horizontal(t + h / 3),
              horizontal(t + 2 * h / 3)};
    case TGuide::Star:
      return {vertical(l + w / 2), horizontal(t + h / 2), QLine(l, t, r, b), QLine(r, t, l, b)};
  }
  return {};
}

void AddDashPixels(const QLine& line, const QRect& clip, std::vector<QPoint>& pixels) {
  const int steps = std::max(std::abs(line.dx()), std::abs(line.dy()));
  int first = 0, last = steps;
  // The second call narrows the range the first one left; contains() below drops the extra steps
  // at its ends.
  if (!StepsWithin(line.x1(), line.dx(), steps, clip.left(), clip.right(), first, last) ||
      !StepsWithin(line.y1(), line.dy(), steps, clip.top(), clip.bottom(), first, last))
    return;
  constexpr int period = kGuideDash + kGuideGap;
  for (int t = first; t <= last; ++t) {
    // Counted from the line's start, not from first, so the clip cannot shift the dashes: steps 0
    // to 5 are drawn, 6 to 9 skipped.
    if (t % period >= kGuideDash) continue;
    const QPoint p = PointAt(line, steps, t);
    if (clip.contains(p)) pixels.push_back(p);
  }
}
