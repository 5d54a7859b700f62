// What the guide and the model add to a repaint of the paper: a stroke
// segment's update rectangle (48 x 48, where the 米字 guide's diagonal and
// centre lines cross, inside the model's dark part) on a 3840x2100 paper,
// painted as the paper control paints it (the sheet's pixels, then the
// aids), against Qt's painter drawing the sheet's pixels alone in the same
// run. Counters give the ratios with their targets in the label.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <ctime>
#include <string>

#include "bench_app.h"
#include "practice/practice_aids.h"

namespace {

// The thread's own CPU time: on a busy machine the wall clock counts the
// time other programs run, and that lands on either side at random.
double Now() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr int kWidth = 3840, kHeight = 2100;

void PaintWithAids(benchmark::State& state, bool guide, bool model, double target) {
  EnsureApplication();
  QWidget paper;
  paper.resize(kWidth, kHeight);
  TPracticeAids aids(&paper);
  if (guide) aids.SetGuide(TGuide::Star);
  if (model) {
    QImage picture(2000, 1500, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(500, 300, 1000, 900, Qt::black);
    aids.SetModel(picture, paper.size());
  }
  QImage sheet(kWidth, kHeight, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter(&sheet).fillRect(0, 1000, kWidth, 20, Qt::black);  // a stroke across
  QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  const QRect all(0, 0, kWidth, kHeight);
  {
    QPainter warm(&screen);
    aids.Paint(warm, all, sheet);
  }
  double aided = 0, plain = 0;
  int i = 0;
  for (auto _ : state) {
    // Along the diagonal, across the centre.
    const int x = kWidth / 2 - 200 + (i % 400), y = x * kHeight / kWidth;
    ++i;
    const QRect area(x - 24, y - 24, 48, 48);
    QPainter painter(&screen);
    auto paintAided = [&] {
      const double t0 = Now();
      painter.drawImage(area.topLeft(), sheet, area);
      aids.Paint(painter, area, sheet);
      aided += Now() - t0;
    };
    auto paintPlain = [&] {
      const double t0 = Now();
      painter.drawImage(area.topLeft(), sheet, area);
      plain += Now() - t0;
    };
    // Alternately first, so that neither always finds the pixels in the
    // cache the other brought them to.
    if (i % 2) {
      paintAided();
      paintPlain();
    } else {
      paintPlain();
      paintAided();
    }
  }
  const double ratio = aided / plain;
  state.counters["aided_ns"] = aided / double(state.iterations()) * 1e9;
  state.counters["sheet_only_ns"] = plain / double(state.iterations()) * 1e9;
  state.counters["vs_sheet_only"] = ratio;
  state.SetLabel("target vs_sheet_only <= " + std::to_string(target).substr(0, 3) + ": " +
                 (ratio <= target ? "met" : "MISSED"));
}

void BM_RepaintNoAid(benchmark::State& state) {
  PaintWithAids(state, false, false, 1.1);
}
void BM_RepaintGuide(benchmark::State& state) {
  PaintWithAids(state, true, false, 4.0);
}
void BM_RepaintModel(benchmark::State& state) {
  PaintWithAids(state, false, true, 5.0);
}
void BM_RepaintModelAndGuide(benchmark::State& state) {
  PaintWithAids(state, true, true, 7.0);
}
BENCHMARK(BM_RepaintNoAid)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RepaintGuide)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RepaintModel)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RepaintModelAndGuide)->Unit(benchmark::kNanosecond);

}  // namespace
