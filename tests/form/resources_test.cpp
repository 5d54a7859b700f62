// The pictures compiled into the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSet>
#include <algorithm>
#include <cstring>

#include "core/bmp_format.h"
#include "resources/program_resources.h"

namespace {

const QSet<QRgb> kStandardColours = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
    qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

// Colours of the opaque pixels that are not in `allowed`.
QSet<QRgb> ColoursOutside(const QImage& image, const QSet<QRgb>& allowed) {
  QSet<QRgb> outside;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x) {
      const QRgb p = argb.pixel(x, y);
      if (qAlpha(p) == 0) continue;
      if (qAlpha(p) != 255 || !allowed.contains(p)) outside.insert(p);
    }
  return outside;
}

TEST(ProgramResources, MainIconIs32x32InTheStandardColours) {
  const QImage icon = MainIconImage();
  ASSERT_EQ(icon.size(), QSize(32, 32));
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "background is transparent";
  EXPECT_TRUE(ColoursOutside(icon, kStandardColours).isEmpty());
  EXPECT_FALSE(MainIcon().isNull());
}

TEST(ProgramResources, BrushCursorHasItsTipAtTheHotSpot) {
  const auto cursor = BrushCursor(1, false);
  ASSERT_TRUE(cursor.has_value());
  EXPECT_EQ(cursor->hotSpot(), QPoint(11, 31));
  const QImage image = cursor->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image.size(), QSize(32, 32));
  EXPECT_EQ(image.pixel(11, 31), qRgb(0, 0, 0));
  for (int x = 0; x < 32; ++x)
    EXPECT_EQ(qAlpha(image.pixel(x, 31)), x >= 11 && x <= 17 ? 255 : 0) << "bottom row, x " << x;
  EXPECT_TRUE(ColoursOutside(image, {qRgb(0, 0, 0), qRgb(255, 255, 255)}).isEmpty());
}

TEST(ProgramResources, ToolGlyphsHaveTheirSizesAndATransparentBackground) {
  constexpr QRgb olive = qRgb(128, 128, 0), silver = qRgb(192, 192, 192);
  struct Case {
    int button;
    QSize strip;
    int images;
    bool sixteenColours;
    QRgb background;
  };
  const Case cases[] = {
      {1, {40, 20}, 2, false, olive}, {2, {40, 20}, 2, false, olive},
      {3, {40, 20}, 2, false, olive}, {4, {40, 20}, 2, false, olive},
      {5, {40, 20}, 2, false, olive}, {6, {40, 20}, 2, false, olive},
      {7, {40, 20}, 2, false, olive}, {8, {32, 16}, 2, true, olive},
      {9, {20, 20}, 1, true, silver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const QImage strip = ToolGlyphStrip(c.button);
    ASSERT_EQ(strip.size(), c.strip);
    EXPECT_EQ(ToolGlyphImageCount(c.button), c.images);
    EXPECT_EQ(strip.pixel(0, strip.height() - 1), c.background);
    if (c.sixteenColours) {
      EXPECT_TRUE(ColoursOutside(strip, kStandardColours).isEmpty());
    }

    const QSize imageSize(c.strip.width() / c.images, c.strip.height());
    for (bool greyed : {false, true}) {
      const QImage image = ToolGlyph(c.button, greyed).toImage();
      ASSERT_EQ(image.size(), imageSize);
      EXPECT_EQ(qAlpha(image.pixel(0, imageSize.height() - 1)), 0);
      EXPECT_NE(ColoursOutside(image, {}).size(), 0) << "the glyph shows something";
    }
    // The greyed look is only grey and white.
    const QImage greyed = ToolGlyph(c.button, true).toImage();
    EXPECT_TRUE(ColoursOutside(greyed, {qRgb(128, 128, 128), qRgb(255, 255, 255)}).isEmpty());
  }
  EXPECT_TRUE(ToolGlyph(0).isNull());
  EXPECT_TRUE(ToolGlyph(10).isNull());
}

TEST(ProgramResources, AboutPictureIsAn8BitBmpOf163x92) {
  const QByteArray bmp = AboutPictureBmp();
  ASSERT_GE(bmp.size(), 54);
  std::uint16_t bitsPerPixel;
  std::memcpy(&bitsPerPixel, bmp.constData() + 28, 2);
  EXPECT_EQ(bitsPerPixel, 8);
  const TBitmap decoded =
      DecodeBmp(reinterpret_cast<const std::uint8_t*>(bmp.constData()), std::size_t(bmp.size()));
  EXPECT_EQ(decoded.Width(), 163);
  EXPECT_EQ(decoded.Height(), 92);

  const QImage picture = AboutPicture();
  ASSERT_EQ(picture.size(), QSize(163, 92));
  EXPECT_EQ(picture.pixel(5, 5), QColor::fromRgb(decoded.Pixel(5, 5)).rgb());
  // Dark ink on light paper.
  int darkest = 255, lightest = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      darkest = std::min(darkest, qGray(picture.pixel(x, y)));
      lightest = std::max(lightest, qGray(picture.pixel(x, y)));
    }
  EXPECT_LT(darkest, 40);
  EXPECT_GT(lightest, 220);
}

// On a screen of device pixel ratio 2 the cursor is the same picture with
// every pixel doubled, 64 x 64 device pixels, with the hot spot at the tip:
// (11, 31) in device-independent pixels, or device pixel (22, 62) for the
// X11 plugin, which takes it in the picture's own pixels.
TEST(ProgramResources, BrushCursorAtRatio2IsTheDoubledPictureWithTheTipAsHotSpot) {
  const auto single = BrushCursor(1, false);
  ASSERT_TRUE(single);
  const QImage original = single->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  for (bool devicePixels : {false, true}) {
    const auto doubled = BrushCursor(2, devicePixels);
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled->hotSpot(), devicePixels ? QPoint(22, 62) : QPoint(11, 31));
    const QPixmap pixmap = doubled->pixmap();
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
    EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(32, 32));
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(64, 64));
    int differing = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) differing += image.pixel(x, y) != original.pixel(x / 2, y / 2);
    EXPECT_EQ(differing, 0);
    for (int y : {62, 63}) {
      EXPECT_EQ(image.pixel(22, y), qRgb(0, 0, 0));
      EXPECT_EQ(qAlpha(image.pixel(21, y)), 0) << "left of the tip, row " << y;
    }
  }
  EXPECT_EQ(BrushCursor(1, true)->hotSpot(), QPoint(11, 31));
}

// The application's icon, which every window shows, holds the brush at each
// of the icon theme's sizes; 32 x 32 is MAINICON itself.
TEST(ProgramResources, ApplicationIconHasTheBrushAtEveryThemeSize) {
  QList<QSize> expected;
  for (int size : kMainIconSizes) expected << QSize(size, size);
  for (const QIcon& icon : {MainIcon(), QApplication::windowIcon()}) {
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, expected);
  }
  EXPECT_EQ(MainIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
            MainIconImage().convertToFormat(QImage::Format_ARGB32));
  // Each rendering: transparent corners, the handle's dark outline a quarter
  // of the way down, nothing left or right of the handle.
  for (int size : kMainIconSizes) {
    const QImage image =
        MainIcon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
    EXPECT_EQ(qAlpha(image.pixel(size - 1, size - 1)), 0) << size;
    const int y = size / 4;
    int darkest = 255;
    for (int x = size * 12 / 32; x < size * 20 / 32; ++x)
      if (qAlpha(image.pixel(x, y)) == 255) darkest = std::min(darkest, qGray(image.pixel(x, y)));
    // Below 32 pixels the one-pixel outline of the design is thinner than a
    // pixel and blends with the silver handle.
    EXPECT_LT(darkest, size >= 32 ? 64 : 180) << size;
    EXPECT_EQ(qAlpha(image.pixel(size / 8, y)), 0) << size;
    EXPECT_EQ(qAlpha(image.pixel(size * 7 / 8, y)), 0) << size;
  }
}

}  // namespace
