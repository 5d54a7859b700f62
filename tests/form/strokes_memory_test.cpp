// Six hours of continuous drawing at 1000 Hz, as the main window records
// it: the kept strokes fold at their bound and give their memory back, and
// 筆順を保存 at the end writes the file without holding its text.
#include "app/event_record.h"
#include "strokes_fixture.h"
#include "tests/support/peak_memory.h"

namespace {

TEST_F(StrokesTest, ASixHourSessionStaysLeanAndSavesInLittleMemory) {
  const std::size_t start = peakmemory::Reset();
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
  // The 64 MB bound and what the allocator keeps beside it.
  EXPECT_LT(peakmemory::GrowthSince(start), std::size_t{80} << 20) << "peak while drawing";
  const std::size_t before = peakmemory::Reset();
  SaveStrokes(Path("long.txt"));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  EXPECT_GT(QFileInfo(Path("long.txt")).size(), qint64{20} << 20);
  EXPECT_LT(peakmemory::GrowthSince(before), std::size_t{8} << 20) << "peak while saving";
  QFile::remove(Path("long.txt"));
}

}  // namespace
