// A stroke held on the paper ends when something takes the input - a
// command from a shortcut, a dialog, the window losing the input, a popup
// taking the pointer, a release that went elsewhere - as its release would:
// its ink is on the sheet, the release that may still come does nothing,
// and a movement with no button held lays no ink, with either brush. The
// kept strokes say so too: they redraw the sheet exactly.
#include <QMenu>

#include "strokes_fixture.h"

namespace {

class HeldStrokeTest : public StrokesTest {
 protected:
  // A mouse event on `target` with the buttons held after it.
  void Send(QWidget* target, QEvent::Type type, int x, int y, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(x, y), target->mapToGlobal(QPointF(x, y)), button, held,
                      Qt::NoModifier);
    event.setTimestamp(time_ += step_ms_);
    QApplication::sendEvent(target, &event);
  }
  // Pressed at (20, 100) and dragged to (200, 100), the button still held.
  void HoldAStroke() {
    Send(form_->Hanshi, QEvent::MouseButtonPress, 20, 100, Qt::LeftButton);
    for (int x = 35; x <= 200; x += 15)
      Send(form_->Hanshi, QEvent::MouseMove, x, 100, Qt::LeftButton);
  }
  // Plain movements, no button held, across a blank part of the paper.
  void MoveWithoutAButton() {
    for (int x = 200; x <= 380; x += 12) Send(form_->Hanshi, QEvent::MouseMove, x, 100 + x / 2, {});
  }
};

TEST_F(HeldStrokeTest, WhateverTakesTheInputEndsTheStroke) {
  struct Taker {
    const char* what;
    std::function<void()> take;
    bool releaseComes;  // the release reaches the paper afterwards
  };
  QMenu popup;
  const Taker takers[] = {
      {"F5, the playback eats the release",
       [&] {
         form_->ViewPlayStrokesItem->trigger();
         ASSERT_TRUE(form_->Playback && form_->Playback->Running());
         Send(form_->Hanshi, QEvent::MouseButtonRelease, 200, 100, {});
         form_->StopPlayback();
       },
       false},
      {"Ctrl+O cancelled", [&] { Trigger(form_->FileOpenItem); }, true},
      {"Ctrl+G", [&] { Trigger(form_->GuideNextItem); }, true},
      {"a message box blocks the window",
       [&] {
         QEvent blocked(QEvent::WindowBlocked);
         QApplication::sendEvent(form_, &blocked);
       },
       false},
      {"the window loses the input",
       [&] {
         QEvent deactivated(QEvent::WindowDeactivate);
         QApplication::sendEvent(form_, &deactivated);
       },
       false},
      {"a popup takes the pointer", [&] { Send(&popup, QEvent::MouseMove, 5, 5, Qt::LeftButton); },
       false},
      {"the release went elsewhere", [&] { Send(form_->Hanshi, QEvent::MouseMove, 200, 100, {}); },
       false},
  };
  form_->CheckBox1->click();  // ハネ・ハライ: a tail, were the stroke to run on
  for (const TBrushModel brush : {bmClassic, bmSumi}) {
    for (const Taker& taker : takers) {
      SCOPED_TRACE(std::string(brush == bmSumi ? "ink brush, " : "classic brush, ") + taker.what);
      Trigger(form_->FileNewItem);
      Trigger(brush == bmSumi ? form_->BrushSumiItem : form_->BrushClassicItem);
      HoldAStroke();
      taker.take();
      EXPECT_EQ(form_->StrokeState, ssIdle) << "the stroke did not end";
      EXPECT_FALSE(form_->InkBrush.Active());
      const TBitmap ended = Paper();
      EXPECT_NE(ended.ColorAt(100, 100), clWhite) << "the stroke's ink went";
      if (taker.releaseComes) Send(form_->Hanshi, QEvent::MouseButtonRelease, 200, 100, {});
      MoveWithoutAButton();
      EXPECT_TRUE(SamePixels(Paper(), ended)) << "a movement with no button laid ink";
      ExpectStrokesRedrawTheSheet("the kept strokes end the stroke too");
    }
  }
}

// A release that comes after the stroke ended draws nothing more, also in
// selection mode, where a release would draw the selection's frame.
TEST_F(HeldStrokeTest, ALateReleaseDoesNothing) {
  Trigger(form_->N5);  // selection mode
  ASSERT_TRUE(form_->SelectMode);
  HoldAStroke();
  QEvent deactivated(QEvent::WindowDeactivate);
  QApplication::sendEvent(form_, &deactivated);
  EXPECT_EQ(form_->StrokeState, ssIdle);
  const TBitmap ended = Paper();
  Send(form_->Hanshi, QEvent::MouseButtonRelease, 200, 100, {});
  EXPECT_TRUE(SamePixels(Paper(), ended));
  MoveWithoutAButton();
  EXPECT_TRUE(SamePixels(Paper(), ended));
}

}  // namespace
