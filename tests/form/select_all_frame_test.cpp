// Taking select all's frame off gives back exactly the pixels under the frame
// that is on the paper now: whatever ran between the frame and its removal,
// nothing of an earlier sheet comes back.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <functional>

#include "core/bmp_format.h"
#include "tests/form/form_fixture.h"
#include "tests/support/pixels.h"

namespace {

int PixelsNot(const TBitmap& paper, TRect area, std::uint32_t pixel) {
  int wrong = 0;
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) wrong += paper.Pixel(x, y) != pixel;
  return wrong;
}

}  // namespace

class SelectAllFrameTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    ASSERT_TRUE(files_.isValid());
  }
  QString WriteBlackPicture(int width, int height) {
    const QString path = files_.filePath("black.bmp");
    SaveBmpFile(QFile::encodeName(path).toStdString(), TBitmap(width, height, clBlack));
    return path;
  }
  void SelectAll() { form_->N6->trigger(); }
  void Click(int x, int y) { Down(x, y), Up(x, y); }
  // A stroke along the top edge of the paper.
  void StrokeAlongTheTop() {
    Down(4, 2);
    for (int x = 12; x < 400; x += 8) Move(x, 2);
    Up(400, 2);
  }
  // Ink of many colours, black among them, on every pixel.
  void PaintPattern() {
    for (int y = 0; y < Paper().Height(); ++y)
      for (int x = 0; x < Paper().Width(); ++x)
        Paper().MutableRow(y)[x] =
            (x + y) % 3 == 0 ? ToPixel(clBlack) : ToPixel(RGB(x * 7, y * 5, x + y));
  }
  TRect PaperRect() { return {0, 0, Paper().Width(), Paper().Height()}; }

  QTemporaryDir files_;
};

TEST_F(SelectAllFrameTest, OpenedBlackPictureKeepsItsEdges) {
  SelectAll();
  RunAnswering(&TMainForm::FileOpen, WriteBlackPicture(200, 150));
  Click(300, 300);
  EXPECT_EQ(PixelsNot(Paper(), {0, 0, 200, 150}, ToPixel(clBlack)), 0);
}

TEST_F(SelectAllFrameTest, NewSheetGetsNothingOfTheOldStroke) {
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copy" : "click");
    StrokeAlongTheTop();
    SelectAll();
    Run(&TMainForm::FileNew);
    SelectAll();
    if (copy)
      Run(&TMainForm::EditCopy);
    else
      Click(300, 300);
    EXPECT_EQ(PixelsNot(Paper(), PaperRect(), ToPixel(clWhite)), 0);
    if (copy) {
      const QImage image =
          QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(image.size(), QSize(Paper().Width(), Paper().Height()));
      int dark = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          dark += (image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
      EXPECT_EQ(dark, 0);
    }
  }
}

// Each command runs between select all and the frame's removal, once alone
// and once followed by a second select all. The same run with the brush that
// select all leaves set instead of its frame must give the same paper.
TEST_F(SelectAllFrameTest, RemovalGivesBackThePaperAsIfNoFrameHadBeenDrawn) {
  const int w = form_->ClientWidth(), h = form_->ClientHeight();
  const QString black = WriteBlackPicture(200, 150);
  struct Case {
    const char* name;
    std::function<void()> between;
  };
  const Case cases[] = {
      {"nothing", [] {}},
      {"New", [&] { Run(&TMainForm::FileNew); }},
      {"Open", [&] { RunAnswering(&TMainForm::FileOpen, black); }},
      {"Open cancelled", [&] { RunAnswering(&TMainForm::FileOpen, std::nullopt); }},
      {"Undo", [&] { Run(&TMainForm::EditUndo); }},
      {"Paste",
       [&] {
         QImage image(120, 90, QImage::Format_RGB32);
         image.fill(Qt::black);
         QGuiApplication::clipboard()->setImage(image);
         Run(&TMainForm::EditPaste);
       }},
      {"shrink and grow",
       [&] { form_->SetClientSize(w - 30, h - 20), form_->SetClientSize(w, h); }},
      {"grow and shrink",
       [&] { form_->SetClientSize(w + 30, h + 20), form_->SetClientSize(w, h); }},
      {"grow", [&] { form_->SetClientSize(w + 17, h + 9); }},
      {"select all again", [&] { form_->N6->trigger(); }},
  };
  for (const Case& c : cases)
    for (const bool again : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (again ? ", then select all" : ""));
      TBitmap results[2];
      for (const bool frame : {true, false}) {
        form_->SetClientSize(w, h);
        PaintPattern();
        Down(5, 5);  // a snapshot for Undo: the pattern
        Up(5, 5);
        StrokeAlongTheTop();
        auto selectAll = [&] {
          if (frame) {
            form_->N6->trigger();
          } else {
            Canvas().Brush.Style = bsDiagCross;
            Canvas().Brush.Color = clBlack;
          }
        };
        selectAll();
        c.between();
        if (again) selectAll();
        Click(300, 300);  // outside the mode a press takes the frame off
        results[frame] = Paper();
      }
      EXPECT_TRUE(SamePixels(results[0], results[1]));
      EXPECT_TRUE(form_->UnderFrames.empty());
    }
}
