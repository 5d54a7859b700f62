// Measurements of brush strokes on a picture, for the form tests of the ink
// brush and for the calibration tool that takes the same figures of brush
// fonts. Pure C++ on a buffer of ink (0 paper, 1 full ink).
//
// Conventions: x to the right, y down; a pixel's value sits at its integer
// coordinates, and outlines are where the ink crosses one half, interpolated
// between pixels. The horizontal measures take a stroke written left to
// right inside an area; a vertical stroke is measured on Transposed(image),
// where it runs left to right with its head on the left.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/bitmap.h"

struct TInkImage {
  int Width = 0;
  int Height = 0;
  std::vector<float> Ink;  // row by row

  TInkImage() = default;
  TInkImage(int width, int height)
      : Width(width), Height(height), Ink(std::size_t(width) * height) {}
  // Paper around the picture.
  float At(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return 0;
    return Ink[std::size_t(y) * Width + x];
  }
  // Interpolated between the four nearest pixels.
  double Sample(double x, double y) const;
};

// The ink of a picture written in one ink on white: how far each pixel is
// from white, by its darkest channel.
TInkImage InkOf(const TBitmap& picture);
TInkImage Transposed(const TInkImage& image);

// A rectangle of pixels, the far sides excluded.
struct TArea {
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};
// The bounding box of the pixels with at least `level` of ink (empty: all 0).
TArea InkBounds(const TInkImage& image, double level = 0.5);

struct TPoint2 {
  double X = 0, Y = 0;
};

// Where column x crosses half ink first from the top and last from the
// bottom within the area's rows: the stroke's top and bottom edges there.
struct TBand {
  double Top = 0, Bottom = 0;
  double Width() const { return Bottom - Top; }
};
std::optional<TBand> BandAt(const TInkImage& image, const TArea& area, int x);

// The slope dx/dy of the stroke's head outline (its left end) or end outline
// (its right end), fitted through the rows of the band at `bodyColumn`
// without its outer 15 % on each side. 0 for a round cap; 1 for a cut at 45
// degrees running down to the right at the head, or for an end whose lower
// part reaches further right (the bump a press down-right leaves). nullopt
// when the band is too thin to fit.
std::optional<double> HeadSlope(const TInkImage& image, const TArea& area, int bodyColumn);
std::optional<double> EndSlope(const TInkImage& image, const TArea& area, int bodyColumn);

// Ink summed down a column (rows of the area), and across a row (columns of
// the area): a stroke's width in px of full ink.
double ColumnInk(const TInkImage& image, const TArea& area, int x);
double RowInk(const TInkImage& image, const TArea& area, int y);
// The median of ColumnInk over the area's columns: the width of a
// horizontal stroke's body.
double MedianColumnInk(const TInkImage& image, const TArea& area);
// The largest ColumnInk over the area's columns.
double MaxColumnInk(const TInkImage& image, const TArea& area);

// Ink summed along the line through `at` perpendicular to the direction
// (dx, dy), out to `reach` px on each side: the width of a stroke running in
// that direction, at any angle.
double WidthAcross(const TInkImage& image, TPoint2 at, TPoint2 direction, double reach);

// How ragged the top and bottom edges of a horizontal stroke are across the
// area's columns: the RMS (px) of each edge against the same edge smoothed by
// a quadratic fit over 81 px, both edges together. The window is the one that
// gives brush-written type some 0.3 px (its edges wander over tens of px as
// well as hair by hair) and a smooth round-footprint stroke under 0.05.
// nullopt with fewer than 81 columns of edge.
inline constexpr int kRaggedHalfWindow = 40;
std::optional<double> EdgeRaggedness(const TInkImage& image, const TArea& area);

// The pieces of ink with at least `level`, 8-connected, largest first (px).
std::vector<int> InkPieces(const TInkImage& image, double level = 0.1);

// The half-ink outlines of the picture, each a closed polyline.
std::vector<std::vector<TPoint2>> Outlines(const TInkImage& image);

// The shortest length (px) of outline within `radius` of `corner` over which
// the outline's direction turns by `degrees`; nullopt when it never does.
std::optional<double> TurnLength(const TInkImage& image, TPoint2 corner, double radius,
                                 double degrees = 45);

// The pixel with at least half ink farthest in the direction (dx, dy) within
// the area: the tip of a hook or a sweep.
std::optional<TPoint2> FarthestInk(const TInkImage& image, const TArea& area, TPoint2 direction);
