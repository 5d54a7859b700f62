// talven-ink-render: the ink brush's pictures of replay scripts, drawn by the
// core alone (no window, no Qt), printed as one checksum line per script:
//
//   talven-ink-render SCRIPT...     "<checksum> SCRIPT" for each
//
// Two builds of the core (another target, another compiler) must print the
// same lines: the ink brush's pixels may not depend on the build. A script
// draws on a white 400 x 400 paper with the ink brush and may hold `size`,
// `density`, `hane`, `ComboBox1Change` and pointer lines (`brush sumi` and
// comments are accepted); anything else is a line error.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "core/bitmap.h"
#include "core/brush_clock.h"
#include "core/ink_brush.h"
#include "core/replay_script.h"
#include "core/stroke_width.h"

namespace {

// FNV-1a over the pixels, row by row, and the size.
std::uint64_t Checksum(const TBitmap& paper) {
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (value >> shift) & 0xFF;
      hash *= 1099511628211ull;
    }
  };
  add(std::uint32_t(paper.Width()));
  add(std::uint32_t(paper.Height()));
  for (int y = 0; y < paper.Height(); ++y)
    for (int x = 0; x < paper.Width(); ++x) add(paper.Row(y)[x]);
  return hash;
}

// Runs one script line on the paper, as the window's handlers pass pointer
// events to the ink brush with the brush clock's time.
struct TRender {
  TBitmap paper{400, 400, clWhite};
  TInkBrush brush;
  TBrushClock clock;
  TInkSettings settings;

  void Run(const TScriptLine& line) {
    const std::string& c = line.Command;
    if (c == "size") {
      brush.End();
      paper = TBitmap(line.Numbers[0], line.Numbers[1], clWhite);
    } else if (c == "density") {
      settings.Density = line.Numbers[0];
    } else if (c == "hane") {
      settings.Sweep = line.Args[0] == "on";
    } else if (c == "ComboBox1Change") {
      const int item = line.Numbers[0];
      if (item < 0 || item >= int(std::size(kBrushSizes)))
        throw TScriptError("no brush size " + std::to_string(item));
      settings.BrushSize = kBrushSizes[item];
    } else if (c == "brush") {
      if (line.Args[0] != "sumi") throw TScriptError("draws with the ink brush only");
    } else if (c == "down") {
      clock.Event(line.Pointer.TimeMs, false);
      clock.StartStroke();
      brush.HoldPen(line.Pointer);
      brush.Press(paper, settings, line.X, line.Y, clock.Now(), line.Pointer.Pressure);
    } else if (c == "move") {
      clock.Event(line.Pointer.TimeMs, true);
      if (brush.Active()) {
        brush.HoldPen(line.Pointer);
        brush.Move(paper, line.X, line.Y, clock.Now(), line.Pointer.Pressure);
      }
    } else if (c == "up") {
      clock.Event(line.Pointer.TimeMs, false);
      clock.StartTail();
      if (brush.Active()) {
        brush.HoldPen(line.Pointer);
        brush.Release(paper, line.X, line.Y, clock.Now());
      }
    } else {
      throw TScriptError("not drawn by the ink renderer: " + c);
    }
  }
};

// The script's checksum, or a line error on stderr (false).
bool Render(const char* path, std::uint64_t& checksum) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << path << ": cannot be read\n";
    return false;
  }
  TScriptParser parser;
  TRender render;
  std::string text;
  try {
    while (std::getline(in, text))
      if (const auto line = parser.Parse(text)) render.Run(*line);
  } catch (const TScriptError& e) {
    std::cerr << path << ": " << ScriptErrorText(parser.LineNumber(), e.what()) << "\n";
    return false;
  }
  checksum = Checksum(render.paper);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: talven-ink-render SCRIPT...\n";
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::uint64_t checksum = 0;
    if (!Render(argv[i], checksum)) {
      status = 2;
      continue;
    }
    std::printf("%016llx %s\n", static_cast<unsigned long long>(checksum), argv[i]);
  }
  return status;
}
