/*
 * Measures strokes on a grid of ink amounts, 0 for white and 1 for black, placing edges between
 * pixels where the ink crosses one half. InkOf makes the grid from a bitmap. Slopes and raggedness
 * start from the band that BandAt finds in a column, widths add up ink, and TurnLength walks the
 * closed lines that Outlines traces. The stroke measures assume a horizontal stroke, so for a
 * vertical one the caller passes the Transposed image and an area with its axes swapped. Areas are
 * half-open, and no state is kept between calls.
 */
#include "tests/support/stroke_measure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace {

constexpr double kHalf = 0.5;
constexpr double kPi = 3.14159265358979323846;

// Where the ink between two neighbouring samples a and b crosses one half,
// as a share of the way from a to b.
double CrossingShare(double a, double b) {
  // The two samples must lie on opposite sides of one half, or the division may be by zero. From
  // 0.2 to 0.8 the share is 0.3 / 0.6 = 0.5.
  return (kHalf - a) / (b - a);
}

// Takes its own copy because nth_element reorders it. An even count gives the upper of the two
// middle values: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + mid, values.end());
  return values[mid];
}

// The first place in [from, to) where the samples value(i) rise through one
// half, from the start, or the last where they fall through it, from the end.
template <class Value>
std::optional<double> FirstCrossing(int from, int to, Value value) {
  for (int i = from; i < to; ++i) {
    const double b = value(i);
    if (b < kHalf) continue;
    const double a = value(i - 1);
    // Ink already present at the start of the range counts as an edge there, with no
    // interpolation. Otherwise samples of 0.2 at 4 and 0.8 at 5 give 4.5.
    return i == from || a >= kHalf ? double(i) : i - 1 + CrossingShare(a, b);
  }
  return std::nullopt;
}

template <class Value>
std::optional<double> LastCrossing(int from, int to, Value value) {
  for (int i = to - 1; i >= from; --i) {
    const double a = value(i);
    if (a < kHalf) continue;
    const double b = value(i + 1);
    // The mirror case: 0.8 at 7 and 0.2 at 8 give 7 + 0.5 = 7.5, and ink in the last place of the
    // range gives that place itself.
    return i == to - 1 || b >= kHalf ? double(i) : i + CrossingShare(a, b);
  }
  return std::nullopt;
}

std::optional<double> LeftCrossing(const TInkImage& image, int y, int x0, int x1) {
  return FirstCrossing(x0, x1, [&](int x) { return image.At(x, y); });
}

std::optional<double> RightCrossing(const TInkImage& image, int y, int x0, int x1) {
  return LastCrossing(x0, x1, [&](int x) { return image.At(x, y); });
}

// Least-squares slope of x over y.
std::optional<double> FitSlope(const std::vector<TPoint2>& points) {
  // Two points would fit any line exactly, so at least three are asked for. An upright edge gives
  // 0, and one that moves a pixel right per row gives 1.
  if (points.size() < 3) return std::nullopt;
  double sy = 0, sx = 0;
  for (const TPoint2& p : points) sx += p.X, sy += p.Y;
  const double n = double(points.size()), my = sy / n, mx = sx / n;
  double num = 0, den = 0;
  for (const TPoint2& p : points) {
    num += (p.Y - my) * (p.X - mx);
    den += (p.Y - my) * (p.Y - my);
  }
  if (den <= 0) return std::nullopt;
  return num / den;
}

// Takes the stroke's thickness at bodyColumn, then finds the outline's x in each row of that band
// and fits a line through them. bodyColumn has to cross the stroke's body, since its band decides
// which rows are used.
std::optional<double> OutlineSlope(const TInkImage& image, const TArea& area, int bodyColumn,
                                   bool head) {
  const std::optional<TBand> band = BandAt(image, area, bodyColumn);
  if (!band) return std::nullopt;
  // Leaves out the rows near the stroke's upper and lower edges, where the outline bends into the
  // body. A band from 10 to 30 with a width of 20 has a margin of 3 and uses rows 13 to 27.
  const double margin = 0.15 * band->Width();
  std::vector<TPoint2> outline;
  for (int y = int(std::ceil(band->Top + margin)); y <= int(std::floor(band->Bottom - margin));
       ++y) {
    // The end of the range is exclusive, so the + 1 keeps the body column itself in the search.
    const std::optional<double> x = head ? LeftCrossing(image, y, area.X0, bodyColumn + 1)
                                         : RightCrossing(image, y, bodyColumn, area.X1);
    if (x) outline.push_back({*x, double(y)});
  }
  return FitSlope(outline);
}

// Residuals of a sequence against its quadratic fit over 2m+1 samples
// (Savitzky-Golay smoothing), for the samples with m neighbours each side.
void AddResiduals(const std::vector<double>& edge, std::vector<double>& residuals) {
  constexpr int m = kRaggedHalfWindow;
  // The weights below sum to 1. For m = 2 they would be -3, 12, 17, 12 and -3, each over 35. A
  // sequence shorter than 2m+1 adds no residuals.
  const double norm = double((2 * m - 1) * (2 * m + 1) * (2 * m + 3));
  for (int i = m; i + m < int(edge.size()); ++i) {
    double smooth = 0;
    for (int j = -m; j <= m; ++j)
      smooth += (3.0 * (3 * m * m + 3 * m - 1) - 15.0 * j * j) / norm * edge[i + j];
    residuals.push_back(edge[i] - smooth);
  }
}

}  // namespace

double TInkImage::Sample(double x, double y) const {
  // Pixel centres lie at whole coordinates. Floor, unlike a plain cast, keeps the shares within 0
  // to 1 left of and above the origin: x = -0.25 gives x0 = -1 and fx = 0.75.
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  return (1 - fy) * ((1 - fx) * At(x0, y0) + fx * At(x0 + 1, y0)) +
         fy * ((1 - fx) * At(x0, y0 + 1) + fx * At(x0 + 1, y0 + 1));
}

TInkImage InkOf(const TBitmap& picture) {
  TInkImage image(picture.Width(), picture.Height());
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const std::uint32_t p = picture.Pixel(x, y);
      // The darkest channel decides, so pure red counts as full ink just like black. A grey of 127
      // comes to just over one half and 128 to just under.
      const int darkest = std::min({int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)});
      image.Ink[std::size_t(y) * image.Width + x] = float(1 - darkest / 255.0);
    }
  return image;
}

TInkImage Transposed(const TInkImage& image) {
  TInkImage t(image.Height, image.Width);
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) t.Ink[std::size_t(x) * t.Width + y] = image.At(x, y);
  return t;
}

TArea InkBounds(const TInkImage& image, double level) {
  // Starts inside out so that the first ink pixel sets all four sides. X1 and Y1 lie one past the
  // last ink, so X1 is still 0 only when no pixel reached the level.
  TArea box{image.Width, image.Height, 0, 0};
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x)
      if (image.At(x, y) >= level) {
        box.X0 = std::min(box.X0, x), box.Y0 = std::min(box.Y0, y);
        box.X1 = std::max(box.X1, x + 1), box.Y1 = std::max(box.Y1, y + 1);
      }
  if (box.X1 == 0) return {};
  return box;
}

// Spans from the first edge to the last, so a gap or a second stroke in the same column is
// included in the band. The area must hold only the stroke meant.
std::optional<TBand> BandAt(const TInkImage& image, const TArea& area, int x) {
  auto value = [&](int y) { return image.At(x, y); };
  const std::optional<double> top = FirstCrossing(area.Y0, area.Y1, value);
  const std::optional<double> bottom = LastCrossing(area.Y0, area.Y1, value);
  if (!top || !bottom) return std::nullopt;
  return TBand{*top, *bottom};
}

std::optional<double> HeadSlope(const TInkImage& image, const TArea& area, int bodyColumn) {
  return OutlineSlope(image, area, bodyColumn, true);
}

std::optional<double> EndSlope(const TInkImage& image, const TArea& area, int bodyColumn) {
  return OutlineSlope(image, area, bodyColumn, false);
}

// Grey edge pixels count by their share, which gives a width finer than a pixel: 0.5, 1, 1 and
// 0.25 make 2.75.
double ColumnInk(const TInkImage& image, const TArea& area, int x) {
  double ink = 0;
  for (int y = area.Y0; y < area.Y1; ++y) ink += image.At(x, y);
  return ink;
}

double RowInk(const TInkImage& image, const TArea& area, int y) {
  double ink = 0;
  for (int x = area.X0; x < area.X1; ++x) ink += image.At(x, y);
  return ink;
}

// The median keeps a few odd columns, such as those at a crossing stroke, from shifting the width.
// An area without columns gives 0.
double MedianColumnInk(const TInkImage& image, const TArea& area) {
  std::vector<double> widths;
  for (int x = area.X0; x < area.X1; ++x) widths.push_back(ColumnInk(image, area, x));
  return Median(std::move(widths));
}

double MaxColumnInk(const TInkImage& image, const TArea& area) {
  double widest = 0;
  for (int x = area.X0; x < area.X1; ++x) widest = std::max(widest, ColumnInk(image, area, x));
  return widest;
}

// Adds up the ink along the line through `at` perpendicular to `direction`, which must not be zero
// but need not have unit length. Other ink within reach counts too, and the result cannot exceed
// about twice the reach.
double WidthAcross(const TInkImage& image, TPoint2 at, TPoint2 direction, double reach) {
  const double length = std::hypot(direction.X, direction.Y);
  const double nx = -direction.Y / length, ny = direction.X / length;
  constexpr double kStep = 0.25;
  double ink = 0;
  for (double s = -reach; s <= reach; s += kStep) ink += image.Sample(at.X + s * nx, at.Y + s * ny);
  return ink * kStep;
}

std::optional<double> EdgeRaggedness(const TInkImage& image, const TArea& area) {
  std::vector<double> residuals;
  std::vector<double> top, bottom;
  // Each unbroken run of columns is smoothed by itself; joining the edges on both sides of a gap
  // would show the jump as raggedness.
  auto flush = [&] {
    AddResiduals(top, residuals);
    AddResiduals(bottom, residuals);
    top.clear();
    bottom.clear();
  };
  for (int x = area.X0; x < area.X1; ++x) {
    const std::optional<TBand> band = BandAt(image, area, x);
    if (!band) {
      flush();
      continue;
    }
    top.push_back(band->Top);
    bottom.push_back(band->Bottom);
  }
  flush();
  if (residuals.empty()) return std::nullopt;
  double sum = 0;
  for (double r : residuals) sum += r * r;
  // The root mean square over both edges together, in pixels.
  return std::sqrt(sum / double(residuals.size()));
}

std::vector<int> InkPieces(const TInkImage& image, double level) {
  // 0 marks a pixel not yet reached, so piece ids start at 1.
  std::vector<int> label(image.Ink.size(), 0);
  std::vector<int> sizes;
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) {
      if (image.At(x, y) < level || label[std::size_t(y) * image.Width + x]) continue;
      sizes.push_back(0);
      const int id = int(sizes.size());
      stack.push_back({x, y});
      // Pixels are labelled when pushed, not when popped, so none is stacked or counted twice.
      label[std::size_t(y) * image.Width + x] = id;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        ++sizes.back();
        // Diagonal neighbours belong to the same piece.
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int qx = px + dx, qy = py + dy;
            if (image.At(qx, qy) < level) continue;
            int& l = label[std::size_t(qy) * image.Width + qx];
            if (l) continue;
            l = id;
            stack.push_back({qx, qy});
          }
      }
    }
  // Sorting through the reverse iterators puts the largest piece first; measure_glyph reads the
  // second entry as the biggest speck.
  std::sort(sizes.rbegin(), sizes.rend());
  return sizes;
}

std::vector<std::vector<TPoint2>> Outlines(const TInkImage& image) {
  // Marching squares over the cells between pixel centres, one cell of paper
  // around the picture so that every outline closes. A crossing lies on a
  // cell side; each side with a crossing is shared by exactly two cells, so
  // the segments chain up through the sides' ids.
  const int w = image.Width + 2;
  // A side is named by its left or upper pixel and its orientation. Coordinates start at -1, so
  // adding 1 keeps the ids at 0 or above and leaves -1 free to mean no link.
  auto sideId = [w](int x, int y, bool vertical) {
    return (std::int64_t(y + 1) * w + (x + 1)) * 2 + vertical;
  };
  auto crossing = [&](int x, int y, bool vertical) {
    const double a = image.At(x, y), b = vertical ? image.At(x, y + 1) : image.At(x + 1, y);
    const double t = CrossingShare(a, b);
    return vertical ? TPoint2{double(x), y + t} : TPoint2{x + t, double(y)};
  };
  std::unordered_map<std::int64_t, std::array<std::int64_t, 2>> links;
  std::unordered_map<std::int64_t, TPoint2> points;
  // Links are stored both ways, the first neighbour in slot 0 and the second in slot 1, so that a
  // walk can go on from any side.
  auto link = [&](std::int64_t a, std::int64_t b) {
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
      auto [it, fresh] = links.try_emplace(from, std::array<std::int64_t, 2>{-1, -1});
      it->second[it->second[0] == -1 ? 0 : 1] = to;
      (void)fresh;
    }
  };
  for (int y = -1; y < image.Height; ++y)
    for (int x = -1; x < image.Width; ++x) {
      const bool tl = image.At(x, y) >= kHalf, tr = image.At(x + 1, y) >= kHalf;
      const bool bl = image.At(x, y + 1) >= kHalf, br = image.At(x + 1, y + 1) >= kHalf;
      // The cell's sides that the outline crosses: top, right, bottom, left.
      std::vector<std::int64_t> sides;
      auto side = [&](bool crosses, int sx, int sy, bool vertical) {
        if (!crosses) return;
        const std::int64_t id = sideId(sx, sy, vertical);
        points.try_emplace(id, crossing(sx, sy, vertical));
        sides.push_back(id);
      };
      side(tl != tr, x, y, false);
      side(tr != br, x + 1, y, true);
      side(bl != br, x, y + 1, false);
      side(tl != bl, x, y, true);
      // Going round the four corners, ink and paper change an even number of times, so a cell has
      // 0, 2 or 4 crossed sides.
      if (sides.size() == 2) {
        link(sides[0], sides[1]);
      } else if (sides.size() == 4) {
        // A saddle: the cell's mean decides whether the ink joins across it.
        const double mean =
            (image.At(x, y) + image.At(x + 1, y) + image.At(x, y + 1) + image.At(x + 1, y + 1)) / 4;
        // With 0.9 at top left and bottom right and 0.3 at the others, the mean is 0.6: the ink
        // joins, and the segments cut off the top-right and bottom-left corners. This relies on
        // the order in which the sides were added.
        if ((mean >= kHalf) == tl) {
          link(sides[0], sides[1]), link(sides[2], sides[3]);
        } else {
          link(sides[0], sides[3]), link(sides[1], sides[2]);
        }
      }
    }
  std::vector<std::vector<TPoint2>> outlines;
  std::unordered_map<std::int64_t, bool> seen;
  for (const auto& [start, ends] : links) {
    if (seen[start]) continue;
    std::vector<TPoint2> outline;
    std::int64_t previous = -1, at = start;
    while (at != -1 && !seen[at]) {
      seen[at] = true;
      outline.push_back(points[at]);
      const auto& next = links[at];
      // Goes on to the neighbour it did not come from, until it is back at the start. The first
      // point is not repeated at the end, so users must close the outline themselves.
      const std::int64_t to = next[0] != previous ? next[0] : next[1];
      previous = at;
      at = to;
    }
    outlines.push_back(std::move(outline));
  }
  return outlines;
}

// Returns the shortest stretch of outline near the corner over which the direction turns by
// `degrees`, in steps of half a pixel, or nothing if no run turns that far. A sharp corner gives a
// small length, a rounded one a larger.
std::optional<double> TurnLength(const TInkImage& image, TPoint2 corner, double radius,
                                 double degrees) {
  // Each outline's runs of points within the radius, resampled every half
  // pixel; the direction at a point is that of the chord 1.5 px either side,
  // which smooths the interpolation's small kinks but not a real corner.
  constexpr double kStep = 0.5, kChord = 1.5;
  std::optional<double> shortest;
  auto measure = [&](const std::vector<TPoint2>& run) {
    std::vector<TPoint2> even{run.front()};
    // The distance walked since the last resampled point, so that spacing carries on across
    // segments. After a first segment of 0.7 it is 0.2, and the next point comes 0.3 into the
    // following one.
    double carry = 0;
    for (std::size_t i = 1; i < run.size(); ++i) {
      const TPoint2 a = run[i - 1], b = run[i];
      const double length = std::hypot(b.X - a.X, b.Y - a.Y);
      for (double s = kStep - carry; s <= length; s += kStep)
        even.push_back({a.X + (b.X - a.X) * s / length, a.Y + (b.Y - a.Y) * s / length});
      carry = std::fmod(carry + length, kStep);
    }
    const int k = int(kChord / kStep);
    std::vector<double> angle;
    for (int i = k; i + k < int(even.size()); ++i) {
      double a = std::atan2(even[i + k].Y - even[i - k].Y, even[i + k].X - even[i - k].X);
      // atan2 jumps by a full turn at pi, so each angle is brought within half a turn of the one
      // before: 3.1 followed by -3.1 becomes about 3.18.
      if (!angle.empty()) {
        while (a - angle.back() > kPi) a -= 2 * kPi;
        while (a - angle.back() < -kPi) a += 2 * kPi;
      }
      angle.push_back(a);
    }
    const double turn = degrees * kPi / 180;
    for (std::size_t i = 0; i < angle.size(); ++i)
      for (std::size_t j = i + 1; j < angle.size(); ++j) {
        const double length = double(j - i) * kStep;
        // Later j only give longer stretches, so the search from this i can stop.
        if (shortest && length >= *shortest) break;
        if (std::fabs(angle[j] - angle[i]) >= turn) shortest = length;
      }
  };
  for (const std::vector<TPoint2>& outline : Outlines(image)) {
    // Start the walk outside the circle, so that a run is never split at
    // the outline's seam.
    std::size_t start = 0;
    auto inside = [&](const TPoint2& p) {
      return std::hypot(p.X - corner.X, p.Y - corner.Y) <= radius;
    };
    while (start < outline.size() && inside(outline[start])) ++start;
    if (start == outline.size()) start = 0;
    std::vector<TPoint2> run;
    // The extra pass at n == outline.size() adds no point; it only closes a run still open at the
    // end.
    for (std::size_t n = 0; n <= outline.size(); ++n) {
      const TPoint2& p = outline[(start + n) % outline.size()];
      if (inside(p) && n < outline.size()) {
        run.push_back(p);
      } else if (!run.empty()) {
        if (run.size() > 2) measure(run);
        run.clear();
      }
    }
  }
  return shortest;
}

std::optional<TPoint2> FarthestInk(const TInkImage& image, const TArea& area, TPoint2 direction) {
  std::optional<TPoint2> best;
  double reach = 0;
  for (int y = area.Y0; y < area.Y1; ++y)
    for (int x = area.X0; x < area.X1; ++x) {
      if (image.At(x, y) < kHalf) continue;
      // y grows downwards, so {1, -1} looks for the top right: (10, 2) scores 8 and beats (9, 3)
      // with 6. On a tie the first found stays, the upper row before the lower.
      const double along = x * direction.X + y * direction.Y;
      if (!best || along > reach) best = TPoint2{double(x), double(y)}, reach = along;
    }
  return best;
}
