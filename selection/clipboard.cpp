#include "selection/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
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

}  // namespace

void PutClipboardImage(const TBitmap& bitmap) {
  if (bitmap.Empty()) return;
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
    QImage image = QGuiApplication::clipboard()->image();
    // Qt converts only what it knows as its own image data; a picture offered
    // under a plain image format alone (as the offscreen clipboard keeps it) is
    // decoded here.
    if (image.isNull()) {
      if (const QMimeData* data = ClipboardData()) {
        const QString format = ImageFormatOf(*data);
        if (!format.isEmpty()) image = QImage::fromData(data->data(format));
      }
    }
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
