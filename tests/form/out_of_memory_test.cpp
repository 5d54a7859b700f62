// Opening or pasting a picture there is no memory for: the error box says so
// in the program's words, and the sheet, the snapshot, the current file and
// the caption stay as they were. Run in a child process whose address space
// is limited, so the real allocations fail.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "core/bmp_format.h"
#include "tests/form/form_fixture.h"
#include "tests/support/pixels.h"
#include "tests/unit/bmp_test_files.h"

class OutOfMemoryTest : public FormTest {};

TEST_F(OutOfMemoryTest, OpenOrPasteWithoutMemoryChangesNothing) {
  using namespace bmptest;
  // An RLE picture of 2^28 pixels: a few bytes on disk, 1 GiB in memory.
  const QString path = dir_.filePath("huge.bmp");
  const Bytes file = File(Info(16384, 16384, 8, 1, 2), Table({R, G}), {0, 1});
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(reinterpret_cast<const char*>(file.data()), qint64(file.size()));
  out.close();

  auto run = [&] {
    // 6000 x 6000 pixels on the clipboard: 144 MB more for the pasted copy.
    QImage image(6000, 6000, QImage::Format_RGB32);
    image.fill(qRgb(200, 10, 10));
    QGuiApplication::clipboard()->setImage(image);
    image = QImage();
    Paper().Fill(RGB(1, 2, 3));
    *form_->UndoBitmap = TBitmap(5, 5, RGB(4, 5, 6));
    form_->CurrentFileName = "earlier.bmp";
    form_->setWindowTitle("TALVEN ( earlier.bmp )");
    const TBitmap paper = Paper(), undo = *form_->UndoBitmap;
    BoundMemoryAndTime(64, 30);

    RunAnswering(&TMainForm::FileOpen, path);
    Run(&TMainForm::EditPaste);

    const QString message = QStringLiteral("ﾒﾓﾘが不足しています.");
    const bool ok = errors_ == QStringList{message, message} && SamePixels(Paper(), paper) &&
                    SamePixels(*form_->UndoBitmap, undo) &&
                    form_->CurrentFileName == "earlier.bmp" &&
                    form_->windowTitle() == "TALVEN ( earlier.bmp )" && !form_->PasteBitmap;
    std::fprintf(stderr, "%s\n", qPrintable(errors_.join(" | ")));
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// A clipboard picture with more pixels than a paper may hold (16385 x 16385,
// a few MB as one bit per pixel) is refused the same way, before any copy.
TEST_F(OutOfMemoryTest, PastingAPictureBeyondThePixelLimitChangesNothing) {
  QImage image(16385, 16385, QImage::Format_Mono);
  image.fill(1);
  QGuiApplication::clipboard()->setImage(image);
  Paper().Fill(RGB(1, 2, 3));
  const TBitmap paper = Paper();

  Run(&TMainForm::EditPaste);

  EXPECT_EQ(errors_, QStringList{QStringLiteral("ﾒﾓﾘが不足しています.")});
  EXPECT_TRUE(SamePixels(Paper(), paper));
  EXPECT_FALSE(form_->PasteBitmap);
}
