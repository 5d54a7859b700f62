// What showing the whole 半紙 through the paper's view costs, as a zoom or a
// scroll does: the window's 3840 x 2108 pixels composed from a 1458 x 2004
// sheet with strokes across it (scaled, the surround around it), against a
// plain copy of that many pixels in the same run, the copy the screen's
// shared-memory put makes of them. Counters give the ratio with its target
// in the label: composing adds at most one such copy, so the view reaches
// the screen within twice a bare put.
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/paper_view.h"
#include "core/canvas.h"

namespace {

double Now() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr int kViewW = 3840, kViewH = 2108;
constexpr int kSheetW = 1458, kSheetH = 2004;

TBitmap SheetWithStrokes() {
  TBitmap sheet(kSheetW, kSheetH);
  TCanvas canvas(&sheet);
  canvas.Pen.Color = clBlack;
  canvas.Pen.SetWidth(30);
  for (int i = 0; i < 12; ++i) {
    canvas.MoveTo(100 + 100 * i, 100);
    canvas.LineTo(1400 - 90 * i, 1900);
  }
  return sheet;
}

// percent 0: fitted.
void ComposeView(benchmark::State& state, int percent) {
  const TBitmap sheet = SheetWithStrokes();
  TSheetView view(kSheetW, kSheetH, kViewW, kViewH);
  if (percent) view.ZoomTo(percent, kViewW / 2, kViewH / 2);
  view.ScrollTo(view.ScrollMaxX() / 2, view.ScrollMaxY() / 2);
  const TViewAids none;
  std::vector<std::uint32_t> out(std::size_t(kViewW) * kViewH), copy(out.size());
  // Only the part over the sheet is composed: the server fills the rest.
  const TRect on = view.SheetOnWindow();
  const QRect area =
      QRect(on.Left, on.Top, on.Width(), on.Height()).intersected(QRect(0, 0, kViewW, kViewH));
  const std::vector<std::uint32_t> source(out.size(), 0xFFFFFFFFu);
  double composed = 0, copied = 0;
  int i = 0;
  for (auto _ : state) {
    auto compose = [&] {
      const double t0 = Now();
      TViewComposer composer(view, sheet, area, kSurroundPixel, none);
      composer.Rows(0, area.height(), out.data());
      benchmark::DoNotOptimize(out.data());
      composed += Now() - t0;
    };
    auto plain = [&] {
      const double t0 = Now();
      std::memcpy(copy.data(), source.data(), copy.size() * sizeof(std::uint32_t));
      benchmark::DoNotOptimize(copy.data());
      copied += Now() - t0;
    };
    // Alternately first, so that neither always finds the cache as the
    // other left it.
    if (++i % 2) {
      compose();
      plain();
    } else {
      plain();
      compose();
    }
  }
  const double ratio = composed / copied;
  state.counters["compose_us"] = composed / double(state.iterations()) * 1e6;
  state.counters["window_copy_us"] = copied / double(state.iterations()) * 1e6;
  state.counters["vs_window_copy"] = ratio;
  state.SetLabel(std::string("target vs_window_copy <= 1.0: ") + (ratio <= 1.0 ? "met" : "MISSED"));
}

void BM_ViewFitted(benchmark::State& state) {
  ComposeView(state, 0);
}
void BM_View25(benchmark::State& state) {
  ComposeView(state, 25);
}
void BM_View100(benchmark::State& state) {
  ComposeView(state, 100);
}
void BM_View400(benchmark::State& state) {
  ComposeView(state, 400);
}
BENCHMARK(BM_ViewFitted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View400)->Unit(benchmark::kMillisecond);

}  // namespace
