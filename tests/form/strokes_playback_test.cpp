// 表示 > 筆順を再生 (F5): the strokes drawn again on a view over the paper,
// from a blank sheet to the sheet as it is; nothing of the window's own
// sheet moves while it plays, and a key or a click ends it at once.
#include <malloc.h>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScreen>
#include <QThread>

#include "strokes_fixture.h"

namespace {

class PlaybackTest : public StrokesTest {
 protected:
  struct Sheet {
    TBitmap paper;
    const std::uint32_t* snapshot;
    std::size_t steps;
  };
  Sheet Now() { return {Paper(), form_->UndoBitmap->Pixels(), form_->Strokes.StepCount()}; }
  void ExpectUnmoved(const Sheet& before) {
    EXPECT_TRUE(SamePixels(Paper(), before.paper));
    EXPECT_EQ(form_->UndoBitmap->Pixels(), before.snapshot) << "the undo snapshot changed";
    EXPECT_EQ(form_->Strokes.StepCount(), before.steps);
  }
  // Runs the event loop until the playback ends (at most 10 s), handing
  // each picture it shows to `seen`.
  void PlayToTheEnd(const std::function<void(const TBitmap&)>& seen) {
    QElapsedTimer waited;
    waited.start();
    while (form_->Playback && form_->Playback->Running() && waited.elapsed() < 10'000) {
      seen(form_->Playback->Shown());
      QApplication::processEvents();
      QThread::msleep(2);
    }
    ASSERT_FALSE(form_->Playback->Running()) << "the playback did not end";
  }
};

TEST_F(PlaybackTest, StartsBlankAndEndsOnTheSheetAsItWas) {
  form_->CheckBox1->click();
  Stroke(20, 40, 200, 60);
  Stroke(40, 120, 300, 150);
  const Sheet before = Now();
  form_->ViewPlayStrokesItem->trigger();
  ASSERT_TRUE(form_->Playback->Running());
  EXPECT_TRUE(SamePixels(form_->Playback->Shown(), TBitmap(Paper().Width(), Paper().Height())))
      << "the playback starts from where the strokes began";
  TBitmap last;
  PlayToTheEnd([&](const TBitmap& shown) {
    last = shown;
    ExpectUnmoved(before);
  });
  EXPECT_TRUE(SamePixels(last, before.paper)) << "the last picture shown is the sheet";
  ExpectUnmoved(before);
  EXPECT_TRUE(form_->Playback->isHidden());
}

// The view is sampled as the screen shows it (the window's backing store),
// not as the hidden sheet holds it: each stroke's ink grows there at the
// stroke's pace, one stroke after the other.
TEST_F(PlaybackTest, TheScreenShowsEachStrokeAsItIsWritten) {
  form_->show();
  QApplication::processEvents();
  const int rows[] = {60, 140, 220};
  for (int y : rows) {
    Stroke(20, y, 360, y, 30);  // 240 ms
    time_ += 400;               // a pause, kept up to half a second
  }
  // The dark pixels of each stroke's band as the screen shows the paper.
  const QPoint origin = form_->Hanshi->mapTo(form_, QPoint(0, 0));
  auto onScreen = [&] {
    const QImage shot = form_->screen()
                            ->grabWindow(form_->winId(), origin.x(), origin.y(), 400, 300)
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    std::vector<int> dark;
    for (int y : rows) {
      int count = 0;
      for (int row = y - 20; row < y + 20; ++row)
        for (int x = 0; x < 400; ++x) count += qGreen(shot.pixel(x, row)) < 160;
      dark.push_back(count);
    }
    return dark;
  };
  const std::vector<int> whole = onScreen();
  for (int count : whole) ASSERT_GT(count, 200) << "the strokes are not on the screen";

  form_->ViewPlayStrokesItem->trigger();
  std::vector<std::vector<int>> seen;
  PlayToTheEnd([&](const TBitmap&) { seen.push_back(onScreen()); });
  QApplication::processEvents();
  seen.push_back(onScreen());
  auto partly = [&](const std::vector<int>& c, int i) {
    return c[i] > whole[i] / 10 && c[i] < whole[i] * 9 / 10;
  };
  bool first_alone = false, first_done_third_blank = false, second_partly = false;
  bool third_partly = false, grows = true;
  // The first samples may still show the sheet, before the view has painted.
  std::size_t start = 0;
  while (start < seen.size() && (seen[start][1] || seen[start][2])) ++start;
  for (std::size_t n = start; n < seen.size(); ++n) {
    const std::vector<int>& c = seen[n];
    first_alone = first_alone || (partly(c, 0) && c[1] == 0 && c[2] == 0);
    first_done_third_blank = first_done_third_blank || (c[0] == whole[0] && c[2] == 0);
    second_partly = second_partly || partly(c, 1);
    third_partly = third_partly || partly(c, 2);
    if (n > start)
      for (int i = 0; i < 3; ++i) grows = grows && seen[n - 1][i] <= c[i];
  }
  EXPECT_TRUE(first_alone) << "stroke 1 never seen growing on a blank paper";
  EXPECT_TRUE(first_done_third_blank) << "stroke 1 never seen whole before stroke 3";
  EXPECT_TRUE(second_partly) << "stroke 2 never seen half-way";
  EXPECT_TRUE(third_partly) << "stroke 3 never seen half-way";
  EXPECT_TRUE(grows) << "ink was taken back while it played";
  EXPECT_EQ(seen.back(), whole) << "the screen does not end on the sheet";
}

// What an Undo took back runs unseen: the view never shows it.
TEST_F(PlaybackTest, UndoneStrokesAreNeverShown) {
  Stroke(20, 40, 200, 60);
  Stroke(100, 150, 300, 250);  // undone
  Trigger(form_->EditUndoItem);
  ASSERT_EQ(Paper().ColorAt(200, 200), clWhite);
  Stroke(20, 100, 200, 100);
  form_->ViewPlayStrokesItem->trigger();
  bool shown_undone = false;
  PlayToTheEnd([&](const TBitmap& shown) {
    shown_undone = shown_undone || shown.ColorAt(200, 200) != clWhite;
  });
  EXPECT_FALSE(shown_undone);
}

// A key, a click, or F5 again ends the playback at once; pointer movements
// while it plays draw nothing, not even a pending tail.
TEST_F(PlaybackTest, AKeyOrAClickEndsItAndNothingElseMoves) {
  form_->CheckBox1->click();
  struct Case {
    const char* what;
    std::function<void()> end;
  };
  const std::vector<Case> cases = {
      {"a key",
       [&] {
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
         QApplication::sendEvent(form_->Hanshi, &press);
       }},
      {"a click", [&] { Mouse(QEvent::MouseButtonPress, 150, 150); }},
      {"F5 again", [&] { form_->ViewPlayStrokesItem->trigger(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stroke(20, 40, 300, 60);  // its tail waits for movements
    ASSERT_EQ(form_->StrokeState, ssTail);
    const Sheet before = Now();
    form_->ViewPlayStrokesItem->trigger();
    ASSERT_TRUE(form_->Playback->Running());
    Mouse(QEvent::MouseMove, 310, 70);
    Mouse(QEvent::MouseMove, 330, 90);
    c.end();
    EXPECT_FALSE(form_->Playback->Running());
    if (held_) Mouse(QEvent::MouseButtonRelease, 150, 150);  // the click's, which goes nowhere
    ExpectUnmoved(before);
  }
}

// Each playback makes a hidden sheet of its own and drops it whole: many
// playbacks in a run cost no memory that stays.
TEST_F(PlaybackTest, APlaybackLeavesNoMemoryBehind) {
  Stroke(20, 40, 200, 60);
  auto playOnce = [&] {
    form_->ViewPlayStrokesItem->trigger();
    form_->StopPlayback();
    form_->Playback.reset();
    QApplication::processEvents();
  };
  // Qt's caches fill over the first playbacks and go on growing a little,
  // up to their bounds (a few hundred bytes a playback over the next
  // hundred); a hidden sheet's dialogs kept alive cost over a kilobyte each
  // time.
  for (int i = 0; i < 50; ++i) playOnce();
  const std::size_t before = mallinfo2().uordblks;
  constexpr int kPlaybacks = 100;
  for (int i = 0; i < kPlaybacks; ++i) playOnce();
  const std::size_t after = mallinfo2().uordblks;
  EXPECT_LT(after, before + kPlaybacks * 600)
      << (after - before) / kPlaybacks << " bytes stay behind each playback";
}

// A sheet with no strokes plays nothing and ends at once.
TEST_F(PlaybackTest, AnEmptySheetEndsAtOnce) {
  form_->ViewPlayStrokesItem->trigger();
  EXPECT_FALSE(form_->Playback->Running());
}

}  // namespace
