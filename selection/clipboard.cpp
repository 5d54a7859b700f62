#include "selection/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <algorithm>
#include <new>
#include <stdexcept>

#include "core/bmp_format.h"
#include "selection/clipboard_png.h"

namespace {

const QMimeData* ClipboardData() {
  return QGuiApplication::clipboard()->mimeData();
}

// The picture format to read among those offered: PNG and BMP first, which
// are read no further than the corner a paste uses, else the first
// "image/..." format; empty when there is none.
QString ImageFormatOf(const QMimeData& data) {
  const QStringList formats = data.formats();
  for (const char* preferred : {"image/png", "image/bmp"})
    if (formats.contains(QLatin1String(preferred))) return QLatin1String(preferred);
  for (const QString& format : formats)
    if (format.startsWith(QLatin1String("image/"))) return format;
  return {};
}

// A BMP by its name ("image/bmp", "image/x-ms-bmp", ...) or by its first bytes.
bool IsBmp(const QString& format, const QByteArray& bytes) {
  return format.contains(QLatin1String("bmp"), Qt::CaseInsensitive) || bytes.startsWith("BM");
}

// The top-left corner of a picture, at most width x height, as opaque pixels.
TBitmap CornerOf(const QImage& picture, int width, int height) {
  width = std::clamp(width, 0, picture.width()), height = std::clamp(height, 0, picture.height());
  // QImage reports a failed allocation as a null image.
  const QImage image = picture.copy(0, 0, width, height).convertToFormat(QImage::Format_RGB32);
  if (image.isNull() && width > 0 && height > 0) throw std::bad_alloc();
  TBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    const auto* source = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    std::uint32_t* row = bitmap.MutableRow(y);
    for (int x = 0; x < width; ++x) row[x] = source[x] | 0xFF000000u;
  }
  return bitmap;
}

// Decodes the top-left corner, at most maxWidth x maxHeight, of a picture
// from its file bytes by Qt's readers. The size in its header is checked
// against the paper's pixel limit before any pixel is decoded, so a picture
// too large to hold gives std::bad_alloc, not a refusal that would read as
// "not a picture". A reader that can decode a corner alone decodes that;
// with any other, a picture with more pixels than the corner may hold is
// refused the same way, so memory stays within the paper's size. A null
// image when the bytes hold no picture.
QImage DecodeImage(QByteArray bytes, int maxWidth, int maxHeight) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid()) return reader.read();  // no size before decoding: Qt's limit stays
  const std::int64_t pixels = std::int64_t{size.width()} * size.height();
  if (pixels > TBitmap::kMaxPixels) throw std::bad_alloc();
  const QSize corner(std::min(size.width(), maxWidth), std::min(size.height(), maxHeight));
  if (reader.supportsOption(QImageIOHandler::ClipRect)) {
    if (corner != size) reader.setClipRect(QRect(QPoint(0, 0), corner));
  } else if (pixels > std::int64_t{maxWidth} * maxHeight) {
    throw std::bad_alloc();
  }
  QImage image;
  {
    const TAllocationLimitLifted lifted;
    image = reader.read();
  }
  // A valid header and no picture: no memory for it, when even the paper's
  // form of it cannot be had.
  if (image.isNull() && QImage(corner, QImage::Format_RGB32).isNull()) throw std::bad_alloc();
  return image;
}

// The clipboard's picture under `format`, by the reader of its kind.
TBitmap DecodeClipboardPicture(const QString& format, const QByteArray& bytes, int maxWidth,
                               int maxHeight) {
  if (IsPng(bytes)) {
    std::optional<TBitmap> corner = DecodePngCorner(bytes, maxWidth, maxHeight);
    if (!corner) throw std::runtime_error("未対応のｸﾘｯﾌﾟﾎﾞｰﾄﾞ ﾃﾞｰﾀです");
    return std::move(*corner);
  }
  // A BMP follows the rules of a BMP file, and its messages.
  if (IsBmp(format, bytes))
    return DecodeBmpCorner(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                           std::size_t(bytes.size()), maxWidth, maxHeight);
  const QImage image = DecodeImage(bytes, maxWidth, maxHeight);
  if (image.isNull()) throw std::runtime_error("未対応のｸﾘｯﾌﾟﾎﾞｰﾄﾞ ﾃﾞｰﾀです");
  return CornerOf(image, maxWidth, maxHeight);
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

TBitmap ReadClipboardImage(int maxWidth, int maxHeight) {
  maxWidth = std::max(maxWidth, 0), maxHeight = std::max(maxHeight, 0);
  try {
    // A picture under an image format ("image/png", as X11 clipboards offer
    // it) is decoded here; Qt's own image data (as the offscreen clipboard
    // keeps a copied picture) comes from Qt.
    const QMimeData* data = ClipboardData();
    const QString format = data ? ImageFormatOf(*data) : QString();
    if (!format.isEmpty())
      return DecodeClipboardPicture(format, data->data(format), maxWidth, maxHeight);
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) throw std::runtime_error("未対応のｸﾘｯﾌﾟﾎﾞｰﾄﾞ ﾃﾞｰﾀです");
    // A picture past the paper's pixel limit cannot be held either.
    if (std::int64_t{image.width()} * image.height() > TBitmap::kMaxPixels) throw std::bad_alloc();
    return CornerOf(image, maxWidth, maxHeight);
  } catch (const std::bad_alloc&) {
    throw std::runtime_error("ﾒﾓﾘが不足しています");
  }
}
