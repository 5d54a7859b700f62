// Resizing the paper as a window is maximised and restored: 1920x1080 to
// 3840x2160 and back, with a stroke on the paper and an undo snapshot sharing
// its pixels, as after a press. Counters: grow_ms and shrink_ms per resize.
// BM_ResizeFirstMaximise: a 1920x1080 paper grown to 3840x2160 for the first
// time (nothing kept beyond it yet).
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/canvas.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void BM_ResizeMaximiseRestore(benchmark::State& state) {
  TBitmap paper(1920, 1080);
  TCanvas canvas(&paper);
  canvas.Pen.SetWidth(30);
  canvas.MoveTo(100, 100);
  canvas.LineTo(3000, 2000);
  Clock::duration grow{}, shrink{};
  for (auto _ : state) {
    TBitmap snapshot = paper;
    auto start = Clock::now();
    canvas.Resize(3840, 2160);
    grow += Clock::now() - start;
    canvas.LineTo(100, 100);
    canvas.LineTo(3000, 2000);
    snapshot = paper;
    start = Clock::now();
    canvas.Resize(1920, 1080);
    shrink += Clock::now() - start;
    benchmark::DoNotOptimize(paper.Pixels());
  }
  const double n = double(state.iterations());
  state.counters["grow_ms"] = Ms(grow) / n;
  state.counters["shrink_ms"] = Ms(shrink) / n;
}

void BM_ResizeFirstMaximise(benchmark::State& state) {
  Clock::duration grow{};
  for (auto _ : state) {
    TBitmap paper(1920, 1080);
    TCanvas canvas(&paper);
    const auto start = Clock::now();
    canvas.Resize(3840, 2160);
    grow += Clock::now() - start;
    benchmark::DoNotOptimize(paper.Pixels());
  }
  state.counters["grow_ms"] = Ms(grow) / double(state.iterations());
}

}  // namespace

BENCHMARK(BM_ResizeMaximiseRestore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeFirstMaximise)->Unit(benchmark::kMillisecond);
