// Draws the about box's picture: the program's name written with an ink
// brush on textured paper, 163 x 92 pixels, saved as an 8-bit BMP.
//
// Usage: make_about_picture [out.bmp]   (default: about_picture.bmp)
//
// The output is the same on every run: the random numbers
// come from a seeded std::mt19937 (fully specified by the standard) turned
// into numbers by our own arithmetic, not by the library's distributions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <random>
#include <set>
#include <vector>

#include "core/bitmap.h"
#include "core/bmp_format.h"
#include "core/canvas.h"

namespace {

constexpr int kWidth = 163;
constexpr int kHeight = 92;

std::mt19937 rng(0x7A1BE4u);

// Uniform in [0, 1).
double Random() {
  return rng() / 4294967296.0;
}
double Random(double lo, double hi) {
  return lo + (hi - lo) * Random();
}

TColor Grey(int v) {
  v = std::clamp(v, 0, 255);
  return RGB(v, v, v);
}
int GreyOf(const TBitmap& b, int x, int y) {
  return int(b.ColorAt(x, y) & 0xFF);
}

struct Point {
  double x, y;
};

// --- paper ------------------------------------------------------------------

// Smooth brightness variation: random values on a coarse grid, interpolated.
std::vector<double> ValueNoise(int cell, double amplitude) {
  const int gw = kWidth / cell + 2, gh = kHeight / cell + 2;
  std::vector<double> grid(gw * gh);
  for (double& g : grid) g = Random(-amplitude, amplitude);
  std::vector<double> out(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double fx = double(x) / cell, fy = double(y) / cell;
      const int ix = int(fx), iy = int(fy);
      const double tx = fx - ix, ty = fy - iy;
      auto g = [&](int i, int j) { return grid[j * gw + i]; };
      const double top = g(ix, iy) * (1 - tx) + g(ix + 1, iy) * tx;
      const double bottom = g(ix, iy + 1) * (1 - tx) + g(ix + 1, iy + 1) * tx;
      out[y * kWidth + x] = top * (1 - ty) + bottom * ty;
    }
  return out;
}

// Light paper brightness: a soft cloudiness, fine grain and short fibres.
TBitmap MakePaper() {
  TBitmap paper(kWidth, kHeight);
  const auto cloud = ValueNoise(12, 5.0);
  const auto mottle = ValueNoise(4, 2.0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double v = 243 + cloud[y * kWidth + x] + mottle[y * kWidth + x] + Random(-2.5, 2.5);
      paper.SetPixel(x, y, Grey(int(v)));
    }
  TCanvas canvas(&paper);
  for (int i = 0; i < 140; ++i) {
    double x = Random(0, kWidth), y = Random(0, kHeight), angle = Random(0, 6.2832);
    const int shade = Random() < 0.7 ? -int(Random(6, 13)) : int(Random(3, 7));
    canvas.Pen.Color = Grey(GreyOf(paper, int(x), int(y)) + shade);
    canvas.MoveTo(int(x), int(y));
    for (int step = int(Random(3, 9)); step > 0; --step) {
      angle += Random(-0.5, 0.5);
      x += 2 * std::cos(angle);
      y += 2 * std::sin(angle);
      canvas.LineTo(int(x), int(y));
    }
  }
  return paper;
}

// --- brush strokes ----------------------------------------------------------

struct Stroke {
  std::vector<Point> through;  // the brush passes through these points
  double width;                // the widest the stroke gets
};

// Catmull-Rom curve through the points, sampled about every pixel.
std::vector<Point> Trace(const std::vector<Point>& p) {
  std::vector<Point> out;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const Point p0 = p[i ? i - 1 : 0], p1 = p[i], p2 = p[i + 1];
    const Point p3 = p[std::min(i + 2, p.size() - 1)];
    const int steps = std::max(2, int(std::hypot(p2.x - p1.x, p2.y - p1.y)));
    for (int s = 0; s < steps; ++s) {
      const double t = double(s) / steps, t2 = t * t, t3 = t2 * t;
      auto c = [&](double a, double b, double c, double d) {
        return 0.5 * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                      (3 * b - a - 3 * c + d) * t3);
      };
      out.push_back({c(p0.x, p1.x, p2.x, p3.x), c(p0.y, p1.y, p2.y, p3.y)});
    }
  }
  out.push_back(p.back());
  return out;
}

// How wide the brush is at fraction t of the stroke: it lands thin, presses
// down quickly, wavers a little while it travels and lifts off in a taper.
double WidthProfile(double t, double phase) {
  double shape = 1.0;
  if (t < 0.15) shape = 0.3 + 0.7 * (t / 0.15);
  if (t > 0.62) shape = std::max(0.12, 1.0 - 0.88 * (t - 0.62) / 0.38);
  return shape * (1.0 + 0.12 * std::sin(6.2832 * (1.7 * t + phase)));
}

// Draws one pass of a stroke on the ink layer. The fringe pass is a little
// wider and grey (ink soaking into the paper); the core is nearly black.
void DrawStroke(TCanvas& ink, const Stroke& stroke, bool fringe) {
  const auto path = Trace(stroke.through);
  const double phase = Random();
  ink.MoveTo(int(path[0].x), int(path[0].y));
  for (size_t i = 1; i < path.size(); ++i) {
    const double t = double(i) / (path.size() - 1);
    const double w = stroke.width * WidthProfile(t, phase) + Random(-0.3, 0.3);
    const int x = int(path[i].x + 0.5), y = int(path[i].y + 0.5);
    if (fringe) {
      // The halo bleeds unevenly: some steps leave none.
      ink.Pen.SetWidth(int(w * 1.2 + 1.5));
      ink.Pen.Color = Grey(int(Random(140, 190)));
      if (Random() < 0.3) ink.MoveTo(x, y);
    } else {
      // The brush holds less ink towards the end of the stroke.
      ink.Pen.SetWidth(std::max(1, int(w + 0.5)));
      ink.Pen.Color = Grey(int(14 + 40 * t * t + Random(-4, 4)));
    }
    ink.LineTo(x, y);
  }
}

// Dry-brush streaks: where the brush runs out of ink near the end of a
// stroke, thin light lines along it show the separate hairs.
void DrawDryStreaks(TCanvas& ink, const Stroke& stroke) {
  const auto path = Trace(stroke.through);
  for (int hair = 0; hair < 2; ++hair) {
    const double offset = Random(-0.3, 0.3) * stroke.width;
    const size_t from = size_t(path.size() * Random(0.55, 0.75));
    ink.Pen.SetWidth(1);
    ink.Pen.Color = Grey(int(Random(150, 215)));
    bool down = false;
    for (size_t i = from + 1; i < path.size(); ++i) {
      const double dx = path[i].x - path[i - 1].x, dy = path[i].y - path[i - 1].y;
      const double len = std::max(1e-6, std::hypot(dx, dy));
      const int x = int(path[i].x - dy / len * offset + 0.5);
      const int y = int(path[i].y + dx / len * offset + 0.5);
      if (down) ink.LineTo(x, y);
      ink.MoveTo(x, y);
      down = Random() < 0.85;
    }
  }
}

// "TALVEN", stroke by stroke in writing order, between y 20 and 70,
// x from 12 to 151.
std::vector<Stroke> Letters() {
  std::vector<Stroke> strokes = {
      // T
      {{{6, 25}, {18, 22}, {31, 23}}, 6},
      {{{18, 23}, {18, 47}, {17, 70}}, 7},
      // A
      {{{43, 20}, {37, 45}, {30, 70}}, 7},
      {{{43, 20}, {50, 45}, {57, 70}}, 7},
      {{{35, 53}, {43, 51}, {51, 52}}, 5},
      // L
      {{{62, 21}, {62, 45}, {62, 67}}, 7},
      {{{61, 68}, {70, 67}, {79, 65}}, 6},
      // V
      {{{82, 21}, {87, 45}, {93, 70}}, 7},
      {{{93, 70}, {99, 45}, {106, 21}}, 6},
      // E
      {{{111, 22}, {110, 46}, {110, 69}}, 7},
      {{{111, 22}, {120, 21}, {129, 21}}, 6},
      {{{111, 45}, {118, 45}, {125, 44}}, 5},
      {{{110, 69}, {120, 68}, {130, 67}}, 6},
      // N
      {{{135, 70}, {135, 45}, {135, 21}}, 6},
      {{{135, 21}, {146, 45}, {156, 70}}, 7},
      {{{156, 70}, {157, 45}, {157, 21}}, 6},
  };
  // Drawn on a grid from x 6 to 157; narrowed a little to leave a margin.
  for (Stroke& s : strokes) {
    for (Point& p : s.through) p.x = 12 + (p.x - 6) * 0.92;
    s.width *= 0.8;
  }
  return strokes;
}

// The picture keeps to one ramp of 256 colours from black over greys to a
// warm paper cream, so an 8-bit colour table always holds it.
TColor Ramp(int v) {
  const double warm = std::clamp((v - 150) / 105.0, 0.0, 1.0);
  return RGB(v, v - int(4 * warm + 0.5), v - int(14 * warm + 0.5));
}

}  // namespace

int main(int argc, char** argv) {
  const char* out = argc > 1 ? argv[1] : "about_picture.bmp";
  const TBitmap paper = MakePaper();

  // Ink layer: white where there is no ink, darker where there is more.
  TBitmap ink(kWidth, kHeight, clWhite);
  TCanvas canvas(&ink);
  const auto strokes = Letters();
  for (const Stroke& s : strokes) DrawStroke(canvas, s, true);
  for (const Stroke& s : strokes) DrawStroke(canvas, s, false);
  for (const Stroke& s : strokes) DrawDryStreaks(canvas, s);

  // Ink darkens the paper it lies on (multiply), then every pixel takes its
  // place on the ramp.
  TBitmap picture(kWidth, kHeight);
  std::set<TColor> colours;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int v = GreyOf(paper, x, y) * GreyOf(ink, x, y) / 255;
      picture.SetPixel(x, y, Ramp(v));
      colours.insert(Ramp(v));
    }

  try {
    SaveBmpFile(out, picture, 8);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_about_picture: %s\n", e.what());
    return 1;
  }
  std::printf("%s: %d x %d, %zu colours\n", out, kWidth, kHeight, colours.size());
  return 0;
}
