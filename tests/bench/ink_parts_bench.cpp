// Where the ink brush's movement handler spends its time, on a 1920 x 1080
// paper at the five brush sizes (arguments: step, size box item), on two
// paths of 100 moves every 8 ms:
//   step 4  4 px a move, 50 moves one way and 50 back (BM_InkVsClassicMove's
//           and the ink-against-libmypaint bench's path);
//   step 1  1 px a move straight on, a slow hand (about the 100 px/s path).
// A movement lays two pieces, the belly's path and the tip's, each a tapered
// segment with the paper's grain on its edge, started on the disc the last
// movement ended with (whole footprints are laid only at rests and where the
// two paths run apart, which these paths do not); a slow hand's 1 px move is
// laid with the next one. Counters, per move:
//   move_ns   the whole handler, TInkBrush::Move;
//   plan_ns   the rows' planning alone, for both pieces;
//   cover_ns  planning and the edge pixels' coverage with the grain, nothing
//             laid;
//   edge_px, run_px  the edge pixels whose coverage is worked out and the
//             wholly covered pixels, both pieces together, before the mask
//             leaves out what is covered in full already;
//   classic_ns  the classic brush's line for the same moves (its width for
//             the step at this size), on its own paper.
// Laying the ink (mask, blend, streaks) is the rest: move - cover. The shares
// of the handler and each as a multiple of the classic line are given too, e.g.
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
  std::int64_t edges = 0, runs = 0;
  void Run(int, int x0, int x1) { runs += x1 - x0; }
  void Edges(const int*, const int*, const std::uint8_t*, int n) { edges += n; }
};

// The stroke's path from (kStartX, kRowY): PathX(step, i) is x after move i.
constexpr int kStartX = 200, kRowY = 500;
int PathX(int step, int i) {
  if (step != 4) return kStartX + step * (i + 1);
  const int out = std::min(i + 1, kMoves / 2), back = i + 1 - out;
  return kStartX + 4 * (out - back);
}

double Since(Clock::time_point t0) {
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

// One movement's two pieces: the belly's path and the tip's, each on the
// disc it starts from.
struct TPieces {
  TTaper Belly, Tip;
};

TPieces PiecesOf(const TDroplet& from, const TDroplet& to) {
  return {{from.BX, from.BY, from.BR, to.BX, to.BY, to.BR},
          {from.TX, from.TY, from.TR, to.TX, to.TY, to.TR}};
}

template <class Each>
void EachPiece(const std::vector<TPieces>& moves, Each&& each) {
  for (const TPieces& m : moves) {
    for (const TTaper* piece : {&m.Belly, &m.Tip}) {
      const TTaperShape shape(*piece, kInkEdgeGrain);
      const TDisc laid{piece->X0, piece->Y0, piece->R0};
      each(shape, laid);
    }
  }
}

void BM_InkParts(benchmark::State& state) {
  const int step = int(state.range(0));
  TBitmap paper(1920, 1080);
  const TRect clip{0, 0, paper.Width(), paper.Height()};
  TInkSettings settings;
  settings.BrushSize = kBrushSizes[state.range(1)];
  TInkBrush brush;
  std::int64_t t = 0;
  double moveNs = 0, planNs = 0, coverNs = 0, classicNs = 0;
  std::int64_t edges = 0, runs = 0;
  std::vector<TPieces> moves;
  TBitmap classicPaper(paper.Width(), paper.Height());
  TCanvas classic(&classicPaper);
  classic.Pen.SetWidth(SpeedWidth(step, settings.BrushSize));
  classic.MoveTo(kStartX, kRowY);
  classic.LineTo(PathX(step, 0), kRowY);  // the paper made its own before the timing
  for (auto _ : state) {
    // The stroke, timed move by move, its pieces kept.
    const int y = kRowY;
    brush.Press(paper, settings, kStartX, y, t += 1000, kPressureOne);
    moves.clear();
    const auto t0 = Clock::now();
    TDroplet from = brush.Footprint();
    for (int i = 0; i < kMoves; ++i) {
      // A move that laid nothing waits to be laid with the next one.
      if (brush.Move(paper, PathX(step, i), y, t += 8, kPressureOne).IsEmpty()) continue;
      moves.push_back(PiecesOf(from, brush.Footprint()));
      from = brush.Footprint();
    }
    moveNs += Since(t0);
    brush.Release(paper, PathX(step, kMoves - 1), y, t += 200);

    // The same pieces planned (in floats: this paper lies well within their
    // reach).
    const auto t1 = Clock::now();
    EachPiece(moves, [&](const TTaperShape& shape, const TDisc& laid) {
      const TRowPlanner<F4> planner(shape, clip, &laid);
      TRowPlans plans;
      const TRowsWithin within(shape, clip);
      for (int rows = within.Top; rows < within.Bottom; rows += TRowPlans::kRows) {
        planner.Plan(rows, &plans);
        benchmark::DoNotOptimize(plans);
      }
    });
    planNs += Since(t1);

    // And planned with their edge pixels' coverage.
    const auto t2 = Clock::now();
    CountOnly counted;
    EachPiece(moves, [&](const TTaperShape& shape, const TDisc& laid) {
      RasterTaper(shape, clip, counted, &laid);
    });
    benchmark::DoNotOptimize(counted);
    coverNs += Since(t2);
    edges += counted.edges, runs += counted.runs;

    // The classic brush's segments over the same path.
    const auto t3 = Clock::now();
    classic.MoveTo(kStartX, y);
    for (int i = 0; i < kMoves; ++i) {
      classic.LineTo(PathX(step, i), y);
      benchmark::DoNotOptimize(classic.TakeDirty());
    }
    classicNs += Since(t3);
  }
  const double n = double(state.iterations()) * kMoves;
  state.counters["brush"] = settings.BrushSize;
  state.counters["move_ns"] = moveNs / n;
  state.counters["plan_ns"] = planNs / n;
  state.counters["cover_ns"] = coverNs / n;
  state.counters["edge_px"] = double(edges) / n;
  state.counters["run_px"] = double(runs) / n;
  state.counters["plan_share"] = planNs / moveNs;
  state.counters["cover_share"] = coverNs / moveNs;
  state.counters["classic_ns"] = classicNs / n;
  state.counters["move_vs_classic"] = moveNs / classicNs;
  state.counters["cover_vs_classic"] = coverNs / classicNs;
}
BENCHMARK(BM_InkParts)
    ->ArgsProduct({{4, 1}, {0, 1, 2, 3, 4}})
    ->ArgNames({"step", "size"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
