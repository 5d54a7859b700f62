// What the guide and the model add to a repaint of the paper: a stroke
// segment's update rectangle (48 x 48, where the 米字 guide's diagonal and
// centre lines cross) on a 3840x2100 paper, painted as the paper control
// paints it (the sheet's pixels, then the aids), against Qt's painter drawing
// the sheet's pixels alone in the same run. Counters give the ratios with
// their targets in the label.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <chrono>
#include <string>

#include "bench_app.h"
#include "practice/practice_aids.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

constexpr int kWidth = 3840, kHeight = 2100;

void PaintWithAids(benchmark::State& state, bool guide, bool model) {
  EnsureApplication();
  QWidget paper;
  paper.resize(kWidth, kHeight);
  TPracticeAids aids(&paper);
  if (guide) aids.SetGuide(TGuide::Star);
  if (model) {
    QImage picture(2000, 1500, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(500, 300, 1000, 900, Qt::black);
    aids.SetModel(picture);
  }
  QImage sheet(kWidth, kHeight, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  const QRect all(0, 0, kWidth, kHeight);
  {
    QPainter warm(&screen);
    aids.Paint(warm, all, all);  // the faded, fitted model is made once
  }
  double aided = 0, plain = 0;
  int i = 0;
  for (auto _ : state) {
    // Along the diagonal, across the centre.
    const int x = kWidth / 2 - 200 + (i % 400), y = x * kHeight / kWidth;
    ++i;
    const QRect area(x - 24, y - 24, 48, 48);
    QPainter painter(&screen);
    const auto t0 = Clock::now();
    painter.drawImage(area.topLeft(), sheet, area);
    aids.Paint(painter, area, all);
    const auto t1 = Clock::now();
    painter.drawImage(area.topLeft(), sheet, area);
    const auto t2 = Clock::now();
    aided += Seconds(t1 - t0), plain += Seconds(t2 - t1);
  }
  const double ratio = aided / plain;
  const double target = guide || model ? 4.0 : 1.1;
  state.counters["aided_ns"] = aided / double(state.iterations()) * 1e9;
  state.counters["sheet_only_ns"] = plain / double(state.iterations()) * 1e9;
  state.counters["vs_sheet_only"] = ratio;
  state.SetLabel("target vs_sheet_only <= " + std::to_string(target).substr(0, 3) + ": " +
                 (ratio <= target ? "met" : "MISSED"));
}

void BM_RepaintNoAid(benchmark::State& state) {
  PaintWithAids(state, false, false);
}
void BM_RepaintGuide(benchmark::State& state) {
  PaintWithAids(state, true, false);
}
void BM_RepaintModelAndGuide(benchmark::State& state) {
  PaintWithAids(state, true, true);
}
BENCHMARK(BM_RepaintNoAid)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RepaintGuide)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RepaintModelAndGuide)->Unit(benchmark::kNanosecond);

}  // namespace
