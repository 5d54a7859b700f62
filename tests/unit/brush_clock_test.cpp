#include "core/brush_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// --- pressure ---------------------------------------------------------------

TEST(PressedWidth, FullPressureIsTheMouseWidthLessNeverWiderFaintAHairline) {
  const int faint = PressureSteps(0.05);
  for (int width = -1; width <= 200; ++width)
    ASSERT_EQ(PressedWidth(width, kPressureOne), width) << width;
  for (int width = 0; width <= 66; ++width) {
    SCOPED_TRACE(width);
    for (int p = 1; p <= kPressureOne; ++p)
      ASSERT_LE(PressedWidth(width, p - 1), PressedWidth(width, p)) << p;
    for (int p = 0; p <= faint; ++p) ASSERT_LE(PressedWidth(width, p), 3) << p;
  }
  EXPECT_EQ(PressedWidth(-1, 300), -1) << "keep the previous width stays a keep";
  // Half pressure keeps most of the width.
  EXPECT_EQ(PressedWidth(35, PressureSteps(0.5)), 25);
}

TEST(PressureSteps, RoundsToTheNearestStepAndClamps) {
  EXPECT_EQ(PressureSteps(1.0), kPressureOne);
  EXPECT_EQ(PressureSteps(0.0), 0);
  EXPECT_EQ(PressureSteps(0.05), 51);
  EXPECT_EQ(PressureSteps(0.5), 512);
  EXPECT_EQ(PressureSteps(1.0 / 1024 * 0.49), 0);
  EXPECT_EQ(PressureSteps(1.5), kPressureOne);
  EXPECT_EQ(PressureSteps(-0.1), 0);
  EXPECT_EQ(PressureSteps(0.0 / 0.0), kPressureOne);
}

// --- time -------------------------------------------------------------------

// Movements at the given gaps after one at time 0; returns the clock.
TBrushClock MovedAt(const std::vector<int>& gaps) {
  TBrushClock clock;
  std::int64_t t = 0;
  clock.Event(t, true);
  for (int gap : gaps) clock.Event(t += gap, true);
  return clock;
}

TEST(BrushClock, ReportIntervalIsTheMedianGapFrom8To50Ms) {
  struct Case {
    const char* device;
    std::vector<int> gaps;
    int interval;
  };
  const Case cases[] = {
      {"none yet", {}, 8},
      {"classic mouse", {8, 8, 8, 8, 8, 8, 8}, 8},
      {"touchpad with jitter", {16, 17, 15, 16, 17, 16, 15}, 16},
      {"1000 Hz with equal stamps", {1, 0, 2, 1, 0, 1, 1}, 8},
      {"a rest among 16 ms reports", {16, 16, 900, 16, 17, 16, 2000}, 16},
      {"slow reports", {30, 31, 29, 30, 30, 30, 30}, 30},
      {"very slow reports", {120, 120, 120}, 50},
  };
  for (const Case& c : cases) EXPECT_EQ(MovedAt(c.gaps).ReportInterval(), c.interval) << c.device;
}

TEST(BrushClock, GapsCountAtMostOneReportInterval) {
  TBrushClock clock = MovedAt({16, 16, 16, 16, 16, 16, 16});
  const std::int64_t t = clock.Now();
  TBrushGap gap = clock.Event(t + 500, true);  // a rest with the button held
  EXPECT_EQ(gap.Raw, 500);
  EXPECT_EQ(gap.Counted, 16);
  gap = clock.Event(t + 510, true);
  EXPECT_EQ(gap.Counted, 10);
  // No time given: one tick after the previous event.
  gap = clock.Event(std::nullopt, true);
  EXPECT_EQ(gap.Raw, 8);
  EXPECT_EQ(clock.Now(), t + 518);
  // A press and a release are no reports of the device: their gaps do not
  // teach the interval.
  TBrushClock clicks;
  for (int i = 0; i < 10; ++i) clicks.Event(i * 300, i % 2 == 0);
  EXPECT_EQ(clicks.ReportInterval(), 8);
}

TEST(BrushClock, TicksCarryTheRestToTheNextGap) {
  TBrushClock clock;
  std::vector<int> ticks;
  for (int counted : {1, 1, 1, 1, 1, 1, 1, 1, 16, 8, 5, 5, 0, 6})
    ticks.push_back(clock.Ticks(TBrushGap{counted, counted}));
  EXPECT_EQ(ticks, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 0, 1, 0, 1}));
  clock.StartTail();
  EXPECT_EQ(clock.Ticks(TBrushGap{7, 7}), 0) << "the tail's time starts at the release";
}

TEST(BrushClock, PathPerTickIsTheSegmentItselfAtEightMs) {
  TBrushClock clock;
  clock.StartStroke();
  // Bit-identical to the segment's length, whatever the length.
  std::uint64_t seed = 12345;
  for (int i = 0; i < 1000; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    const double length = double(seed >> 11) / double(1u << 31);
    ASSERT_EQ(clock.PathPerTick(length, TBrushGap{8, 8}), length);
  }
}

TEST(BrushClock, PathPerTickCoversTheLastEightMs) {
  TBrushClock clock;
  clock.StartStroke();
  EXPECT_EQ(clock.PathPerTick(5, TBrushGap{3, 3}), 5) << "a stroke younger than a tick";
  EXPECT_EQ(clock.PathPerTick(32, TBrushGap{16, 16}), 16) << "half of a 16 ms segment";
  // 1 ms segments: the last eight of them.
  for (int i = 0; i < 20; ++i) clock.PathPerTick(i, TBrushGap{1, 1});
  EXPECT_EQ(clock.PathPerTick(20, TBrushGap{1, 1}), 13 + 14 + 15 + 16 + 17 + 18 + 19 + 20);
  // Equal stamps add path but no time.
  EXPECT_EQ(clock.PathPerTick(3, TBrushGap{0, 0}), 3 + 13 + 14 + 15 + 16 + 17 + 18 + 19 + 20);
  // The oldest segment counts with the share of its time within the tick.
  clock.PathPerTick(12, TBrushGap{6, 6});
  EXPECT_DOUBLE_EQ(clock.PathPerTick(4, TBrushGap{4, 4}), 4 + 12.0 * 4 / 6);
  // A new stroke forgets the old path.
  clock.StartStroke();
  EXPECT_EQ(clock.PathPerTick(2, TBrushGap{1, 1}), 2);
}

TEST(SteadyEventTime, NeverGoesBackAndCrossesTheWrap) {
  TSteadyEventTime steady;
  EXPECT_EQ(steady(1000), 1000);
  EXPECT_EQ(steady(1016), 1016);
  EXPECT_EQ(steady(0), 1016) << "a synthetic event stamped 0";
  EXPECT_EQ(steady(1020), 1020) << "measured from the last real time";
  EXPECT_EQ(steady(1010), 1020);
  TSteadyEventTime wrapping;
  const std::int64_t late = 0xFFFFFFF8;
  EXPECT_EQ(wrapping(late), late);
  EXPECT_EQ(wrapping(8), late + 16) << "the 32-bit clock wrapped";
}

// A stamp of 0 means no time is known: no time passes, whether the clock
// stands before or past half its range, and the next real stamp is measured
// from the last real one. A clock that starts with such events begins at the
// first real stamp without a jump.
TEST(SteadyEventTime, AStampOfZeroCountsAsNoTimePassing) {
  for (const std::int64_t start :
       {std::int64_t{1000}, std::int64_t{0x80000000} + 5, std::int64_t{0xFFFFFFF0}}) {
    SCOPED_TRACE(start);
    TSteadyEventTime steady;
    EXPECT_EQ(steady(start), start);
    EXPECT_EQ(steady(0), start);
    EXPECT_EQ(steady(0), start);
    EXPECT_EQ(steady(std::uint64_t(start) + 8), start + 8);
  }
  TSteadyEventTime fromZero;
  EXPECT_EQ(fromZero(0), 0);
  EXPECT_EQ(fromZero(0x90000000), 0) << "no jump after the events stamped 0";
  EXPECT_EQ(fromZero(0x90000008), 8);
  EXPECT_EQ(fromZero(0), 8);
}

}  // namespace
