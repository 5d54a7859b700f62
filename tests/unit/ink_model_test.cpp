// The ink brush's ink and footprint rules: laying ink over paper, the ink
// load and its dry streaks, the speed filter's independence from the
// sampling rate, and a stroke's mask on a bare bitmap.
#include "core/ink_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/ink_brush.h"
#include "core/ink_footprint.h"
#include "tests/support/pixels.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

TEST(InkModelTest, InkOverPaper) {
  const std::uint32_t red = ToPixel(RGB(200, 0, 0));
  struct Case {
    std::uint32_t paper, ink;
    unsigned alpha;
    std::uint32_t expected;
  };
  for (const Case c : {Case{kWhite, kBlack, 255, kBlack}, Case{kWhite, kBlack, 0, kWhite},
                       Case{kWhite, kBlack, 153, 0xFF666666u},       // 60 %: 102 left of 255
                       Case{0xFF666666u, kBlack, 153, 0xFF292929u},  // the same ink again
                       Case{kWhite, red, 255, red}, Case{kBlack, kWhite, 51, 0xFF333333u}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.paper << " " << c.ink << " " << c.alpha);
    EXPECT_EQ(LayInk(c.paper, c.ink, c.alpha), c.expected);
  }
  EXPECT_EQ(InkAlpha(255, 100), 255u);
  EXPECT_EQ(InkAlpha(255, 60), 153u);
  EXPECT_EQ(InkAlpha(0, 100), 0u);
}

// Every channel rounded as paper + (ink - paper) * alpha / 255 over a grid of
// channel values and every alpha, each channel on its own.
TEST(InkModelTest, InkOverPaperRoundsEachChannel) {
  int wrong = 0;
  for (int p = 0; p <= 255; p += 3) {
    for (int i = 0; i <= 255; i += 5) {
      for (unsigned alpha = 0; alpha <= 255; ++alpha) {
        const int expected = (p * 255 + (i - p) * int(alpha) + 127) / 255;
        // Red, green and blue each carry the pair once, the others 0 and 255.
        for (int shift = 0; shift < 24; shift += 8) {
          const std::uint32_t paper = 0xFF000000u | (std::uint32_t(p) << shift);
          const std::uint32_t ink =
              0xFF000000u | (std::uint32_t(i) << shift) | (0xFFFFFFu & ~(0xFFu << shift));
          const std::uint32_t got = LayInk(paper, ink, alpha);
          const int others = (0 * 255 + 255 * int(alpha) + 127) / 255;
          std::uint32_t want = 0xFF000000u | (std::uint32_t(expected) << shift);
          for (int o = 0; o < 24; o += 8)
            if (o != shift) want |= std::uint32_t(others) << o;
          wrong += got != want;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(InkModelTest, LoadLastsLongerSlowThanFast) {
  TInkLoad slow, fast;
  slow.Fill(), fast.Fill();
  for (int i = 0; i < 20; ++i) slow.Use(10, 100);  // 200 px at 100 px/s
  EXPECT_EQ(slow.Dryness(), 0);
  double at100 = 0, at300 = 0;
  for (int i = 0; i < 60; ++i) {  // 1200 px at 2500 px/s, 20 px per event
    fast.Use(20, 2500);
    if (i == 4) at100 = fast.Dryness();
    if (i == 14) at300 = fast.Dryness();
  }
  EXPECT_EQ(at100, 0) << "a fresh load starts solid";
  EXPECT_GT(at300, 0) << "dry within a long stroke of a character";
  EXPECT_GT(fast.Dryness(), at300);
  EXPECT_GE(fast.Load(), 0);
}

TEST(InkModelTest, StreaksComeFromTheSeedAlone) {
  const std::uint64_t seed = InkSeed(100, 200, 5000, 1024);
  EXPECT_EQ(seed, InkSeed(100, 200, 5000, 1024));
  EXPECT_NE(seed, InkSeed(101, 200, 5000, 1024));
  TBristles a, b, other;
  a.Reset(seed, 35), b.Reset(seed, 35), other.Reset(InkSeed(1, 2, 3, 4), 35);
  auto across = [](const TBristles& br) {
    std::vector<double> ink;
    for (int i = -50; i <= 50; ++i) ink.push_back(br.InkAt(i / 50.0));
    return ink;
  };
  a.Wet(0, 300);
  for (double ink : across(a)) EXPECT_EQ(ink, 1.0) << "a wet brush lays solid ink";

  a.Wet(0.6, 300), b.Wet(0.6, 300), other.Wet(0.6, 300);
  const std::vector<double> inkA = across(a);
  EXPECT_EQ(inkA, across(b));
  EXPECT_NE(inkA, across(other));
  int dry = 0, wet = 0;
  for (double ink : inkA) dry += ink<0.05, wet += ink> 0.95;
  EXPECT_GT(dry, 10) << "a dry brush leaves gaps";
  EXPECT_GT(wet, 10) << "and still some streaks of ink";
}

// A hand at 1000 px/s, events 4, 8 or 16 ms apart, that then stops: the
// same filtered speed at the same time, quick to rise and slower to fall.
TEST(InkModelTest, SpeedFilterIgnoresTheSamplingRate) {
  std::vector<double> speeds, stopped;
  for (int every : {4, 8, 16}) {
    TInkMotion motion;
    motion.Start(0, 0, 1000);
    for (int t = every; t <= 32; t += every) motion.Advance(t, 0, 1000 + t);
    speeds.push_back(motion.Speed());
    for (int t = 32 + every; t <= 64; t += every) motion.Advance(32, 0, 1000 + t);
    stopped.push_back(motion.Speed());
  }
  for (double s : speeds) EXPECT_NEAR(s, speeds[0], 1e-6);
  for (double s : stopped) EXPECT_NEAR(s, stopped[0], 1e-6);
  EXPECT_NEAR(speeds[0], 1000 * (1 - FilterRemains(8, 32)), 1e-6);
  EXPECT_NEAR(stopped[0], speeds[0] * FilterRemains(40, 32), 1e-6);
  // Events within one millisecond count with the next one.
  TInkMotion burst;
  burst.Start(0, 0, 0);
  burst.Advance(4, 0, 0), burst.Advance(8, 0, 0), burst.Advance(8, 0, 8);
  TInkMotion one;
  one.Start(0, 0, 0);
  one.Advance(8, 0, 8);
  EXPECT_DOUBLE_EQ(burst.Speed(), one.Speed());
}

// A stroke keeps the darkest its own pieces gave a pixel: at 60 % a line
// drawn back over itself stays one layer, while a second stroke over it is a
// second layer. No paper-sized mask: only the tiles the stroke touches.
TEST(InkModelTest, AStrokeIsOneLayerOfInk) {
  TBitmap paper(400, 100);
  TInkBrush brush;
  const TInkSettings settings{30, clBlack, 60, false};
  auto stroke = [&](std::int64_t t0) {
    brush.Press(paper, settings, 50, 50, t0, 1024);
    int x = 50;
    std::int64_t t = t0;
    for (int i = 0; i < 40; ++i) brush.Move(paper, x += 4, 50, t += 8, 1024);
    for (int i = 0; i < 40; ++i) brush.Move(paper, x -= 4, 50, t += 8, 1024);
    brush.Release(paper, x, 50, t + 200);
  };
  stroke(0);
  EXPECT_EQ(paper.Pixel(120, 50), 0xFF666666u);
  EXPECT_LE(brush.InkLoad(), 1);
  stroke(10000);
  EXPECT_EQ(paper.Pixel(120, 50), 0xFF292929u);
  EXPECT_EQ(paper.Pixel(300, 50), kWhite);
}

// A slow hand's step of a pixel waits for the next report, never longer: the
// ink keeps up with the footprint to within that step, and a report where the
// hand already is lays what waited.
TEST(InkModelTest, ASlowHandsStepWaitsForOneReportAtMost) {
  TBitmap paper(300, 100);
  TInkBrush brush;
  const TInkSettings settings{30, clBlack, 100, false};
  std::int64_t t = 0;
  brush.Press(paper, settings, 50, 50, t, 1024);
  auto inkAt = [&](double x) { return 1 - (paper.Pixel(int(x), 50) & 0xFF) / 255.0; };
  int waited = 0, inARow = 0, x = 50;
  while (++x <= 150) {
    const bool laid = !brush.Move(paper, x, 50, t += 8, 1024).IsEmpty();
    waited += !laid;
    inARow = laid ? 0 : inARow + 1;
    ASSERT_LE(inARow, 1) << "at x " << x;
    const TDroplet& d = brush.Footprint();
    EXPECT_GT(inkAt(d.BX + d.BR - 2.5), 0.5) << "at x " << x;
  }
  EXPECT_GT(waited, 30);
  while (!brush.Move(paper, x, 50, t += 8, 1024).IsEmpty() && x < 160) ++x;
  ASSERT_LT(x, 160) << "no step waited";
  EXPECT_FALSE(brush.Move(paper, x, 50, t += 8, 1024).IsEmpty());
}

}  // namespace
