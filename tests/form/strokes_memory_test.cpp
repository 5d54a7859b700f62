// Six hours of continuous drawing at 1000 Hz, as the main window records
// it: the kept strokes fold at their bound and give their memory back, and
// 筆順を保存 at the end writes the file without holding its text.
#include <cstring>
#include <fstream>

#include "app/event_record.h"
#include "strokes_fixture.h"

namespace {

// The resident memory now (VmRSS) or at its peak since the last reset
// (VmHWM), in bytes.
std::size_t Memory(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(key)) return std::stoul(line.substr(std::strlen(key))) * 1024;
  return 0;
}
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

TEST_F(StrokesTest, ASixHourSessionStaysLeanAndSavesInLittleMemory) {
  ResetPeak();
  const std::size_t start = Memory("VmRSS:");
  TPointerInfo info{0, kPressureOne};
  std::int64_t t = 1'000'000;
  for (int stroke = 0; stroke < 10'800; ++stroke) {  // strokes of two seconds
    info.TimeMs = ++t;
    RecordPointerEvent("down", 100, 100, info);
    for (int i = 0; i < 1998; ++i) {
      info.TimeMs = ++t;
      RecordPointerEvent("move", 100 + i % 200, 100 + (i * 7) % 150, info);
    }
    info.TimeMs = ++t;
    RecordPointerEvent("up", 100, 100, info);
  }
  const std::size_t drawn = Memory("VmHWM:");
  // The 64 MB bound and what the allocator keeps beside it.
  EXPECT_LT(drawn - start, std::size_t{80} << 20) << "peak while drawing";
  ResetPeak();
  const std::size_t before = Memory("VmRSS:");
  SaveStrokes(Path("long.txt"));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  EXPECT_GT(QFileInfo(Path("long.txt")).size(), qint64{20} << 20);
  EXPECT_LT(Memory("VmHWM:") - before, std::size_t{8} << 20) << "peak while saving";
  QFile::remove(Path("long.txt"));
}

}  // namespace
