// Where the ink brush's movement handler spends its time, on the stroke
// BM_InkVsClassicMove times (4 px every 8 ms, 50 moves one way and 50 back,
// on a 1920 x 1080 paper), at the five brush sizes:
//   move_ns   the whole handler, TInkBrush::Move;
//   plan_ns   the rows' planning alone, over the same pieces;
//   cover_ns  planning and the edge pixels' coverage, with nothing laid;
//   classic_ns  the classic brush's line for the same moves (its width for
//               4 px per event at this size), on its own paper.
// Laying the ink (mask, blend, fill) is the rest. Counters give each per move,
// the shares of the handler, and each as a multiple of the classic line: what
// the ink handler would cost against the classic one if laying cost nothing
// (cover_vs_classic), e.g.
//   talven_bench --benchmark_filter=InkParts --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "core/bitmap.h"
#include "core/brush_clock.h"
#include "core/canvas.h"
#include "core/ink_brush.h"
#include "core/ink_raster.h"
#include "core/stroke_width.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMoves = 100;

// Keeps nothing: what the rasteriser reports is only counted.
struct CountOnly {
  std::int64_t pixels = 0;
  void Run(int, int x0, int x1) { pixels += x1 - x0; }
  void Edges(const int*, const int*, const std::uint8_t*, int n) { pixels += n; }
};

// The stroke's path: from (kStartX, kRowY), 4 px a move, half the moves one
// way and half back. PathX(i) is x after move i.
constexpr int kStartX = 200, kRowY = 500;
int PathX(int i) {
  const int out = std::min(i + 1, kMoves / 2), back = i + 1 - out;
  return kStartX + 4 * (out - back);
}

double Since(Clock::time_point t0) {
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

void BM_InkParts(benchmark::State& state) {
  TBitmap paper(1920, 1080);
  const TRect clip{0, 0, paper.Width(), paper.Height()};
  TInkSettings settings;
  settings.BrushSize = kBrushSizes[state.range(0)];
  TInkBrush brush;
  std::int64_t t = 0;
  double moveNs = 0, planNs = 0, coverNs = 0, classicNs = 0;
  std::vector<TTaper> pieces;
  TBitmap classicPaper(paper.Width(), paper.Height());
  TCanvas classic(&classicPaper);
  classic.Pen.SetWidth(SpeedWidth(4, settings.BrushSize));
  classic.MoveTo(kStartX, kRowY);
  classic.LineTo(PathX(0), kRowY);  // the paper made its own before the timing
  for (auto _ : state) {
    // The stroke, timed move by move, its pieces kept.
    const int y = kRowY;
    brush.Press(paper, settings, kStartX, y, t += 1000, kPressureOne);
    pieces.clear();
    double px = kStartX + 0.5, py = y + 0.5, pr = brush.Radius();
    const auto t0 = Clock::now();
    for (int i = 0; i < kMoves; ++i) {
      const int x = PathX(i);
      brush.Move(paper, x, y, t += 8, kPressureOne);
      pieces.push_back({px, py, pr, x + 0.5, y + 0.5, brush.Radius()});
      px = x + 0.5, pr = brush.Radius();
    }
    moveNs += Since(t0);
    brush.Release(paper, PathX(kMoves - 1), y, t += 200);

    // The same pieces planned, each on the disc the last one laid (in
    // floats: this paper lies well within their reach).
    const auto t1 = Clock::now();
    for (const TTaper& piece : pieces) {
      const TTaperShape shape(piece);
      const TDisc laid{piece.X0, piece.Y0, piece.R0};
      const TRowPlanner<F4> planner(shape, clip, &laid);
      TRowPlans plans;
      const TRowsWithin within(shape, clip);
      for (int rows = within.Top; rows < within.Bottom; rows += TRowPlans::kRows) {
        planner.Plan(rows, &plans);
        benchmark::DoNotOptimize(plans);
      }
    }
    planNs += Since(t1);

    // And planned with their edge pixels' coverage.
    const auto t2 = Clock::now();
    CountOnly counted;
    for (const TTaper& piece : pieces) {
      const TDisc laid{piece.X0, piece.Y0, piece.R0};
      RasterTaper(TTaperShape(piece), clip, counted, &laid);
    }
    benchmark::DoNotOptimize(counted.pixels);
    coverNs += Since(t2);

    // The classic brush's segments over the same path.
    const auto t3 = Clock::now();
    classic.MoveTo(kStartX, y);
    for (int i = 0; i < kMoves; ++i) {
      classic.LineTo(PathX(i), y);
      benchmark::DoNotOptimize(classic.TakeDirty());
    }
    classicNs += Since(t3);
  }
  const double moves = double(state.iterations()) * kMoves;
  state.counters["brush"] = settings.BrushSize;
  state.counters["move_ns"] = moveNs / moves;
  state.counters["plan_ns"] = planNs / moves;
  state.counters["cover_ns"] = coverNs / moves;
  state.counters["plan_share"] = planNs / moveNs;
  state.counters["cover_share"] = coverNs / moveNs;
  state.counters["classic_ns"] = classicNs / moves;
  state.counters["move_vs_classic"] = moveNs / classicNs;
  state.counters["plan_vs_classic"] = planNs / classicNs;
  state.counters["cover_vs_classic"] = coverNs / classicNs;
}
BENCHMARK(BM_InkParts)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
