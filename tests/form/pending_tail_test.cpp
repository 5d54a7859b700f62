// A tail waiting for movements after the release ends when the paper gets
// other content or the pointer leaves the paper: the next movement draws
// nothing, neither on a new sheet nor across from the exit to the re-entry.
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <functional>

#include "core/bmp_format.h"
#include "tests/form/form_fixture.h"
#include "tests/support/pixels.h"

class PendingTailTest : public FormTest {
 protected:
  // A full ramp with brush 30 and "ハネ・ハライ" ticked: the release leaves a
  // tail pending.
  void StrokeWithTail() {
    form_->CheckBox1->setChecked(true);
    Down(100, 100);
    for (int i = 1; i <= 12; ++i) Move(100 + 4 * i, 100);
    Up(148, 100);
    ASSERT_EQ(form_->StrokeState, 2);
  }
};

TEST_F(PendingTailTest, CommandsAndLeavingThePaperEndTheTail) {
  struct Case {
    const char* name;
    std::function<void()> act;
    bool ends;
  };
  const Case cases[] = {
      {"New", [&] { Run(&TMainForm::FileNew); }, true},
      {"Open",
       [&] {
         const QString path = dir_.filePath("white.bmp");
         SaveBmpFile(QFile::encodeName(path).toStdString(), TBitmap(50, 40, clWhite));
         RunAnswering(&TMainForm::FileOpen, path);
       },
       true},
      {"Undo", [&] { Run(&TMainForm::EditUndo); }, true},
      {"Cut", [&] { form_->N6->trigger(), Run(&TMainForm::EditCut); }, true},
      {"Paste",
       [&] {
         QImage image(30, 30, QImage::Format_RGB32);
         image.fill(Qt::red);
         QGuiApplication::clipboard()->setImage(image);
         Run(&TMainForm::EditPaste);
       },
       true},
      {"pointer leaves the paper",
       [&] {
         QEvent leave(QEvent::Leave);
         QCoreApplication::sendEvent(form_->Hanshi, &leave);
       },
       true},
      // Nothing changed the paper: the tail runs on.
      {"Copy without a selection", [&] { Run(&TMainForm::EditCopy); }, false},
      {"Paste without a picture",
       [&] {
         QGuiApplication::clipboard()->setText("text");
         Run(&TMainForm::EditPaste);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(&TMainForm::FileNew);
    StrokeWithTail();
    c.act();
    EXPECT_EQ(form_->StrokeState, c.ends ? 0 : 2);
    const TBitmap before = Paper();
    Move(300, 200);  // far from the tail's last point
    EXPECT_EQ(SamePixels(Paper(), before), c.ends);
    EXPECT_EQ(form_->LastX, 300);  // the pointer is still followed
  }
}

// A held stroke is no tail: leaving with the button held (the paper keeps the
// pointer) does not end it.
TEST_F(PendingTailTest, HeldStrokeGoesOn) {
  Down(100, 100);
  Move(104, 100);
  RunHandler([&] { form_->HanshiMouseLeave(); });
  EXPECT_EQ(form_->StrokeState, 1);
}
