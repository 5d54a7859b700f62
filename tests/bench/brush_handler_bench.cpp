// The brush's pointer handlers through the real main window, against the
// bare canvas on the same work in the same run:
// - one movement in the speed phase (a width-33 segment of 4 px, the dirty
//   rectangle marked for repaint) versus the canvas LineTo of that segment;
// - a press (the undo snapshot) on a 3840x2160 paper versus a 588x464 one;
// - a press and its first segment versus a later segment of a stroke, on
//   3840x2160, for both brushes: the snapshot copies no paper.
// Counters give the ratios with their targets in the label.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <string>

#include "app/main_form.h"
#include "app/program_dir.h"
#include "app/startup.h"
#include "bench_app.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

struct FormOnPaper {
  QTemporaryDir settings;
  TMainForm* form;
  FormOnPaper(int width, int height) {
    EnsureApplication();
    OverrideProgramDirForTesting(settings.path());
    form = CreateProgramWindows();
    form->SetClientSize(width, height);
  }
  ~FormOnPaper() { DestroyProgramWindows(); }
};

// Pointer position i of a walk that goes back and forth over the paper in
// 4 px steps, so every segment has the speed width 33 for brush 30.
int WalkX(int i) {
  return 200 + 4 * (i % 800 < 400 ? i % 400 : 400 - i % 400);
}

void BM_MoveHandlerVsLineTo(benchmark::State& state) {
  FormOnPaper paper(3840, 2160);
  TMainForm* form = paper.form;
  form->HanshiMouseDown(mbLeft, WalkX(0), 1000);
  int i = 1;
  for (; i <= 12; ++i) form->HanshiMouseMove(WalkX(i), 1000);  // past the ramp
  TBitmap bare(3840, 2160);
  TCanvas canvas(&bare);
  canvas.Pen.SetWidth(33);

  double handler = 0, lineTo = 0;
  for (auto _ : state) {
    const int x0 = WalkX(i - 1), x1 = WalkX(i);
    ++i;
    const auto t0 = Clock::now();
    form->HanshiMouseMove(x1, 1000);
    form->Hanshi->RepaintChanged();
    const auto t1 = Clock::now();
    canvas.MoveTo(x0, 1200);
    canvas.LineTo(x1, 1200);
    canvas.TakeDirty();
    const auto t2 = Clock::now();
    handler += Seconds(t1 - t0), lineTo += Seconds(t2 - t1);
  }
  const double ratio = handler / lineTo;
  state.counters["handler_ns"] = handler / double(state.iterations()) * 1e9;
  state.counters["lineto_ns"] = lineTo / double(state.iterations()) * 1e9;
  state.counters["vs_lineto"] = ratio;
  state.SetLabel(std::string("target vs_lineto <= 1.5: ") + (ratio <= 1.5 ? "met" : "MISSED"));
}
BENCHMARK(BM_MoveHandlerVsLineTo)->Unit(benchmark::kNanosecond);

void BM_PressLargeVsSmall(benchmark::State& state) {
  FormOnPaper large(3840, 2160), small(588, 464);
  double onLarge = 0, onSmall = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    large.form->HanshiMouseDown(mbLeft, 10, 10);
    const auto t1 = Clock::now();
    small.form->HanshiMouseDown(mbLeft, 10, 10);
    const auto t2 = Clock::now();
    onLarge += Seconds(t1 - t0), onSmall += Seconds(t2 - t1);
  }
  const double ratio = onLarge / onSmall;
  state.counters["press_4k_ns"] = onLarge / double(state.iterations()) * 1e9;
  state.counters["press_small_ns"] = onSmall / double(state.iterations()) * 1e9;
  state.counters["4k_vs_small"] = ratio;
  state.SetLabel(std::string("target 4k_vs_small <= 1.2: ") + (ratio <= 1.2 ? "met" : "MISSED"));
}
BENCHMARK(BM_PressLargeVsSmall)->Unit(benchmark::kNanosecond);

// Each iteration is a stroke of the same 12 segments past the ramp at a new
// place; the press with its first segment is timed against the stroke's
// last segment. The strokes tile the paper so that each presses on white.
void BM_PressAndFirstSegmentVsLater(benchmark::State& state) {
  FormOnPaper paper(3840, 2160);
  TMainForm* form = paper.form;
  form->SetBrushModel(state.range(0) ? bmSumi : bmClassic);
  double first = 0, later = 0;
  int stroke = 0;
  for (auto _ : state) {
    const int x = 100 + (stroke % 60) * 60, y = 100 + (stroke / 60 % 30) * 65;
    ++stroke;
    const auto t0 = Clock::now();
    form->HanshiMouseDown(mbLeft, x, y);
    form->HanshiMouseMove(x + 4, y);
    form->Hanshi->RepaintChanged();
    const auto t1 = Clock::now();
    for (int i = 2; i <= 12; ++i) form->HanshiMouseMove(x + 4 * i, y);
    form->Hanshi->RepaintChanged();
    const auto t2 = Clock::now();
    form->HanshiMouseMove(x + 52, y);
    form->Hanshi->RepaintChanged();
    const auto t3 = Clock::now();
    form->HanshiMouseUp(mbLeft, x + 52, y);
    QCoreApplication::processEvents();  // the paper's timer after a press
    first += Seconds(t1 - t0), later += Seconds(t3 - t2);
  }
  const double extra = (first - later) / double(state.iterations()) * 1e6;
  state.counters["first_ns"] = first / double(state.iterations()) * 1e9;
  state.counters["later_ns"] = later / double(state.iterations()) * 1e9;
  state.counters["extra_us"] = extra;
  state.SetLabel(std::string(state.range(0) ? "墨の筆" : "標準の筆") +
                 " target extra_us <= 50: " + (extra <= 50 ? "met" : "MISSED"));
}
BENCHMARK(BM_PressAndFirstSegmentVsLater)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
