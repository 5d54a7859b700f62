#include "selection/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <new>
#include <stdexcept>

namespace {

const QMimeData* ClipboardData() {
  return QGuiApplication::clipboard()->mimeData();
}

// The first "image/..." format the clipboard data carries, or empty.
QString ImageFormatOf(const QMimeData& data) {
  for (const QString& format : data.formats())
    if (format.startsWith(QLatin1String("image/"))) return format;
  return {};
}

// Lifts Qt's limit on the memory of one decoded picture (128 MB) while it
// lives: the paper's own pixel limit, checked before, is the one that counts.
class TAllocationLimitLifted {
 public:
  TAllocationLimitLifted() : saved_(QImageReader::allocationLimit()) {
    QImageReader::setAllocationLimit(0);
  }
  ~TAllocationLimitLifted() { QImageReader::setAllocationLimit(saved_); }
  TAllocationLimitLifted(const TAllocationLimitLifted&) = delete;
  TAllocationLimitLifted& operator=(const TAllocationLimitLifted&) = delete;

 private:
  int saved_;
};

// Decodes a picture from its file bytes. The size in its header is checked
// against the paper's pixel limit before any pixel is decoded, so a picture
// too large to hold gives std::bad_alloc, not a refusal that would read as
// "not a picture". A null image when the bytes hold no picture.
QImage DecodeImage(QByteArray bytes) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid()) return reader.read();  // no size before decoding: Qt's limit stays
  if (std::int64_t{size.width()} * size.height() > TBitmap::kMaxPixels) throw std::bad_alloc();
  QImage image;
  {
    const TAllocationLimitLifted lifted;
    image = reader.read();
  }
  // A valid header and no picture: no memory for it, when even the paper's
  // form of it cannot be had.
  if (image.isNull() && QImage(size, QImage::Format_RGB32).isNull()) throw std::bad_alloc();
  return image;
}

}  // namespace

namespace {
int clipboard_left_alone = 0;
}  // namespace

TClipboardLeftAlone::TClipboardLeftAlone() {
  ++clipboard_left_alone;
}
TClipboardLeftAlone::~TClipboardLeftAlone() {
  --clipboard_left_alone;
}

void PutClipboardImage(const TBitmap& bitmap) {
  if (bitmap.Empty() || clipboard_left_alone > 0) return;
  // A view over the bitmap's pixels, copied so the clipboard owns its data.
  const QImage view(reinterpret_cast<const uchar*>(bitmap.Pixels()), bitmap.Width(),
                    bitmap.Height(), bitmap.Width() * 4, QImage::Format_RGB32);
  QGuiApplication::clipboard()->setImage(view.copy());
}

bool ClipboardOffersImage() {
  const QMimeData* data = ClipboardData();
  return data && (data->hasImage() || !ImageFormatOf(*data).isEmpty());
}

TBitmap ReadClipboardImage() {
  try {
    // A picture under an image format ("image/png", as X11 clipboards offer
    // it) is decoded here; Qt's own image data (as the offscreen clipboard
    // keeps a copied picture) comes from Qt.
    QImage image;
    if (const QMimeData* data = ClipboardData()) {
      const QString format = ImageFormatOf(*data);
      if (!format.isEmpty()) image = DecodeImage(data->data(format));
    }
    if (image.isNull()) image = QGuiApplication::clipboard()->image();
    if (image.isNull()) throw std::runtime_error("未対応のｸﾘｯﾌﾟﾎﾞｰﾄﾞ ﾃﾞｰﾀです");
    // A picture past the paper's pixel limit cannot be held either.
    if (std::int64_t{image.width()} * image.height() > TBitmap::kMaxPixels) throw std::bad_alloc();
    // QImage reports a failed allocation as a null image.
    image = image.convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) throw std::bad_alloc();
    TBitmap bitmap(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
      const auto* source = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
      std::uint32_t* row = bitmap.MutableRow(y);
      for (int x = 0; x < image.width(); ++x) row[x] = source[x] | 0xFF000000u;
    }
    return bitmap;
  } catch (const std::bad_alloc&) {
    throw std::runtime_error("ﾒﾓﾘが不足しています");
  }
}
