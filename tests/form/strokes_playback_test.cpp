// 表示 > 筆順を再生 (F5): the strokes drawn again on a view over the paper,
// from a blank sheet to the sheet as it is; nothing of the window's own
// sheet moves while it plays, and a key or a click ends it at once.
#include <QElapsedTimer>
#include <QKeyEvent>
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

// A sheet with no strokes plays nothing and ends at once.
TEST_F(PlaybackTest, AnEmptySheetEndsAtOnce) {
  form_->ViewPlayStrokesItem->trigger();
  EXPECT_FALSE(form_->Playback->Running());
}

}  // namespace
