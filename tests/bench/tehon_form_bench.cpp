// お手本を書く and 添削 on the real main window, as the user waits for them:
// from the command to the paper painted with the model (or the marks), on a
// full-HD paper with six dense characters. The peer in the same run is a
// repaint of the same paper without them.
//   talven_bench --benchmark_filter=TehonForm
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImage>
#include <string>

#include "app/main_form.h"
#include "app/startup.h"
#include "bench_app.h"
#include "core/model_writer.h"
#include "practice/tehon.h"

namespace {

const QString kText = QStringLiteral("鬱議護響競永");

double Ms(const QElapsedTimer& t) {
  return double(t.nsecsElapsed()) * 1e-6;
}

void BM_TehonFormWrite(benchmark::State& state) {
  EnsureApplication();
  TMainForm form;
  form.FormCreate();
  form.SetClientSize(1920, 1080);
  form.SetCellCount(6);
  double written = 0, plain = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    form.SetTehon(kText);
    benchmark::DoNotOptimize(form.Hanshi->grab());
    written += Ms(t);
    form.SetTehon(QStringLiteral("none"));
    t.start();
    benchmark::DoNotOptimize(form.Hanshi->grab());
    plain += Ms(t);
  }
  const double n = double(state.iterations());
  state.counters["shown_ms"] = written / n;
  state.counters["vs_plain_repaint"] = written / plain;
  state.SetLabel(std::string("target shown_ms <= 300: ") + (written / n <= 300 ? "met" : "MISSED"));
}
BENCHMARK(BM_TehonFormWrite)->Unit(benchmark::kMillisecond);

void BM_TehonFormTensaku(benchmark::State& state) {
  EnsureApplication();
  TMainForm form;
  form.FormCreate();
  form.SetClientSize(1920, 1080);
  form.SetCellCount(6);
  form.SetTehon(kText);
  // The learner writes the model's own hand.
  const TModelWriting hand = WriteModel(
      FindGlyphs(U"鬱議護響競永"), LayOutCells(form.Hanshi->width(), form.Hanshi->height(), 6));
  for (const TPenEvent& e : hand.Events) {
    if (e.Kind == TPenEvent::TKind::Down) form.Tehon->Press(e.X, e.Y);
    if (e.Kind == TPenEvent::TKind::Move) form.Tehon->Drag(e.X, e.Y);
    if (e.Kind == TPenEvent::TKind::Up) form.Tehon->Release(e.X, e.Y);
  }
  double judged = 0, plain = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    form.ViewTensaku();
    benchmark::DoNotOptimize(form.Hanshi->grab());
    judged += Ms(t);
    form.Tehon->Input();
    t.start();
    benchmark::DoNotOptimize(form.Hanshi->grab());
    plain += Ms(t);
  }
  const double n = double(state.iterations());
  state.counters["shown_ms"] = judged / n;
  state.counters["vs_plain_repaint"] = judged / plain;
  state.SetLabel(std::string("target shown_ms <= 50: ") + (judged / n <= 50 ? "met" : "MISSED"));
}
BENCHMARK(BM_TehonFormTensaku)->Unit(benchmark::kMillisecond);

}  // namespace
