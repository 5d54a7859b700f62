// The model's cost from typed characters to its pixels, and 添削's, for a
// sheet of six dense characters on a full-HD paper:
//   BM_TehonModel  looking up the glyphs, laying out the cells, writing the
//                  events and drawing them with the ink brush; counters give
//                  the writing's and the drawing's shares and the events;
//   BM_Tensaku     matching the learner's strokes (the model's own hand read
//                  back from its events, with every fourth stroke left out
//                  and one written backwards, so every kind of pairing runs)
//                  against the model, as a multiple of writing the model's
//                  events (vs_write), which runs in the same benchmark.
//   talven_bench --benchmark_filter='Tehon|Tensaku'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "core/model_writer.h"
#include "core/practice_cells.h"
#include "core/stroke_data.h"
#include "core/stroke_matcher.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920, kHeight = 1080;
// Six characters of many strokes each (29, 20, 20, 20, 20, 5).
constexpr char32_t kText[] = U"鬱議護響競永";

double Since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void BM_TehonModel(benchmark::State& state) {
  const int count = int(state.range(0));
  double writeMs = 0, drawMs = 0;
  std::size_t events = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    const std::vector<TGlyph> glyphs = FindGlyphs(std::u32string_view(kText, std::size_t(count)));
    const TModelWriting model = WriteModel(glyphs, LayOutCells(kWidth, kHeight, count));
    const Clock::time_point t1 = Clock::now();
    TBitmap layer(kWidth, kHeight);
    DrawModel(layer, model);
    benchmark::DoNotOptimize(layer.Pixels());
    writeMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    drawMs += Since(t1);
    events = model.Events.size();
  }
  const double n = double(state.iterations());
  state.counters["write_ms"] = writeMs / n;
  state.counters["draw_ms"] = drawMs / n;
  state.counters["events"] = double(events);
}
BENCHMARK(BM_TehonModel)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_Tensaku(benchmark::State& state) {
  const std::vector<TCell> cells = LayOutCells(kWidth, kHeight, 6);
  const std::vector<TGlyph> glyphs = FindGlyphs(kText);
  const TModelWriting model = WriteModel(glyphs, cells);
  std::vector<TWrittenStroke> written;
  for (const TModelStroke& s : model.Strokes) {
    if (s.Stroke % 4 == 0) continue;
    TWrittenStroke w;
    for (std::size_t e = s.FirstEvent; e < s.EndEvent; ++e)
      w.Points.push_back({model.Events[e].X + 0.5, model.Events[e].Y + 0.5});
    if (s.Stroke == 2) std::reverse(w.Points.begin(), w.Points.end());
    written.push_back(std::move(w));
  }
  double matchMs = 0, writeMs = 0;
  int good = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    const TTensaku result = MatchStrokes(glyphs, cells, written, TStrictness::Normal);
    matchMs += Since(t0);
    good = result.Good;
    t0 = Clock::now();
    benchmark::DoNotOptimize(WriteModel(glyphs, cells).Events.data());
    writeMs += Since(t0);
  }
  const double n = double(state.iterations());
  state.counters["match_ms"] = matchMs / n;
  state.counters["vs_write"] = matchMs / std::max(writeMs, 1e-9);
  state.counters["good"] = good;
}
BENCHMARK(BM_Tensaku)->Unit(benchmark::kMillisecond);

}  // namespace
