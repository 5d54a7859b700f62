// Canvas line drawing against Qt's raster painter on the same segment lists,
// and the cost of a copy-on-write snapshot of the paper.
//
// Every case is registered twice, ".../ours/..." and ".../qpainter/...", and
// each iteration draws the whole list. After the run a summary prints the
// time per segment of both and the ratio qpainter/ours, with the target, e.g.
//   talven_bench --benchmark_filter='LineTo|Snapshot' --benchmark_repetitions=5
//
// This file holds the benchmark binary's main(); other bench files add
// benchmarks only.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/canvas.h"

namespace {

struct Segment {
  int x0, y0, x1, y1, width;
};

struct Paper {
  const char* name;
  int width, height;
};
constexpr Paper kSmall{"588x464", 588, 464};
constexpr Paper kLarge{"3840x2160", 3840, 2160};

// (a) A brush stroke: consecutive 4-pixel segments at width 33, a random walk
// whose heading turns slowly and bounces off the paper's edges.
std::vector<Segment> StrokeSegments(const Paper& p) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> turn(-0.3, 0.3);
  std::vector<Segment> segs;
  double x = p.width / 2.0, y = p.height / 2.0, heading = 0.4;
  for (int i = 0; i < 10000; ++i) {
    heading += turn(rng);
    double nx = x + 4 * std::cos(heading), ny = y + 4 * std::sin(heading);
    if (nx < 0 || nx >= p.width) heading = M_PI - heading, nx = x + 4 * std::cos(heading);
    if (ny < 0 || ny >= p.height) heading = -heading, ny = y + 4 * std::sin(heading);
    segs.push_back(
        {int(std::lround(x)), int(std::lround(y)), int(std::lround(nx)), int(std::lround(ny)), 33});
    x = nx, y = ny;
  }
  return segs;
}

// Segments of random direction with lengths in [minLen, maxLen] and widths in
// [minWidth, maxWidth], starting anywhere on the paper.
std::vector<Segment> RandomSegments(const Paper& p, int minLen, int maxLen, int minWidth,
                                    int maxWidth, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> px(0, p.width - 1), py(0, p.height - 1);
  std::uniform_int_distribution<int> len(minLen, maxLen), wid(minWidth, maxWidth);
  std::uniform_real_distribution<double> angle(0, 2 * M_PI);
  std::vector<Segment> segs;
  for (int i = 0; i < 10000; ++i) {
    const int x = px(rng), y = py(rng), l = len(rng);
    const double a = angle(rng);
    segs.push_back({x, y, x + int(std::lround(l * std::cos(a))),
                    y + int(std::lround(l * std::sin(a))), wid(rng)});
  }
  return segs;
}

enum Case { kStroke, kMix, kThin };
const char* const kCaseNames[] = {"stroke_w33_len4", "mix_w0-66_len1-60", "thin_w0-1_len1-400"};

std::vector<Segment> Segments(Case c, const Paper& p) {
  switch (c) {
    case kStroke:
      return StrokeSegments(p);
    case kMix:
      return RandomSegments(p, 1, 60, 0, 66, 99);
    case kThin:
      return RandomSegments(p, 1, 400, 0, 1, 7);
  }
  return {};
}

// Alternating colours so that repeated passes keep changing pixels.
constexpr TColor kInk[2] = {clBlack, RGB(200, 30, 30)};

void BM_Ours(benchmark::State& state, Case c, Paper p) {
  const std::vector<Segment> segs = Segments(c, p);
  TBitmap paper(p.width, p.height);
  TCanvas canvas(&paper);
  int pass = 0;
  for (auto _ : state) {
    canvas.Pen.Color = kInk[pass++ & 1];
    for (const Segment& s : segs) {
      canvas.Pen.SetWidth(s.width);
      canvas.MoveTo(s.x0, s.y0);
      canvas.LineTo(s.x1, s.y1);
    }
    benchmark::DoNotOptimize(paper.Pixels());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(segs.size()));
  state.counters["segments"] = double(segs.size());
}

void BM_QPainter(benchmark::State& state, Case c, Paper p) {
  const std::vector<Segment> segs = Segments(c, p);
  // The painter draws into the same kind of memory as ours: a QImage over a
  // bitmap's pixel store, as the screen shows the paper.
  TBitmap store(p.width, p.height);
  QImage image(reinterpret_cast<uchar*>(store.MutablePixels()), p.width, p.height, p.width * 4,
               QImage::Format_RGB32);
  // One pen per width and colour, made up front: the loop pays only setPen.
  std::vector<QPen> pens[2];
  for (int k = 0; k < 2; ++k)
    for (int w = 0; w <= 66; ++w) {
      const TColor ink = kInk[k];
      QPen pen(QColor(ink & 0xFF, (ink >> 8) & 0xFF, (ink >> 16) & 0xFF), w, Qt::SolidLine,
               Qt::RoundCap);
      pens[k].push_back(pen);
    }
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  int pass = 0;
  for (auto _ : state) {
    const std::vector<QPen>& pen = pens[pass++ & 1];
    int current = -1;
    for (const Segment& s : segs) {
      if (s.width != current) painter.setPen(pen[s.width]), current = s.width;
      painter.drawLine(s.x0, s.y0, s.x1, s.y1);
    }
    benchmark::DoNotOptimize(image.constBits());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(segs.size()));
  state.counters["segments"] = double(segs.size());
}

// Taking a snapshot of the paper: a copy that shares the pixel store. Both
// paper sizes are timed in the same loop, block by block, so that a busy
// machine slows both alike; the counters give nanoseconds per snapshot.
void BM_Snapshot(benchmark::State& state) {
  const TBitmap small(kSmall.width, kSmall.height), large(kLarge.width, kLarge.height);
  constexpr int kCopies = 256;
  std::vector<TBitmap> snapshots(kCopies);
  using Clock = std::chrono::steady_clock;
  Clock::duration spent[2] = {};
  auto takeAll = [&](const TBitmap& paper) {
    const auto start = Clock::now();
    for (TBitmap& s : snapshots) s = paper;
    benchmark::DoNotOptimize(snapshots.data());
    for (TBitmap& s : snapshots) s = TBitmap();
    return Clock::now() - start;
  };
  for (auto _ : state) {
    spent[0] += takeAll(small);
    spent[1] += takeAll(large);
  }
  const double copies = double(state.iterations()) * kCopies;
  state.counters["small_ns"] = std::chrono::duration<double, std::nano>(spent[0]).count() / copies;
  state.counters["large_ns"] = std::chrono::duration<double, std::nano>(spent[1]).count() / copies;
}

void RegisterAll() {
  for (Case c : {kStroke, kMix, kThin})
    for (const Paper& p : {kSmall, kLarge}) {
      const std::string tail = std::string(kCaseNames[c]) + "/" + p.name;
      benchmark::RegisterBenchmark(("LineTo/ours/" + tail).c_str(), BM_Ours, c, p);
      benchmark::RegisterBenchmark(("LineTo/qpainter/" + tail).c_str(), BM_QPainter, c, p);
    }
  benchmark::RegisterBenchmark("Snapshot", BM_Snapshot);
}

// Console output as usual, plus a summary of ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  // The fastest repetition of each benchmark counts (run with
  // --benchmark_repetitions=N on a busy machine); with aggregates only, the
  // median.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      if (run.run_name.str() == "Snapshot") {
        // The fastest repetition, both sizes from the same one.
        const double small = run.counters.at("small_ns"), large = run.counters.at("large_ns");
        if (snapshot_small_ == 0 || small + large < snapshot_small_ + snapshot_large_)
          snapshot_small_ = small, snapshot_large_ = large;
        continue;
      }
      const auto it = run.counters.find("segments");
      if (it == run.counters.end()) continue;
      // CPU nanoseconds per item (segment or snapshot): steadier than wall time
      // when the machine is shared.
      const double ns = run.cpu_accumulated_time * 1e9 / double(run.iterations) / it->second;
      const std::string name = run.run_name.str();
      const auto [at, fresh] = per_item_.try_emplace(name, ns);
      if (!fresh) at->second = median ? ns : std::min(at->second, ns);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::ostream& out = GetOutputStream();
    char line[256];
    out << "\nSummary (CPU ns per segment; ratio = qpainter / ours)\n";
    for (const auto& [name, ours] : per_item_) {
      const std::size_t at = name.find("/ours/");
      if (at == std::string::npos) continue;
      std::string other = name;
      other.replace(at, 6, "/qpainter/");
      const auto q = per_item_.find(other);
      if (q == per_item_.end()) continue;
      const double target = name.find("thin") != std::string::npos ? 5.0 : 4.0;
      const double ratio = q->second / ours;
      std::snprintf(line, sizeof line,
                    "  %-40s ours %8.1f  qpainter %8.1f  ratio %5.2f  (target >= %.0f: %s)\n",
                    name.substr(at + 6).c_str(), ours, q->second, ratio, target,
                    ratio >= target ? "met" : "MISSED");
      out << line;
    }
    if (snapshot_small_ > 0) {
      const double ratio = snapshot_large_ / snapshot_small_;
      std::snprintf(line, sizeof line,
                    "  snapshot %s %.1f ns, %s %.1f ns: ratio large/small %.2f (target <= 1.2: "
                    "%s)\n",
                    kLarge.name, snapshot_large_, kSmall.name, snapshot_small_, ratio,
                    ratio <= 1.2 ? "met" : "MISSED");
      out << line;
    }
    out.flush();
  }

 private:
  std::map<std::string, double> per_item_;
  double snapshot_small_ = 0, snapshot_large_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  // Another output format asked for: the library's own reporter, no summary.
  // (Looked up before Initialize, which takes the flags out of argv.)
  const bool console = std::none_of(argv + 1, argv + argc, [](const char* arg) {
    const std::string a = arg;
    return a.rfind("--benchmark_format=", 0) == 0 && a != "--benchmark_format=console";
  });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (console) {
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
