// Opening or pasting a picture there is no memory for: the error box says so
// in the program's words, and the sheet, the snapshot, the current file and
// the caption stay as they were. Run in a child process whose address space
// is limited, so the real allocations fail.
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "core/bmp_format.h"
#include "practice/practice_aids.h"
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
    // 6000 x 6000 pixels on the clipboard and a paper of 5000 x 4800: 96 MB
    // more for the paper-sized corner a paste copies.
    form_->SetClientSize(5000, 4800);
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

namespace {

// A PNG file claiming width x height whose pixel data is a few zero bytes.
QByteArray PngHeaderClaiming(quint32 width, quint32 height) {
  auto be32 = [](quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
  };
  auto chunk = [&](const QByteArray& typeAndData) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : typeAndData) {
      crc ^= quint8(byte);
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return be32(quint32(typeAndData.size() - 4)) + typeAndData + be32(~crc);
  };
  const QByteArray rgb8("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR" + be32(width) + be32(height) + rgb8) +
         chunk("IDAT" + QByteArray(8, '\0')) + chunk("IEND");
}

}  // namespace

// Clipboard pictures offered as picture files (as X11 clipboards offer them)
// with more pixels than a paper may hold: the memory message, before a pixel
// is decoded, and the paper as it was. Qt's own reader would refuse them as
// no picture at all, beyond its 128 MB limit.
TEST_F(OutOfMemoryTest, PastingAPictureFileBeyondThePixelLimitChangesNothing) {
  // A real 20000 x 20000 picture: a few kB as one bit per pixel.
  QByteArray png;
  {
    QImage image(20000, 20000, QImage::Format_Mono);
    image.fill(1);
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
  }
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"20000 x 20000", png},
      {"header of 100000 x 100000", PngHeaderClaiming(100000, 100000)},
      {"header of 16385 x 16385", PngHeaderClaiming(16385, 16385)},
  };
  Paper().Fill(RGB(1, 2, 3));
  const TBitmap paper = Paper();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors_.clear();
    auto* data = new QMimeData;
    data->setData("image/png", c.bytes);
    QGuiApplication::clipboard()->setMimeData(data);

    Run(&TMainForm::EditPaste);

    EXPECT_EQ(errors_, QStringList{QStringLiteral("ﾒﾓﾘが不足しています.")});
    EXPECT_TRUE(SamePixels(Paper(), paper));
    EXPECT_FALSE(form_->PasteBitmap);
  }
  // Within the limit, a header with no pixel data is no picture.
  errors_.clear();
  auto* data = new QMimeData;
  data->setData("image/png", PngHeaderClaiming(16384, 16384));
  QGuiApplication::clipboard()->setMimeData(data);
  Run(&TMainForm::EditPaste);
  EXPECT_EQ(errors_, QStringList{QStringLiteral("未対応のｸﾘｯﾌﾟﾎﾞｰﾄﾞ ﾃﾞｰﾀです.")});
  EXPECT_TRUE(SamePixels(Paper(), paper));
}

// A click when there is no memory for the paper's own copy, which follows the
// press from a zero timer: the memory message, and the program goes on with
// the paper and the undo snapshot as they were.
TEST_F(OutOfMemoryTest, ClickWithoutMemoryForThePapersCopyGoesOn) {
  // The child starts afresh: heap that earlier tests freed would otherwise
  // hold room for the paper's copy under the bound.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [&] {
    form_->SetClientSize(3800, 2800);
    Paper().Fill(RGB(1, 2, 3));
    *form_->UndoBitmap = TBitmap(5, 5, RGB(4, 5, 6));
    bmptest::BoundMemoryAndTime(16, 30);  // far less than one more paper (41 MiB)

    auto send = [&](QEvent::Type type) {
      const QPointF at(40, 30);
      QMouseEvent event(type, at, form_->Hanshi->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier);
      QApplication::sendEvent(form_->Hanshi, &event);
      QCoreApplication::processEvents();
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    Run(&TMainForm::EditUndo);  // draws the snapshot, shared with the paper

    const bool ok = errors_ == QStringList{QStringLiteral("ﾒﾓﾘが不足しています.")} &&
                    Paper().Width() == 3800 && Paper().Height() == 2800 &&
                    form_->UndoBitmap->SharesStoreWith(Paper()) &&
                    Paper().ColorAt(0, 0) == RGB(1, 2, 3) &&
                    Paper().ColorAt(3799, 2799) == RGB(1, 2, 3) && form_->StrokeState == ssIdle;
    std::fprintf(stderr, "%s\n", qPrintable(errors_.join(" | ")));
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// A few bytes of PNG declaring a picture beyond the pixel limit, one side
// at PNG's largest: pasted from the clipboard or opened as the model, the
// memory message comes at once, and well within the memory a paper takes.
// (A decoder that sets up its rows first would need gigabytes for them.)
TEST_F(OutOfMemoryTest, SmallPngsDeclaringHugeSidesAreRefusedBeforeDecoding) {
  const struct {
    const char* name;
    quint32 width, height;
  } cases[] = {
      {"2147483647 x 1", 2147483647u, 1},
      {"1 x 2147483647", 1, 2147483647u},
      {"2147483647 x 2147483647", 2147483647u, 2147483647u},
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [&] {
    Paper().Fill(RGB(1, 2, 3));
    const TBitmap paper = Paper();
    const QImage model = form_->Practice->Model();
    bmptest::BoundMemoryAndTime(400, 10);
    const QString message = QStringLiteral("ﾒﾓﾘが不足しています.");
    bool ok = true;
    for (const auto& c : cases) {
      const QByteArray png = PngHeaderClaiming(c.width, c.height);
      errors_.clear();
      auto* data = new QMimeData;
      data->setData("image/png", png);
      QGuiApplication::clipboard()->setMimeData(data);
      Run(&TMainForm::EditPaste);
      const QString path = dir_.filePath("declared.png");
      QFile file(path);
      ok = ok && file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
      file.close();
      RunAnswering(&TMainForm::ModelOpen, path);
      const bool refused = errors_ == QStringList{message, message} && SamePixels(Paper(), paper) &&
                           !form_->PasteBitmap && form_->Practice->Model() == model;
      if (!refused) std::fprintf(stderr, "%s: %s\n", c.name, qPrintable(errors_.join(" | ")));
      ok = ok && refused;
    }
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// A handler that runs out of memory when the heap is spent to its last
// bytes: the real box still comes up with the memory message (room for it
// was held back), and the program goes on once it is closed.
TEST_F(OutOfMemoryTest, TheMemoryBoxShowsWhenNoMemoryIsLeft) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [&] {
    SetErrorSink({});  // the real box, not the test's list
    QString shown;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        shown = box->text();
        box->done(0);
      }
    });
    closer.start();
    bmptest::BoundMemoryAndTime(0, 30);
    // Whatever the heap still holds, in ever smaller blocks, each holding
    // the one before (no container that would need memory itself).
    void* spent = nullptr;
    for (std::size_t size = std::size_t{1} << 20; size >= 16; size /= 2)
      while (void* block = std::malloc(size)) {
        *static_cast<void**>(block) = spent;
        spent = block;
      }

    RunHandler([] { throw std::bad_alloc(); });
    RunHandler([] { throw std::bad_alloc(); });  // and again, with the room taken back

    std::_Exit(shown == QStringLiteral("ﾒﾓﾘが不足しています.") ? 0 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}
