#include "practice/model_picture.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/bmp_format.h"
#include "core/png_header.h"
#include "selection/clipboard.h"

namespace {

constexpr char kBadPicture[] = "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です";
constexpr char kNoMemory[] = "ﾒﾓﾘが不足しています";

QImage FromBitmap(const TBitmap& bitmap) {
  // LoadModelPicture reports this null image as a bad picture.
  if (bitmap.Empty()) return {};
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  if (image.isNull()) throw std::bad_alloc();
  for (int y = 0; y < bitmap.Height(); ++y)
    std::memcpy(image.scanLine(y), bitmap.Row(y), std::size_t(bitmap.Width()) * 4);
  return image;
}

// A picture with any transparency laid on white paper.
QImage OnWhite(const QImage& image) {
  if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
  QImage paper(image.size(), QImage::Format_RGB32);
  if (paper.isNull()) throw std::bad_alloc();
  paper.fill(Qt::white);
  // The temporary painter is destroyed at the end of this statement, so painting has ended before
  // paper is returned.
  QPainter(&paper).drawImage(0, 0, image);
  return paper;
}

// The file's first bytes as far as a PNG's declared size.
constexpr qint64 kPngSizeEnd = 24;

// A PNG declaring more pixels than a paper may hold is refused on its
// declared size alone: Qt's reader would refuse the larger ones as no picture
// at all, or set up rows for them before a pixel is decoded.
void RefuseHugePng(const QByteArray& start) {
  const std::optional<TPngSize> declared = ReadPngSize(
      reinterpret_cast<const std::uint8_t*>(start.constData()), std::size_t(start.size()));
  if (declared &&
      std::uint64_t{declared->Width} * declared->Height > std::uint64_t(TBitmap::kMaxPixels))
    throw std::bad_alloc();
}

QImage DecodePngOrJpeg(const QString& path) {
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  if (format != "png" && format != "jpeg" && format != "jpg") throw std::runtime_error(kBadPicture);
  const QSize size = reader.size();
  // Counted in 64 bits, as 65536 x 65536 would overflow an int. A header that gives no size skips
  // this check.
  if (size.isValid() && std::int64_t{size.width()} * size.height() > TBitmap::kMaxPixels)
    throw std::bad_alloc();
  QImage image;
  {
    const TAllocationLimitLifted lifted;
    image = reader.read();
  }
  if (image.isNull()) {
    // A valid header and no picture: no memory for it, when even the
    // paper's form of it cannot be had.
    if (size.isValid() && QImage(size, QImage::Format_RGB32).isNull()) throw std::bad_alloc();
    throw std::runtime_error(kBadPicture);
  }
  return OnWhite(image);
}

}  // namespace

QImage LoadModelPicture(const QString& path) {
  try {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      throw std::runtime_error("ﾌｧｲﾙ " + QFile::encodeName(path).toStdString() + " は開けません");
    const QByteArray start = file.peek(kPngSizeEnd);
    file.close();
    RefuseHugePng(start);
    if (start.startsWith("BM")) {
      const QImage image = FromBitmap(LoadBmpFile(QFile::encodeName(path).toStdString()));
      if (image.isNull()) throw std::runtime_error(kBadPicture);
      return image;
    }
    return DecodePngOrJpeg(path);
  } catch (const std::bad_alloc&) {
    throw std::runtime_error(kNoMemory);
  } catch (const std::length_error&) {
    throw std::runtime_error(kNoMemory);
  }
}

QImage SheetPicture(const TBitmap& sheet, const QRect& area) {
  // On a sheet 100 wide, an area 50 wide from x = -10 keeps 40 columns, and the image's left edge
  // is then the sheet's x = 0.
  const QRect part = area.intersected(QRect(0, 0, sheet.Width(), sheet.Height()));
  if (part.isEmpty()) return {};
  QImage image(part.size(), QImage::Format_RGB32);
  if (image.isNull()) throw std::bad_alloc();
  for (int y = 0; y < part.height(); ++y)
    std::memcpy(image.scanLine(y), sheet.Row(part.top() + y) + part.left(),
                std::size_t(part.width()) * 4);
  return image;
}
