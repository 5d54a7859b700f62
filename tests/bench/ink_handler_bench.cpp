// The ink brush's movement handler against the classic brush's in the same
// run, at each of the five brush sizes (the argument: the size box's item).
// One window takes both brushes in turns: per iteration one stroke of 100
// movements with each, 4 px every 8 ms (a hand at 500 px/s) over the same
// path, every movement with its changed rectangle repainted. Only the
// movements are timed; the classic stroke starts past its ramp. A second case
// times the ink brush run dry, in streaks, against the same classic strokes.
// Counters give the ratio; it is for reading only - the ink brush's cost
// target is set against a peer doing the same work (ink_vs_mypaint_bench).
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QTemporaryDir>
#include <chrono>

#include "app/main_form.h"
#include "app/program_dir.h"
#include "app/startup.h"
#include "bench_app.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMoves = 100;

// The timed movements of one stroke along row y, in ns.
double Stroke(TMainForm* form, TBrushModel model, int y, std::int64_t& t, double inkUsed) {
  form->SetBrushModel(model);
  form->HanshiMouseDown(mbLeft, 200, y, {t += 1000, kPressureOne});
  form->Hanshi->RepaintChanged();
  int x = 200;
  if (model == bmClassic) {
    for (int i = 0; i < 12; ++i) form->HanshiMouseMove(x += 4, y, {t += 8, kPressureOne});
  } else if (inkUsed > 0) {
    // Used up on a long fast path off the paper, then back: a dry brush.
    form->HanshiMouseMove(x, y - 4000, {t += 8, kPressureOne});
    for (double used = 0; used < inkUsed; used += 200)
      form->HanshiMouseMove(x, y - 4000 + int(used) % 400, {t += 8, kPressureOne});
    form->HanshiMouseMove(x, y, {t += 8, kPressureOne});
  }
  form->Hanshi->RepaintChanged();
  const auto t0 = Clock::now();
  for (int i = 0; i < kMoves; ++i) {
    x += i < kMoves / 2 ? 4 : -4;
    form->HanshiMouseMove(x, y, {t += 8, kPressureOne});
    form->Hanshi->RepaintChanged();
  }
  const auto t1 = Clock::now();
  form->HanshiMouseUp(mbLeft, x, y, {t += 200, kPressureOne});
  form->Hanshi->RepaintChanged();
  return std::chrono::duration<double, std::nano>(t1 - t0).count();
}

void InkVsClassic(benchmark::State& state, double inkUsed) {
  EnsureApplication();
  QTemporaryDir settings;
  OverrideProgramDirForTesting(settings.path());
  TMainForm* form = CreateProgramWindows();
  form->SetClientSize(1920, 1080);
  form->ComboBox1->setCurrentIndex(int(state.range(0)));
  form->ComboBox1Change();
  std::int64_t t = 0;
  double classic = 0, ink = 0;
  for (auto _ : state) {
    classic += Stroke(form, bmClassic, 500, t, 0);
    ink += Stroke(form, bmSumi, 500, t, inkUsed);
  }
  const double moves = double(state.iterations()) * kMoves;
  const double ratio = ink / classic;
  state.counters["brush"] = form->BrushSize;
  state.counters["classic_ns"] = classic / moves;
  state.counters["ink_ns"] = ink / moves;
  state.counters["ink_vs_classic"] = ratio;
  DestroyProgramWindows();
}

void BM_InkVsClassicMove(benchmark::State& state) {
  InkVsClassic(state, 0);
}
BENCHMARK(BM_InkVsClassicMove)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_DryInkVsClassicMove(benchmark::State& state) {
  InkVsClassic(state, 2000);
}
BENCHMARK(BM_DryInkVsClassicMove)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
