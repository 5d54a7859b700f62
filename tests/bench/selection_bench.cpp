// One selection drag step through the real main window (a pointer movement
// in selection mode: the whole snapshot copied over the paper, then the new
// frame) against a plain memcpy of the same bytes into memory that is
// already mapped, both timed in the same iterations.
// Counters: step_us, memcpy_us and vs_memcpy (step / memcpy), with the
// target in the benchmark's label.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/program_dir.h"
#include "app/startup.h"
#include "bench_app.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_SelectionDragStep(benchmark::State& state, int width, int height, double target) {
  EnsureApplication();
  QTemporaryDir settings;  // the window writes its placement there
  OverrideProgramDirForTesting(settings.path());
  TMainForm* form = CreateProgramWindows();
  form->SetClientSize(width, height);
  if (form->Hanshi->Picture().Width() != width || form->Hanshi->Picture().Height() != height) {
    state.SkipWithError("the paper did not take the requested size");
    DestroyProgramWindows();
    return;
  }
  form->SpeedButton8Click();
  form->HanshiMouseDown(mbLeft, 40, 30);
  form->HanshiMouseMove(200, 150);  // the first step gives the paper its own store

  const std::size_t bytes = std::size_t(width) * height * 4;
  std::vector<std::uint32_t> from(bytes / 4, 0xFFFFFFFFu), to(bytes / 4, 0);  // touched: mapped
  double step = 0, plain = 0;
  int i = 0;
  for (auto _ : state) {
    const int x = 200 + (i & 63), y = 150 + (i & 31);
    ++i;
    const auto t0 = Clock::now();
    form->HanshiMouseMove(x, y);
    const auto t1 = Clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    step += Seconds(t1 - t0), plain += Seconds(t2 - t1);
    form->Hanshi->Canvas().TakeDirty();  // as the repaint after each event would
  }
  const double n = double(state.iterations());
  state.counters["step_us"] = step / n * 1e6;
  state.counters["memcpy_us"] = plain / n * 1e6;
  state.counters["vs_memcpy"] = step / plain;
  state.SetLabel("target vs_memcpy <= " + std::to_string(target).substr(0, 3) + ": " +
                 (step / plain <= target ? "met" : "MISSED"));
  state.SetBytesProcessed(std::int64_t(n) * std::int64_t(bytes));
  DestroyProgramWindows();
}

BENCHMARK_CAPTURE(BM_SelectionDragStep, 3840x2160, 3840, 2160, 1.2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SelectionDragStep, 588x464, 588, 464, 1.3)->Unit(benchmark::kMicrosecond);

}  // namespace
