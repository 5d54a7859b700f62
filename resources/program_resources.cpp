/*
 * Turns the pictures compiled into the Qt resources into images, icons, cursors and pixmaps. Most
 * XPM pictures are opened by path through QImage, while the cursor and the about box picture are
 * read as raw bytes, the one because its hot spot is parsed from the text, the other because the
 * program's own BMP reader decodes it. Tool glyphs pass through three stages: the table entry
 * gives a strip, the strip gives one image, and that image loses its background. Resources must be
 * registered before a ":/talven/" path is opened, which ResourcePath sees to.
 */
#include "resources/program_resources.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <cmath>
#include <cstdio>

#include "core/bmp_format.h"

// The compiled resource file lives in this static library; referring to its
// initialiser keeps the linker from dropping it.
static void EnsureResourcesLinked() {
  // The static's initialiser runs once, at the first call. The function stands outside the unnamed
  // namespace because Q_INIT_RESOURCE does not work inside one.
  static const bool once = [] {
    Q_INIT_RESOURCE(talven);
    return true;
  }();
  (void)once;
}

namespace {

QString ResourcePath(const char* name) {
  EnsureResourcesLinked();
  return QStringLiteral(":/talven/") + QLatin1String(name);
}

// A file that cannot be opened gives an empty array, the same as an empty file would.
QByteArray ReadResource(const char* name) {
  QFile file(ResourcePath(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

struct GlyphEntry {
  const char* file;
  int images;
};

// SpeedButton1..9. Buttons 8 and 9 keep to the 16 standard colours.
constexpr GlyphEntry kGlyphs[] = {
    {"images/speed_button1.xpm", 2}, {"images/speed_button2.xpm", 2},
    {"images/speed_button3.xpm", 2}, {"images/speed_button4.xpm", 2},
    {"images/speed_button5.xpm", 2}, {"images/speed_button6.xpm", 2},
    {"images/speed_button7.xpm", 2}, {"images/speed_button8.xpm", 2},
    {"images/speed_button9.xpm", 1},
};

const GlyphEntry* FindGlyph(int number) {
  // Numbers count from 1: 1 takes entry 0 and 9 takes entry 8, while 0 and 10 give null.
  if (number < 1 || number > int(std::size(kGlyphs))) return nullptr;
  return &kGlyphs[number - 1];
}

// The disabled look of a glyph: every dark pixel becomes grey with a white
// copy one pixel down and right, as if pressed into the button face; light
// pixels vanish into the background.
QImage GreyedLook(const QImage& normal) {
  const QRgb background = normal.pixel(0, normal.height() - 1);
  QImage out(normal.size(), QImage::Format_RGB32);
  out.fill(background);
  // The limit is exclusive: silver (192, 192, 192) has grey value 192 and is no ink, mid grey
  // (128, 128, 128) is.
  auto isInk = [&](int x, int y) {
    const QRgb p = normal.pixel(x, y);
    return p != background && qGray(p) < 192;
  };
  // White goes down before grey. With ink at (3, 3) and (4, 4), this pass whitens (4, 4) and the
  // next turns it grey again; in the other order the highlights would eat into the strokes.
  for (int y = 0; y < normal.height(); ++y)
    for (int x = 0; x < normal.width(); ++x)
      if (isInk(x, y) && x + 1 < out.width() && y + 1 < out.height())
        out.setPixel(x + 1, y + 1, qRgb(255, 255, 255));
  for (int y = 0; y < normal.height(); ++y)
    for (int x = 0; x < normal.width(); ++x)
      if (isInk(x, y)) out.setPixel(x, y, qRgb(128, 128, 128));
  return out;
}

// Pixels of the background colour (the bottom-left pixel's) made transparent.
QImage WithTransparentBackground(const QImage& image, QRgb background) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    // The comparison leaves out alpha, and matching pixels inside the drawing are cleared as well
    // as those around it.
    for (int x = 0; x < out.width(); ++x)
      if ((row[x] & 0xFFFFFFu) == (background & 0xFFFFFFu)) row[x] = 0;
  }
  return out;
}

// The XPM header "width height colours chars-per-pixel [x-hot y-hot]".
std::optional<QPoint> XpmHotSpot(const QByteArray& xpm) {
  const qsizetype open = xpm.indexOf('"');
  const qsizetype close = open < 0 ? -1 : xpm.indexOf('"', open + 1);
  if (close < 0) return std::nullopt;
  const QByteArray header = xpm.mid(open + 1, close - open - 1);
  int w, h, colours, cpp, x, y;
  // All six numbers must be read: a header without a hot spot yields four and gives nothing.
  if (std::sscanf(header.constData(), "%d %d %d %d %d %d", &w, &h, &colours, &cpp, &x, &y) != 6)
    return std::nullopt;
  if (x < 0 || y < 0 || x >= w || y >= h) return std::nullopt;
  return QPoint(x, y);
}

}  // namespace

QImage MainIconImage() {
  return QImage(ResourcePath("images/main_icon.xpm"));
}

QIcon MainIcon() {
  // This call also registers the resources, which the names built by hand in the loop depend on.
  QIcon icon(QPixmap::fromImage(MainIconImage()));
  for (int size : kMainIconSizes) {
    if (size == 32) continue;
    const QString name = QStringLiteral(":/talven/icons/%1x%1/apps/talven.png").arg(size);
    // A size that was not compiled in is left out, and QIcon falls back on the others.
    if (QFile::exists(name)) icon.addFile(name, QSize(size, size));
  }
  return icon;
}

std::optional<QCursor> BrushCursor(int scale, bool hotSpotInDevicePixels) {
  const QByteArray xpm = ReadResource("images/brush_cursor.xpm");
  const QImage image = QImage::fromData(xpm, "XPM");
  const auto hotSpot = XpmHotSpot(xpm);
  if (image.isNull() || !hotSpot) return std::nullopt;
  if (scale <= 1) return QCursor(QPixmap::fromImage(image), hotSpot->x(), hotSpot->y());
  // Each pixel of the picture becomes scale x scale device pixels: the same
  // drawing, as sharp as at 1x.
  QPixmap pixmap = QPixmap::fromImage(
      image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  // At scale 2 a 32-pixel picture has 64 device pixels, and this ratio makes it count as 32 again.
  pixmap.setDevicePixelRatio(scale);
  const QPoint spot = hotSpotInDevicePixels ? *hotSpot * scale : *hotSpot;
  return QCursor(pixmap, spot.x(), spot.y());
}

std::optional<QCursor> BrushCursor() {
  // Without an application object the ratio is 1. Rounding makes 1.25 into 1 and 1.5 into 2.
  const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
  return BrushCursor(std::max(1, int(std::lround(ratio))),
                     QGuiApplication::platformName() == QLatin1String("xcb"));
}

QString QtTranslationAdditions() {
  // The caller opens the returned path itself, so the resources are registered here.
  EnsureResourcesLinked();
  return QStringLiteral(":/talven/translations/talven_qt_ja.qm");
}

int ToolGlyphImageCount(int speedButtonNumber) {
  const GlyphEntry* glyph = FindGlyph(speedButtonNumber);
  return glyph ? glyph->images : 0;
}

QImage ToolGlyphStrip(int speedButtonNumber) {
  const GlyphEntry* glyph = FindGlyph(speedButtonNumber);
  if (!glyph) return {};
  const QImage normal = QImage(ResourcePath(glyph->file)).convertToFormat(QImage::Format_RGB32);
  // A picture that failed to load is passed on as a null image.
  if (normal.isNull() || glyph->images == 1) return normal;
  QImage strip(normal.width() * 2, normal.height(), QImage::Format_RGB32);
  QPainter painter(&strip);
  painter.drawImage(0, 0, normal);
  painter.drawImage(normal.width(), 0, GreyedLook(normal));
  return strip;
}

QPixmap ToolGlyph(int speedButtonNumber, bool greyed) {
  const QImage strip = ToolGlyphStrip(speedButtonNumber);
  if (strip.isNull()) return {};
  const int images = ToolGlyphImageCount(speedButtonNumber);
  // An unknown number has already returned with a null strip, so the divisor is 1 or 2.
  const int width = strip.width() / images;
  QImage image = strip.copy(greyed && images > 1 ? width : 0, 0, width, strip.height());
  if (greyed && images == 1) image = GreyedLook(image);
  // One colour serves both halves, since GreyedLook fills its image with the same background.
  const QRgb background = strip.pixel(0, strip.height() - 1);
  return QPixmap::fromImage(WithTransparentBackground(image, background));
}

QByteArray AboutPictureBmp() {
  return ReadResource("about_picture.bmp");
}

QImage AboutPicture() {
  const QByteArray bytes = AboutPictureBmp();
  const TBitmap picture = DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                    std::size_t(bytes.size()));
  if (picture.Empty()) return {};
  // TBitmap pixels are 0xFFRRGGBB words, the layout of Format_RGB32.
  const QImage view(reinterpret_cast<const uchar*>(picture.Pixels()), picture.Width(),
                    picture.Height(), picture.Width() * 4, QImage::Format_RGB32);
  // The view only borrows the pixels of the local bitmap, so a deep copy must be returned.
  return view.copy();
}
