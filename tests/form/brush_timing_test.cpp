// The brush on the events' own times: events 8 ms apart draw the classic
// per-event brush exactly; the same hand sampled at other rates draws nearly
// the same stroke; a rest with the button held changes nothing; a tail ends
// when the pointer rests for more than 50 ms.
#include <QComboBox>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/stroke_width.h"
#include "form_fixture.h"

namespace {

constexpr int kSizes[] = {10, 15, 30, 40, 60};

// Deterministic pseudo-random numbers for the test's strokes and jitter.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  int Below(int n) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return int((state_ >> 33) % std::uint64_t(n));
  }

 private:
  std::uint64_t state_;
};

// The brush as it counted events: a ramp step, a speed distance and a tail
// pixel per movement.
struct ClassicBrush {
  int size = 30, width = 0, state = 0, pen = 5;
  void Down() { pen = 5, width = 0, state = 1; }
  // The pen width of the movement's segment, or -1 when nothing is drawn.
  int Move(double d) {
    if (state == 0) return -1;
    if (state == 1 && width < size) {
      pen = width, width += size / 10;
    } else if (state == 1) {
      if (SpeedWidth(d, size) >= 0) pen = SpeedWidth(d, size);
    } else {
      pen = width;
      if (width <= 1)
        state = 0;
      else
        width -= 1;
    }
    return pen;
  }
  void Up(bool hane) { state = width == size && hane ? 2 : 0; }
};

class BrushTimingTest : public FormTest {
 protected:
  void PickBrush(int index) {
    form_->ComboBox1->setCurrentIndex(index);
    Run(&TMainForm::ComboBox1Change);
  }
  void DownAt(int x, int y, std::int64_t t) {
    RunHandler([&] { form_->HanshiMouseDown(mbLeft, x, y, {t}); });
  }
  void UpAt(int x, int y, std::int64_t t) {
    RunHandler([&] { form_->HanshiMouseUp(mbLeft, x, y, {t}); });
  }
  // One movement; the pen width of its segment, or -1 when nothing was
  // drawn (no stroke or tail running, or the tail ended before it).
  int MoveAt(int x, int y, std::int64_t t) {
    Canvas().TakeDirty();
    RunHandler([&] { form_->HanshiMouseMove(x, y, {t}); });
    return Canvas().TakeDirty().IsEmpty() ? -1 : Canvas().Pen.Width;
  }
};

// Many random strokes, events exactly 8 ms apart from a random origin:
// every segment has the width the per-event brush gives it.
TEST_F(BrushTimingTest, EventsEightMsApartDrawTheClassicBrushExactly) {
  Random random(2024);
  ClassicBrush classic;
  std::int64_t t = 1000 + random.Below(100000);
  int x = 300, y = 200;
  for (int stroke = 0; stroke < 150; ++stroke) {
    SCOPED_TRACE(stroke);
    const int index = random.Below(5);
    const bool hane = random.Below(4) != 0;
    PickBrush(index);
    form_->CheckBox1->setChecked(hane);
    classic.size = kSizes[index];
    auto move = [&](int nx, int ny) {
      const double d = PointerDistance(x, y, nx, ny);
      const int expected = classic.Move(d);
      RunHandler([&] { form_->HanshiMouseMove(nx, ny, {t += 8}); });
      if (expected >= 0) {
        ASSERT_EQ(Canvas().Pen.Width, expected) << "at " << nx << "," << ny;
      }
      ASSERT_EQ(int(form_->StrokeState), classic.state);
      x = nx, y = ny;
    };
    DownAt(x, y, t += 8);
    classic.Down();
    const int moves = random.Below(40);
    for (int i = 0; i < moves; ++i) {
      const int far = random.Below(8) == 0 ? 75 : 12;  // now and then a far jump
      move(std::clamp(x + random.Below(2 * far + 1) - far, 0, 587),
           std::clamp(y + random.Below(2 * far + 1) - far, 0, 400));
    }
    UpAt(x, y, t += 8);
    classic.Up(hane);
    ASSERT_EQ(int(form_->StrokeState), classic.state);
    const int after = random.Below(70);
    for (int i = 0; i < after; ++i)
      move(std::clamp(x + random.Below(9) - 4, 0, 587),
           std::clamp(y + random.Below(9) - 4, 0, 400));
  }
}

// A hand moving at a steady speed, sampled every `interval` ms (times in
// whole ms, +-1 ms jitter and equal stamps at high rates), with a movement
// only where the pixel changes, as X reports them; 400 ms of stroke, the
// release, then 400 ms more of movement for the tail.
struct Shape {
  int body = 0;   // median width in the second half of the stroke
  int taper = 0;  // px from the press to the first speed segment
  int tail = 0;   // px from the release to the end of the last tail segment
};

class SameHandTest : public BrushTimingTest {
 protected:
  Shape Draw(int interval, double pxPerMs, int y) {
    Random jitter(interval * 7919 + int(pxPerMs * 100));
    auto at = [&](std::int64_t t) { return 20 + int(std::floor(pxPerMs * double(t))); };
    const std::int64_t origin = origin_ += 10000;
    Shape shape;
    std::vector<int> body;
    std::int64_t last = origin;
    int lastX = at(0), releaseX = 0, tailEnd = 0;
    // The pointer comes to the start at the device's pace: the brush learns it.
    for (int n = -12; n < 0; ++n) MoveAt(lastX + n, y, origin + n * interval);
    DownAt(lastX, y, origin);
    bool released = false;
    for (std::int64_t n = 1; n * interval <= 800; ++n) {
      const std::int64_t jittered = n * interval + (interval == 8 ? 0 : jitter.Below(3) - 1);
      const std::int64_t t = std::max(origin + jittered, last);
      if (!released && t - origin >= 400) {
        UpAt(lastX, y, t);
        released = true;
        releaseX = tailEnd = lastX;
        last = t;
        continue;
      }
      const int x = at(t - origin);
      if (x == lastX) continue;  // no movement, no event
      const bool speed = !released && form_->StrokeWidth >= form_->BrushSize;
      if (speed && shape.taper == 0) shape.taper = lastX - at(0);
      const int width = MoveAt(x, y, t);
      if (!released && t - origin >= 200) body.push_back(width);
      if (released && width >= 0) tailEnd = x;
      last = t, lastX = x;
    }
    shape.tail = tailEnd - releaseX;
    std::sort(body.begin(), body.end());
    shape.body = body.empty() ? -1 : body[body.size() / 2];
    return shape;
  }
  std::int64_t origin_ = 0;
};

TEST_F(SameHandTest, EveryReportRateDrawsNearlyTheEightMsStroke) {
  form_->SetClientSize(1000, 700);
  PickBrush(2);  // 30
  form_->CheckBox1->setChecked(true);
  int y = 30;
  for (double speed : {0.25, 1.0}) {
    const Shape classic = Draw(8, speed, y += 60);
    for (int interval : {1, 2, 4, 16}) {
      SCOPED_TRACE(testing::Message() << speed * 1000 << " px/s every " << interval << " ms");
      const Shape shape = Draw(interval, speed, y += 60);
      EXPECT_NEAR(shape.body, classic.body, 2);
      EXPECT_NEAR(shape.taper, classic.taper, classic.taper / 4 + 4);
      EXPECT_NEAR(shape.tail, classic.tail, std::abs(classic.tail) / 4 + 4);
    }
  }
}

// A rest with the button held, in the ramp and in the speed phase, counts as
// one report of the device: the widths are those of the stroke without it.
TEST_F(BrushTimingTest, RestWithTheButtonHeldChangesNothing) {
  for (int interval : {8, 16}) {
    SCOPED_TRACE(interval);
    auto stroke = [&](std::int64_t t, int rest) {
      for (int i = 0; i < 8; ++i) MoveAt(10 + i, 10, t += interval);  // the device's pace
      std::vector<int> widths;
      DownAt(100, 100, t += interval);
      for (int i = 1; i <= 30; ++i) {
        t += interval + (i == 4 || i == 20 ? rest : 0);
        widths.push_back(MoveAt(100 + 3 * i + i % 4, 100, t));
      }
      UpAt(200, 100, t += interval);
      return widths;
    };
    const std::vector<int> steady = stroke(interval * 1000000, 0);
    EXPECT_EQ(stroke(interval * 1000000 + 500000, 700), steady);
  }
}

// After the release the tail follows movements that come in a flow; once
// none came for more than 50 ms, counted from the release too, it is over.
TEST_F(BrushTimingTest, TailEndsWhenThePointerRestsFiftyMs) {
  struct Case {
    const char* name;
    int firstGap, laterGap;
    bool drawsAfterRest;
  };
  form_->CheckBox1->setChecked(true);
  std::int64_t t = 0;
  for (const Case c :
       {Case{"rest after the release", 51, 8, false}, Case{"rest within the tail", 8, 51, false},
        Case{"50 ms are no rest yet", 50, 50, true}}) {
    SCOPED_TRACE(c.name);
    t += 1000;
    DownAt(100, 100, t);
    for (int i = 1; i <= 12; ++i) MoveAt(100 + 4 * i, 100, t += 8);
    UpAt(148, 100, t += 8);
    ASSERT_EQ(form_->StrokeState, ssTail);
    const int first = MoveAt(150, 102, t += c.firstGap);
    const int second = MoveAt(152, 104, t += c.laterGap);
    EXPECT_EQ(second >= 0, c.drawsAfterRest);
    if (c.firstGap <= 50) {
      EXPECT_EQ(first, 30);
    }
    EXPECT_EQ(form_->StrokeState, c.drawsAfterRest ? ssTail : ssIdle);
    EXPECT_EQ(MoveAt(154, 106, t += 8) >= 0, c.drawsAfterRest) << "the tail does not come back";
    EXPECT_EQ(form_->LastX, 154) << "the pointer is still followed";
  }
}

}  // namespace
