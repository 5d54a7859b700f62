// The stroke measures of the form tests taken on a picture of a character
// (a binary PGM, black on white), to see what they give on brush-written
// type: tests/form/calibrate_stroke_measures.sh renders the characters.
//
//   measure_glyph horizontal|cross|verticals|corner FILE.pgm
//
//   horizontal  一: head and end slopes, body width, edge raggedness
//   cross       十: its vertical's head slope, the widths of its vertical and
//               horizontal, and vertical against horizontal
//   verticals   川: the width of each vertical at mid-height
//   corner      口: the outer outline's length to turn 45 degrees at the
//               top-right corner, and the top stroke's width
//
// Prints name=value lines; every picture also gets its ink pieces.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/stroke_measure.h"

namespace {

// A binary PGM of 8-bit grey, ink from its darkness.
std::optional<TInkImage> ReadPgm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, top = 0;
  in >> magic;
  auto skipComments = [&] {
    in >> std::ws;
    while (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
  };
  skipComments();
  in >> width;
  skipComments();
  in >> height;
  skipComments();
  in >> top;
  in.get();
  if (!in || magic != "P5" || width <= 0 || height <= 0 || width > 20000 || height > 20000 ||
      top != 255)
    return std::nullopt;
  TInkImage image(width, height);
  std::string bytes(std::size_t(width) * height, '\0');
  if (!in.read(bytes.data(), std::streamsize(bytes.size()))) return std::nullopt;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    image.Ink[i] = float(1 - static_cast<unsigned char>(bytes[i]) / 255.0);
  return image;
}

void Print(const char* name, std::optional<double> value) {
  if (value)
    std::printf("%s=%.2f\n", name, *value);
  else
    std::printf("%s=none\n", name);
}

TArea Part(const TArea& box, double x0, double y0, double x1, double y1) {
  const int w = box.X1 - box.X0, h = box.Y1 - box.Y0;
  return {box.X0 + int(x0 * w), box.Y0 + int(y0 * h), box.X0 + int(x1 * w), box.Y0 + int(y1 * h)};
}

TArea Swap(const TArea& a) {
  return {a.Y0, a.X0, a.Y1, a.X1};
}

// The head and end slopes of a horizontal stroke within `area` whose body
// is `width` thick: the head through the band one and a half body widths in
// from its start (the heads of type often sit off the body's middle, as a
// rising stroke's do), the end through the band at the middle.
void Horizontal(const TInkImage& image, const TArea& area, double width) {
  Print("head_slope", HeadSlope(image, area, area.X0 + int(1.5 * width)));
  Print("end_slope", EndSlope(image, area, (area.X0 + area.X1) / 2));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: measure_glyph horizontal|cross|verticals|corner FILE.pgm\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::optional<TInkImage> read = ReadPgm(argv[2]);
  if (!read) {
    std::fprintf(stderr, "%s: not an 8-bit binary PGM\n", argv[2]);
    return 1;
  }
  const TInkImage& image = *read;
  const TArea box = InkBounds(image);
  if (box.X1 == 0) {
    std::fprintf(stderr, "%s: no ink\n", argv[2]);
    return 1;
  }
  const TInkImage turned = Transposed(image);
  if (mode == "horizontal") {
    const double width = MedianColumnInk(image, Part(box, 0.3, 0, 0.7, 1));
    Horizontal(image, box, width);
    Print("width", width);
    Print("ragged", EdgeRaggedness(image, Part(box, 0.2, 0, 0.8, 1)));
  } else if (mode == "cross") {
    // The horizontal left of the vertical, the vertical below the horizontal.
    const TArea left = Part(box, 0.25, 0, 0.4, 1), below = Part(box, 0, 0.55, 1, 0.75);
    Print("vertical_head_slope",
          HeadSlope(turned, Swap(box), box.Y0 + int(0.75 * (box.Y1 - box.Y0))));
    const double horizontal = MedianColumnInk(image, left);
    const double vertical = MedianColumnInk(turned, Swap(below));
    Print("horizontal_width", horizontal);
    Print("vertical_width", vertical);
    Print("vertical_vs_horizontal", vertical / horizontal);
  } else if (mode == "verticals") {
    const int y = (box.Y0 + box.Y1) / 2;
    int n = 0;
    for (int x = box.X0; x < box.X1; ++x) {
      if (image.At(x, y) < 0.5) continue;
      int end = x;
      while (end < box.X1 && image.At(end, y) >= 0.5) ++end;
      const TArea run{x - 3, y - 10, end + 3, y + 11};
      const std::string name = "vertical" + std::to_string(++n) + "_width";
      Print(name.c_str(), MedianColumnInk(turned, Swap(run)));
      const std::string head = "vertical" + std::to_string(n) + "_head_slope";
      Print(head.c_str(), HeadSlope(turned, TArea{box.Y0, x - 3, y + 1, end + 3}, y));
      x = end;
    }
  } else if (mode == "corner") {
    const TArea topRight = Part(box, 0.5, 0, 1, 0.5);
    const std::optional<TPoint2> corner = FarthestInk(image, topRight, {1, -1});
    const double width = MedianColumnInk(image, Part(box, 0.4, 0, 0.6, 0.4));
    Print("width", width);
    if (corner) {
      std::printf("corner=%.0f,%.0f\n", corner->X, corner->Y);
      Print("turn45", TurnLength(image, *corner, width));
    }
  } else {
    std::fprintf(stderr, "unknown measure %s\n", mode.c_str());
    return 2;
  }
  const std::vector<int> pieces = InkPieces(image);
  std::printf("pieces=%zu\n", pieces.size());
  std::printf("specks_px=%d\n", pieces.size() > 1 ? pieces[1] : 0);
  return 0;
}
