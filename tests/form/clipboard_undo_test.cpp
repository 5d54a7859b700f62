// Copy, Cut, Paste and Undo on the real main window, with Qt's clipboard
// (in-process on the offscreen platform).
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include "tests/form/form_fixture.h"
#include "tests/support/pixels.h"
#include "tests/unit/bmp_test_files.h"

namespace {

QClipboard& Clipboard() {
  return *QGuiApplication::clipboard();
}

}  // namespace

class ClipboardUndoTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    for (int y = 0; y < Paper().Height(); ++y)
      for (int x = 0; x < Paper().Width(); ++x) Paper().MutableRow(y)[x] = PatternPixel(x, y);
    patterned_ = Paper();
    Clipboard().setText("before");
  }
  void Select(int x0, int y0, int x1, int y1) {
    if (!form_->SelectMode) Run(&TMainForm::SpeedButton8Click);
    Down(x0, y0);
    Move((x0 + x1) / 2, (y0 + y1) / 2);
    Move(x1, y1);
    Up(x1, y1);
  }
  void ExpectSelectionReset() {
    EXPECT_FALSE(form_->SelectMode);
    EXPECT_FALSE(form_->SpeedButton8->Down());
    EXPECT_EQ(form_->StatusBar1->PanelText(2), QString());
    EXPECT_EQ(form_->Hanshi->CursorNumber(), crBrush);
    EXPECT_EQ(form_->SelFrameCount, 0);
    EXPECT_EQ(form_->SelLeft | form_->SelTop | form_->SelRight | form_->SelBottom, 0);
  }
  // The clipboard picture must be the paper's pixels at (left, top); those
  // beyond the paper white.
  void ExpectClipboardShows(int left, int top, int width, int height) {
    const QImage image = Clipboard().image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(width, height));
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int px = left + x, py = top + y;
        const bool onPaper = px >= 0 && py >= 0 && px < Paper().Width() && py < Paper().Height();
        const std::uint32_t want = onPaper ? PatternPixel(px, py) : ToPixel(clWhite);
        wrong += (image.pixel(x, y) | 0xFF000000u) != want;
      }
    EXPECT_EQ(wrong, 0);
  }

  TBitmap patterned_;
};

TEST_F(ClipboardUndoTest, CopyPutsExactlyTheSelectedPixelsAndEndsTheMode) {
  Select(30, 40, 10, 20);
  Run(&TMainForm::EditCopy);
  ExpectClipboardShows(10, 20, 20, 20);
  EXPECT_TRUE(SamePixels(Paper(), patterned_));  // no frame left
  ExpectSelectionReset();
  EXPECT_EQ(Canvas().Brush.Style, bsDiagCross);  // as the release left it
  EXPECT_EQ(Canvas().Brush.Color, clWhite);

  Select(10, 10, 20, 15);
  Run(&TMainForm::EditCopy);
  ExpectClipboardShows(10, 10, 10, 5);
}

TEST_F(ClipboardUndoTest, CopyOrCutWithoutSelectionDoesNothing) {
  for (auto handler : {&TMainForm::EditCopy, &TMainForm::EditCut}) {
    Run(&TMainForm::SpeedButton8Click);
    Run(handler);
    EXPECT_TRUE(form_->SelectMode);  // the mode stays on
    EXPECT_EQ(Clipboard().text(), "before");
    Run(&TMainForm::SpeedButton8Click);
  }
  // The second Copy finds the selection dropped by the first.
  Select(10, 10, 20, 15);
  Run(&TMainForm::EditCopy);
  Clipboard().setText("between");
  Run(&TMainForm::EditCopy);
  EXPECT_EQ(Clipboard().text(), "between");
}

TEST_F(ClipboardUndoTest, CutWhitensWithAMarginAndUndoBringsItBack) {
  Select(40, 30, 60, 50);
  ASSERT_EQ(Canvas().Pen.Width, 5);
  Run(&TMainForm::EditCut);
  ExpectClipboardShows(40, 30, 20, 20);
  ExpectSelectionReset();
  const std::uint32_t white = ToPixel(clWhite);
  // Inside and up to two pixels around the rectangle: white; beyond: kept.
  struct Probe {
    int x, y;
    bool whitened;
  };
  for (const Probe p :
       {Probe{40, 30, true}, Probe{50, 40, true}, Probe{59, 49, true}, Probe{38, 40, true},
        Probe{61, 40, true}, Probe{50, 28, true}, Probe{50, 51, true}, Probe{36, 40, false},
        Probe{63, 40, false}, Probe{50, 26, false}, Probe{50, 53, false}}) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(Paper().Pixel(p.x, p.y), p.whitened ? white : PatternPixel(p.x, p.y));
  }
  EXPECT_EQ(Canvas().Pen.Color, clWhite);
  EXPECT_EQ(Canvas().Brush.Style, bsSolid);
  EXPECT_EQ(Canvas().Brush.Color, clWhite);

  Run(&TMainForm::EditUndo);
  EXPECT_TRUE(SamePixels(Paper(), patterned_));  // as before the Cut, without frames
  Run(&TMainForm::EditUndo);
  EXPECT_TRUE(SamePixels(Paper(), patterned_));
}

TEST_F(ClipboardUndoTest, UndoBeforeAnySnapshotChangesNothing) {
  Run(&TMainForm::EditUndo);
  EXPECT_TRUE(SamePixels(Paper(), patterned_));
}

TEST_F(ClipboardUndoTest, ZeroSizedSelectionRunsAllStepsButPutsNothing) {
  for (auto handler : {&TMainForm::EditCopy, &TMainForm::EditCut}) {
    Run(&TMainForm::SpeedButton8Click);
    Down(30, 30);
    Up(30, 30);  // a click: no width, no height
    Run(handler);
    ExpectSelectionReset();
    EXPECT_TRUE(errors_.isEmpty());
    EXPECT_EQ(Clipboard().text(), "before");
  }
}

TEST_F(ClipboardUndoTest, SelectionBeyondThePaperCopiesWhiteThere) {
  const int w = Paper().Width(), h = Paper().Height();
  Select(w - 6, h - 3, w + 4, h + 2);
  Run(&TMainForm::EditCopy);
  ExpectClipboardShows(w - 6, h - 3, 10, 5);
}

TEST_F(ClipboardUndoTest, PasteDrawsAtTheTopLeftClippedToThePaper) {
  const int w = Paper().Width() + 50, h = Paper().Height() + 40;
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, PatternPixel(y, x));  // transposed
  Clipboard().setImage(image);
  Select(10, 10, 20, 15);
  const TBitmap snapshot = *form_->UndoBitmap;
  Run(&TMainForm::EditPaste);
  int wrong = 0;
  for (int y = 0; y < Paper().Height(); ++y)
    for (int x = 0; x < Paper().Width(); ++x) wrong += Paper().Pixel(x, y) != PatternPixel(y, x);
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(form_->PasteBitmap);
  EXPECT_TRUE(form_->SelectMode);  // the mode and selection stay
  EXPECT_EQ(form_->SelRight, 20);
  EXPECT_TRUE(SamePixels(*form_->UndoBitmap, snapshot));  // no snapshot

  // Undo returns to the snapshot of the last press, from before the paste.
  const TBitmap pasted = Paper();
  Run(&TMainForm::EditUndo);
  EXPECT_TRUE(SamePixels(Paper(), patterned_));
  // Pasted again, the paste survives the next press in the mode, which wipes
  // frames by drawing a snapshot older than the paste.
  Run(&TMainForm::EditPaste);
  Down(100, 100);
  Up(100, 100);
  Run(&TMainForm::SpeedButton8Click);
  EXPECT_TRUE(SamePixels(Paper(), pasted));
}

TEST_F(ClipboardUndoTest, PasteAfterSelectionThenCopyKeepsThePaste) {
  QImage image(30, 30, QImage::Format_RGB32);
  image.fill(qRgb(200, 10, 10));
  Clipboard().setImage(image);
  Select(5, 5, 25, 25);
  Run(&TMainForm::EditPaste);
  Run(&TMainForm::EditCopy);
  const QImage copied = Clipboard().image().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(copied.size(), QSize(20, 20));
  EXPECT_EQ(copied.pixel(0, 0), qRgb(200, 10, 10));
  EXPECT_EQ(Paper().Pixel(0, 0), ToPixel(RGB(200, 10, 10)));
}

// A picture file on the clipboard larger than Qt's reader takes by default
// (6000 x 6000 at 32 bits, 144 MB) but within the paper's pixel limit pastes.
TEST_F(ClipboardUndoTest, PastesAPictureFileBeyondQtsDefaultReaderLimit) {
  QByteArray png;
  {
    QImage image(6000, 6000, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    image.setPixel(3, 4, qRgb(1, 2, 3));
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
  }
  auto* data = new QMimeData;
  data->setData("image/png", png);
  Clipboard().setMimeData(data);
  Run(&TMainForm::EditPaste);
  EXPECT_TRUE(errors_.isEmpty());
  EXPECT_EQ(Paper().ColorAt(3, 4), RGB(1, 2, 3));
  EXPECT_EQ(Paper().ColorAt(Paper().Width() - 1, Paper().Height() - 1), RGB(10, 200, 30));
  EXPECT_EQ(QImageReader::allocationLimit(), 128) << "the reader's limit is back";
}

TEST_F(ClipboardUndoTest, PasteWithoutAPictureDoesNothing) {
  Run(&TMainForm::EditPaste);
  EXPECT_TRUE(SamePixels(Paper(), patterned_));
  EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(ClipboardUndoTest, PictureThatCannotBeReadShowsTheErrorAndLeavesThePaper) {
  auto* data = new QMimeData;
  data->setData("image/png", "not a png at all");
  Clipboard().setMimeData(data);
  Run(&TMainForm::EditPaste);
  EXPECT_EQ(errors_, QStringList{QString("未対応のｸﾘｯﾌﾟﾎﾞｰﾄﾞ ﾃﾞｰﾀです.")});
  EXPECT_TRUE(SamePixels(Paper(), patterned_));
  EXPECT_FALSE(form_->PasteBitmap);
}

// A BMP on the clipboard is read by the program's own BMP reader, by the
// rules and with the messages of a file: a picture whose data ends early is
// a read error, not a picture with black rows.
TEST_F(ClipboardUndoTest, ClipboardBmpIsReadAsABmpFileIs) {
  using namespace bmptest;
  const Bytes small = File(Info(3, 2, 24), {}, {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,  //
                                                1, 2, 3,   4, 5,   6, 7,   8, 9, 0, 0, 0});
  struct Case {
    const char* name;
    Bytes bytes;
    QString error;  // empty: pasted
  };
  const Case cases[] = {
      {"16000 x 16000 declared, 4 KB of data",
       Truncate(File(Info(16000, 16000, 24), {}, Bytes(4096, 0x80)), 4096 + 54),
       QString::fromStdString(kReadError + ".")},
      {"a row short", Truncate(small, small.size() - 12), QString::fromStdString(kReadError + ".")},
      {"no BMP header", Patch(small, 14, 7, 4), QString::fromStdString(kInvalid + ".")},
      {"3 x 2 at 24 bits", small, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors_.clear();
    Paper() = patterned_;
    auto* data = new QMimeData;
    data->setData("image/bmp", QByteArray(reinterpret_cast<const char*>(c.bytes.data()),
                                          qsizetype(c.bytes.size())));
    Clipboard().setMimeData(data);
    Run(&TMainForm::EditPaste);
    EXPECT_FALSE(form_->PasteBitmap);
    if (!c.error.isEmpty()) {
      EXPECT_EQ(errors_, QStringList{c.error});
      EXPECT_TRUE(SamePixels(Paper(), patterned_));
      continue;
    }
    EXPECT_TRUE(errors_.isEmpty());
    // Bottom-up rows: the last row of the file is the top of the picture.
    const TColor want[2][3] = {{RGB(3, 2, 1), RGB(6, 5, 4), RGB(9, 8, 7)},
                               {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(Paper().ColorAt(x, y), want[y][x]) << x << "," << y;
    EXPECT_EQ(Paper().Pixel(3, 0), PatternPixel(3, 0));
  }
}

// Whatever brush the command left (select all's black hatch, Cut's white),
// an enlarged window adds white paper.
TEST_F(ClipboardUndoTest, EnlargedWindowAddsWhitePaperWhateverTheBrush) {
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"select all", [&] { form_->N6->trigger(); }},
      {"cut", [&] { Select(10, 10, 20, 20), Run(&TMainForm::EditCut); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    const int w = form_->ClientWidth(), h = form_->ClientHeight();
    form_->SetClientSize(w + 24, h + 16);
    ASSERT_EQ(Paper().Width(), w + 24);
    int wrong = 0;
    for (int y = 0; y < h + 16; ++y)
      for (int x = w; x < w + 24; ++x) wrong += Paper().Pixel(x, y) != ToPixel(clWhite);
    EXPECT_EQ(wrong, 0);
    Run(&TMainForm::EditCopy);  // drops what is left of select all
  }
}
