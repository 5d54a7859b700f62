// Model pictures from files: BMP, PNG and JPEG are taken whatever their
// names; anything else, or a picture too large to hold, gives Open's and
// Paste's messages and leaves the model and the sheet as they were.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <cstdint>

#include "core/bmp_format.h"
#include "form_fixture.h"
#include "practice/model_picture.h"
#include "practice/practice_aids.h"
#include "tests/support/pixels.h"

namespace {

std::uint32_t Crc32(const QByteArray& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= std::uint8_t(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG chunk: length, type and data, CRC.
QByteArray PngChunk(const char* type, const QByteArray& data) {
  char length[4], crc[4];
  qToBigEndian(std::uint32_t(data.size()), length);
  const QByteArray body = QByteArray(type) + data;
  qToBigEndian(Crc32(body), crc);
  return QByteArray(length, 4) + body + QByteArray(crc, 4);
}

// A PNG whose header claims a picture of w x h, followed by pixel data that
// is no compressed stream.
QByteArray PngWithoutPixels(std::uint32_t w, std::uint32_t h) {
  char size[8];
  qToBigEndian(w, size);
  qToBigEndian(h, size + 4);
  const QByteArray header = QByteArray(size, 8) + QByteArray("\x08\x02\x00\x00\x00", 5);
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
         PngChunk("IDAT", "not deflate") + PngChunk("IEND", {});
}

class PracticeModelFilesTest : public FormTest {
 protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QString Save(const QString& name, const QImage& picture, const char* format) {
    const QString path = dir_.filePath(name);
    EXPECT_TRUE(picture.save(path, format));
    return path;
  }
};

// Each format is read by its content: a BMP named .png, a PNG named .bmp.
// Transparent parts of a picture are white paper.
TEST_F(PracticeModelFilesTest, BmpPngAndJpegWhateverTheirNames) {
  const TBitmap pattern = Pattern(30, 20);
  const QString bmp = dir_.filePath("bmp.png");
  SaveBmpFile(QFile::encodeName(bmp).toStdString(), pattern);
  QImage picture(30, 20, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  picture.setPixel(3, 4, qRgb(10, 20, 30));
  QImage flat(30, 20, QImage::Format_RGB32);
  flat.fill(qRgb(40, 40, 40));

  const struct {
    const char* name;
    QString path;
    QRgb at_0_0;
  } cases[] = {
      {"bmp", bmp, PatternPixel(0, 0)},
      {"png", Save("png.bmp", picture, "PNG"), qRgb(255, 255, 255)},
      {"jpeg", Save("jpeg.dat", flat, "JPEG"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunAnswering(&TMainForm::ModelOpen, c.path);
    ASSERT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    const QImage& model = form_->Practice->Model();
    ASSERT_EQ(model.size(), QSize(30, 20));
    if (c.at_0_0) {
      EXPECT_EQ(model.pixel(0, 0), c.at_0_0);
    }
  }
  // The PNG's one opaque pixel, the JPEG's grey (within its loss).
  RunAnswering(&TMainForm::ModelOpen, cases[1].path);
  EXPECT_EQ(form_->Practice->Model().pixel(3, 4), qRgb(10, 20, 30));
  RunAnswering(&TMainForm::ModelOpen, cases[2].path);
  EXPECT_NEAR(qRed(form_->Practice->Model().pixel(15, 10)), 40, 3);
  EXPECT_TRUE(SamePixels(LoadBmpFile(QFile::encodeName(bmp).toStdString()), pattern));
}

// A file that is no BMP, PNG or JPEG, a broken one, one that cannot be
// opened and one too large to hold: the message, and the model, the sheet and
// the guide as they were.
TEST_F(PracticeModelFilesTest, BadFilesGiveTheMessageAndChangeNothing) {
  QImage gif(8, 8, QImage::Format_RGB32);
  gif.fill(Qt::red);
  const QByteArray png = [] {
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
  }();
  const QString bad = "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です.";
  const QString memory = "ﾒﾓﾘが不足しています.";
  const struct {
    const char* name;
    QString path;
    QString message;
  } cases[] = {
      {"text", Write("text.png", "Not a picture at all, just some text."), bad},
      {"empty", Write("empty.jpg", {}), bad},
      {"cut png", Write("cut.png", png.left(png.size() / 2)), bad},
      {"png without pixels", Write("header.png", PngWithoutPixels(30, 30)), bad},
      {"bad bmp", Write("cut.bmp", QByteArray("BM\x36\x00", 4)), "ｽﾄﾘｰﾑからの読み込みｴﾗｰ."},
      {"xpm", Save("picture.xpm", gif, "XPM"), bad},
      {"huge png", Write("huge.png", PngWithoutPixels(20000, 20000)), memory},
      {"missing", dir_.filePath("missing.png"),
       "ﾌｧｲﾙ " + dir_.filePath("missing.png") + " は開けません."},
      {"folder", dir_.path(), "ﾌｧｲﾙ " + dir_.path() + " は開けません."},
  };
  const QString good = Write("good.png", png);
  RunAnswering(&TMainForm::ModelOpen, good);
  ASSERT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  const QImage model = form_->Practice->Model();
  form_->SetGuide(TGuide::Nine);
  Down(20, 20);
  Move(60, 30);
  Up(60, 30);
  const TBitmap sheet = Paper();
  const TBitmap undo = *form_->UndoBitmap;

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    errors_.clear();
    RunAnswering(&TMainForm::ModelOpen, c.path);
    EXPECT_EQ(errors_, QStringList{c.message});
    EXPECT_EQ(form_->Practice->Model(), model);
    EXPECT_EQ(form_->Guide(), TGuide::Nine);
    EXPECT_TRUE(SamePixels(Paper(), sheet));
    EXPECT_TRUE(SamePixels(*form_->UndoBitmap, undo));
  }
  // Cancelled: nothing either.
  errors_.clear();
  RunAnswering(&TMainForm::ModelOpen, std::nullopt);
  EXPECT_TRUE(errors_.isEmpty());
  EXPECT_EQ(form_->Practice->Model(), model);
}

}  // namespace
