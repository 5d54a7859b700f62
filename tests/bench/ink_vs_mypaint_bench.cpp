// The ink brush against a peer that does the same work: libmypaint's pen
// brush (mypaint-brushes' classic/pen) drawing the same width on the same
// pointer events, in the same run, into libmypaint's fixed tiled surface.
// Three paths at each of the five brush sizes (arguments: path, size box
// item):
//
//   0  the ink bench's path: 100 movements of 4 px every 8 ms, there and back
//   1  a 1200 px stroke at 1000 px/s (8 px every 8 ms) on 3840x2160
//   2  the same stroke at 100 px/s (0.8 px every 8 ms, rounded as a pointer
//      reports it) on 3840x2160
//
// Per iteration one stroke with each; only the movements are timed, each
// with what it needs to finish its pixels (the ink brush's movement returns
// drawn; libmypaint's dabs are rendered when the surface's atomic section
// ends, as a program does before it repaints). libmypaint runs on one thread,
// as the ink brush does. Counters give the time per event and the ratio,
// with its target in the label. The pen's radius is set so that it lays the
// ink brush's width on the path: both widths (px between the half-ink edges,
// a quarter of the way along one fresh stroke) are in the counters.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/brush_clock.h"
#include "core/ink_brush.h"
#include "core/stroke_width.h"
#include "tests/support/stroke_measure.h"

extern "C" {
#include <mypaint-brush.h>
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-tiled-surface.h>
}

namespace {

using Clock = std::chrono::steady_clock;

struct TEvent {
  int X, Y;
  std::int64_t T;  // ms
};

struct TPath {
  int Width, Height;
  std::vector<TEvent> Moves;  // after the press at Start
  TEvent Start;
};

TPath MakePath(int which) {
  if (which == 0) {
    TPath path{1920, 1080, {}, {200, 500, 1000}};
    int x = 200;
    for (int i = 0; i < 100; ++i) {
      x += i < 50 ? 4 : -4;
      path.Moves.push_back({x, 500, 1000 + 8 * (i + 1)});
    }
    return path;
  }
  const double speed = which == 1 ? 1000 : 100;  // px/s
  TPath path{3840, 2160, {}, {1000, 1080, 1000}};
  const int events = int(1200 / (speed * 0.008));
  for (int i = 1; i <= events; ++i)
    path.Moves.push_back({1000 + int(std::lround(i * 1200.0 / events)), 1080, 1000 + 8 * i});
  return path;
}

// The ink brush's movement handler on the paper: the calls a stroke makes.
class TInkPeer {
 public:
  TInkPeer(const TPath& path, int brushSize) : paper_(path.Width, path.Height) {
    settings_.BrushSize = brushSize;
  }
  void Press(const TEvent& e) { brush_.Press(paper_, settings_, e.X, e.Y, e.T, kPressureOne); }
  void Move(const TEvent& e) {
    benchmark::DoNotOptimize(brush_.Move(paper_, e.X, e.Y, e.T, kPressureOne));
  }
  void Release(const TEvent& e) { brush_.Release(paper_, e.X, e.Y, e.T + 200); }
  double InkAt(int x, int y) const { return 1 - (paper_.Pixel(x, y) & 0xFF) / 255.0; }

 private:
  TBitmap paper_;
  TInkSettings settings_;
  TInkBrush brush_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// libmypaint's pen brush on its fixed tiled surface, black, with the log
// of its base radius given.
class TMyPaintPeer {
 public:
  TMyPaintPeer(const TPath& path, double logRadius)
      : surface_(mypaint_fixed_tiled_surface_new(path.Width, path.Height)),
        brush_(mypaint_brush_new()) {
    const std::string pen = ReadFile(MYPAINT_BRUSHES_DIR "/classic/pen.myb");
    ok_ = surface_ && !pen.empty() && mypaint_brush_from_string(brush_, pen.c_str());
    mypaint_brush_set_base_value(brush_, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC,
                                 float(logRadius));
    mypaint_brush_set_base_value(brush_, MYPAINT_BRUSH_SETTING_COLOR_V, 0);
  }
  ~TMyPaintPeer() {
    mypaint_brush_unref(brush_);
    if (surface_) mypaint_surface_unref(Surface());
  }
  bool Ok() const { return ok_; }
  void Press(const TEvent& e) {
    mypaint_brush_reset(brush_);
    mypaint_brush_new_stroke(brush_);
    last_ = e.T;
    Stroke(e, 1.0);  // a long pause first: libmypaint starts a new stroke
  }
  void Move(const TEvent& e) {
    Stroke(e, double(e.T - last_) / 1000);
    last_ = e.T;
  }
  // The ink at (x, y): the surface starts white and opaque, so how far the
  // tile's red (1.15 fixed point) went toward the black ink.
  double InkAt(int x, int y) {
    auto* tiled = reinterpret_cast<MyPaintTiledSurface*>(surface_);
    MyPaintTileRequest request;
    mypaint_tile_request_init(&request, 0, x / MYPAINT_TILE_SIZE, y / MYPAINT_TILE_SIZE, TRUE);
    mypaint_tiled_surface_tile_request_start(tiled, &request);
    const int at = ((y % MYPAINT_TILE_SIZE) * MYPAINT_TILE_SIZE + x % MYPAINT_TILE_SIZE) * 4;
    const double red = request.buffer ? request.buffer[at] / double(1 << 15) : 1;
    mypaint_tiled_surface_tile_request_end(tiled, &request);
    return 1 - red;
  }

 private:
  MyPaintSurface* Surface() { return mypaint_fixed_tiled_surface_interface(surface_); }
  void Stroke(const TEvent& e, double seconds) {
    mypaint_surface_begin_atomic(Surface());
    mypaint_brush_stroke_to(brush_, Surface(), float(e.X), float(e.Y), 1, 0, 0, seconds);
    MyPaintRectangle changed;
    mypaint_surface_end_atomic(Surface(), &changed);
    benchmark::DoNotOptimize(changed);
  }

  MyPaintFixedTiledSurface* surface_;
  MyPaintBrush* brush_;
  std::int64_t last_ = 0;
  bool ok_ = false;
};

// The width a peer laid across column x around row y: between the half-ink
// edges there.
template <class Peer>
double WidthAt(Peer& peer, int x, int y) {
  constexpr int kReach = 100;
  TInkImage column(1, 2 * kReach + 1);
  for (int i = 0; i < column.Height; ++i) column.Ink[i] = float(peer.InkAt(x, y - kReach + i));
  const std::optional<TBand> band = BandAt(column, TArea{0, 0, 1, column.Height}, 0);
  return band ? band->Width() : 0;
}

template <class Peer>
double TimedMoves(Peer& peer, const TPath& path) {
  peer.Press(path.Start);
  const auto t0 = Clock::now();
  for (const TEvent& e : path.Moves) peer.Move(e);
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

// Where the widths are compared: a quarter of the way along the path.
const TEvent& WidthPlace(const TPath& path) {
  return path.Moves[path.Moves.size() / 4];
}

// The log of the pen's base radius with which it lays `width` on the path:
// first from the pen's settings (its pressure input adds 0.5 to the log
// radius at full pressure), then corrected once by the width that laid.
double PenLogRadius(const TPath& path, double width) {
  const double first = std::log(width / 2) - 0.5;
  TMyPaintPeer trial(path, first);
  TimedMoves(trial, path);
  const double laid = WidthAt(trial, WidthPlace(path).X, WidthPlace(path).Y);
  return laid > 0 ? first + std::log(width / laid) : first;
}

void BM_InkVsMyPaint(benchmark::State& state) {
  omp_set_num_threads(1);
  const TPath path = MakePath(int(state.range(0)));
  const int size = kBrushSizes[state.range(1)];
  // The width the ink brush lays on the path, which the pen is set to lay.
  TInkPeer fresh(path, size);
  TimedMoves(fresh, path);
  const double width = WidthAt(fresh, WidthPlace(path).X, WidthPlace(path).Y);
  const double logRadius = PenLogRadius(path, width);
  TInkPeer ink(path, size);
  TMyPaintPeer mypaint(path, logRadius);
  if (!mypaint.Ok()) {
    state.SkipWithError("libmypaint's classic/pen brush could not be loaded");
    return;
  }
  double inkNs = 0, mypaintNs = 0;
  for (auto _ : state) {
    inkNs += TimedMoves(ink, path);
    ink.Release(path.Moves.back());
    mypaintNs += TimedMoves(mypaint, path);
  }
  TMyPaintPeer check(path, logRadius);
  TimedMoves(check, path);
  state.counters["ink_px"] = width;
  state.counters["mypaint_px"] = WidthAt(check, WidthPlace(path).X, WidthPlace(path).Y);
  const double events = double(state.iterations()) * double(path.Moves.size());
  const double ratio = inkNs / mypaintNs;
  state.counters["brush"] = size;
  state.counters["ink_ns"] = inkNs / events;
  state.counters["mypaint_ns"] = mypaintNs / events;
  state.counters["ink_vs_mypaint"] = ratio;
  state.SetLabel(std::string("target ink_vs_mypaint <= 0.5: ") + (ratio <= 0.5 ? "met" : "MISSED"));
}
BENCHMARK(BM_InkVsMyPaint)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3, 4}})
    ->ArgNames({"path", "size"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
