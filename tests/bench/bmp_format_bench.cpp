// BMP save and load of a 3840x2160 picture against plain fwrite/fread of the
// same bytes and against Qt's BMP handler, all timed in the same iterations.
// Counters: ours_ms, plain_ms, qt_ms (medians over the iterations, which
// hold up on a busy machine), vs_plain (ours / plain) and qt_x (Qt / ours).
// Files go to /dev/shm when it exists, so the disk does not drown the
// codec's own cost.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/bmp_format.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160;

class BenchDir {
 public:
  BenchDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
    std::string pattern = base + "/talven-bmp-bench.XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BenchDir() {
    for (const char* name : {"ours.bmp", "plain.bmp", "qt.bmp"}) std::remove(File(name).c_str());
    rmdir(path_.c_str());
  }
  std::string File(const char* name) const { return path_ + "/" + name; }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

BenchDir& Dir() {
  static BenchDir dir;
  return dir;
}

const TBitmap& Picture() {
  static const TBitmap picture = [] {
    TBitmap p(kWidth, kHeight);
    std::uint32_t* px = p.MutablePixels();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        px[std::size_t(y) * kWidth + x] = ToPixel(RGB(x, y, (x * y) >> 6));
    return p;
  }();
  return picture;
}

template <typename F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Times {
  std::vector<double> ours, plain, qt;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void Report(benchmark::State& state, const Times& t) {
  const double ours = Median(t.ours), plain = Median(t.plain), qt = Median(t.qt);
  state.counters["ours_ms"] = ours * 1e3;
  state.counters["plain_ms"] = plain * 1e3;
  state.counters["qt_ms"] = qt * 1e3;
  state.counters["vs_plain"] = ours / plain;
  state.counters["qt_x"] = qt / ours;
}

void BM_BmpSave(benchmark::State& state) {
  const int bits = int(state.range(0));
  if (!Dir().ok()) return state.SkipWithError("no temporary directory");
  const TBitmap& picture = Picture();
  const std::vector<std::uint8_t> bytes = EncodeBmp(picture, bits);
  const QImage view(reinterpret_cast<const uchar*>(picture.Pixels()), kWidth, kHeight, kWidth * 4,
                    QImage::Format_RGB32);
  const std::string ours = Dir().File("ours.bmp"), plain = Dir().File("plain.bmp"),
                    qt = Dir().File("qt.bmp");
  Times t;
  for (auto _ : state) {
    t.ours.push_back(Seconds([&] { SaveBmpFile(ours, picture, bits); }));
    state.SetIterationTime(t.ours.back());
    t.plain.push_back(Seconds([&] {
      FILE* f = std::fopen(plain.c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }));
    t.qt.push_back(Seconds([&] { view.save(QString::fromStdString(qt), "BMP"); }));
  }
  Report(state, t);
}
BENCHMARK(BM_BmpSave)->Arg(32)->Arg(24)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ours loads into a bitmap that already has the picture's size, as the
// program reloads its paper.
void BM_BmpLoad(benchmark::State& state) {
  const int bits = int(state.range(0));
  if (!Dir().ok()) return state.SkipWithError("no temporary directory");
  const std::string path = Dir().File("ours.bmp");
  SaveBmpFile(path, Picture(), bits);
  struct stat st;
  stat(path.c_str(), &st);
  std::vector<char> buffer(std::size_t(st.st_size));
  TBitmap target(kWidth, kHeight);
  QImage image;
  Times t;
  for (auto _ : state) {
    t.ours.push_back(Seconds([&] { LoadBmpFile(path, target); }));
    state.SetIterationTime(t.ours.back());
    t.plain.push_back(Seconds([&] {
      FILE* f = std::fopen(path.c_str(), "rb");
      benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
      std::fclose(f);
    }));
    t.qt.push_back(Seconds([&] { image.load(QString::fromStdString(path), "BMP"); }));
  }
  if (target.Pixel(kWidth - 1, kHeight - 1) != Picture().Pixel(kWidth - 1, kHeight - 1) ||
      image.width() != kWidth)
    return state.SkipWithError("picture read back wrong");
  Report(state, t);
}
BENCHMARK(BM_BmpLoad)->Arg(32)->Arg(24)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
