/*
 * Pins down how the stroke width falls as the pointer moves further between events, for five brush
 * sizes. SpeedWidth is checked against a table and at its exact turning points, and
 * PointerDistance supplies extreme distances to show that neither overflows.
 */
#include "core/stroke_width.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// The order matters: widths[i] in each table row belongs to kSizes[i].
constexpr int kSizes[] = {10, 15, 30, 40, 60};
constexpr int kNone = -1;  // the previous width stays in force

// Speed widths by pointer distance for each brush size.
struct DistanceRow {
  double d;
  int widths[5];
};
constexpr DistanceRow kWidthTable[] = {
    {0, {15, 20, 35, 45, 66}},
    {1, {14, 19, 34, 44, 64}},
    {4, {14, 19, 33, 42, 61}},
    {5, {14, 18, 32, 41, 60}},
    {10, {13, 17, 29, 37, 53}},
    {20, {11, 14, 23, 29, 41}},
    {30, {9, 11, 17, 21, 29}},
    {40, {7, 8, 11, 13, 17}},
    {50, {4, 4, 4, 4, 4}},
    {55, {3, 3, 1, 0, kNone}},
    {58, {3, 2, 0, kNone, kNone}},
    {60, {2, 1, kNone, kNone, kNone}},
    {70, {0, kNone, kNone, kNone, kNone}},
};

TEST(SpeedWidth, MatchesTheWidthTable) {
  for (const DistanceRow& row : kWidthTable)
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(SpeedWidth(row.d, kSizes[i]), row.widths[i]) << "d=" << row.d << " B=" << kSizes[i];
}

// The thresholds on the squared distance n where the width drops to 0 and
// then turns negative, checked on both sides.
TEST(SpeedWidth, ThresholdsOnTheSquaredDistance) {
  struct Row {
    int size, lastWide, lastZero;
  };
  // For size 10, n = 4830 still gives at least 1, 4831 to 6288 give 0 and 6289 gives kNone. The
  // table agrees: d = 70 is n = 4900, width 0.
  for (const Row& r : {Row{10, 4830, 6288}, Row{15, 3969, 4834}, Row{30, 3192, 3572},
                       Row{40, 3011, 3286}, Row{60, 2835, 3012}}) {
    auto width = [&](int n) { return SpeedWidth(std::sqrt(double(n)), r.size); };
    EXPECT_GE(width(r.lastWide), 1) << r.size;
    EXPECT_EQ(width(r.lastWide + 1), 0) << r.size;
    EXPECT_EQ(width(r.lastZero), 0) << r.size;
    EXPECT_EQ(width(r.lastZero + 1), kNone) << r.size;
  }
}

TEST(SpeedWidth, FarMovementsStayNegativeWithoutOverflow) {
  EXPECT_EQ(SpeedWidth(PointerDistance(-1073741824, -1073741824, 1073741823, 1073741823), 60),
            kNone);
  // Each difference is 4294967295, too large for int, and the sum of their squares is too large
  // even for 64 bits.
  EXPECT_EQ(SpeedWidth(PointerDistance(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 60), kNone);
  EXPECT_DOUBLE_EQ(PointerDistance(INT_MIN, 0, INT_MAX, 0), 4294967295.0);
  EXPECT_DOUBLE_EQ(PointerDistance(0, 0, 3, 4), 5.0);
}

}  // namespace
