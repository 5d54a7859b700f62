// Pictures on the clipboard as picture files, as X11 clipboards offer them:
// a paste decodes no more than the paper-sized corner it draws, so the
// memory it takes follows the paper's size, not the picture's.
#include <png.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "selection/clipboard.h"
#include "tests/form/form_fixture.h"
#include "tests/support/pixels.h"
#include "tests/unit/bmp_test_files.h"

namespace {

struct PngShape {
  const char* name;
  int width, height;
  int colorType, depth;
  bool interlaced;
};

// The sample at (x, y, channel) of a test picture at `depth` bits.
unsigned Sample(int x, int y, int channel, int depth) {
  const unsigned v = unsigned(x * 37 + y * 101 + channel * 59 + ((x * y) & 7) * 13);
  return depth == 16 ? (v * 2654435761u) >> 16 : v & ((1u << depth) - 1);
}

int Channels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    default:
      return 1;
  }
}

// One stored row of the test picture: samples packed at their depth.
std::vector<png_byte> Row(const PngShape& s, int y) {
  const int channels = Channels(s.colorType);
  std::vector<png_byte> row((std::size_t(s.width) * channels * s.depth + 7) / 8);
  std::size_t bit = 0;
  for (int x = 0; x < s.width; ++x)
    for (int c = 0; c < channels; ++c, bit += s.depth) {
      const unsigned v = Sample(x, y, c, s.depth);
      if (s.depth == 16) {
        row[bit / 8] = png_byte(v >> 8), row[bit / 8 + 1] = png_byte(v);
      } else {
        row[bit / 8] |= png_byte(v << (8 - s.depth - bit % 8));
      }
    }
  return row;
}

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  static_cast<QByteArray*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<char*>(data), qsizetype(size));
}

// A PNG file of the test picture in the given shape, written by libpng with
// rows from `row` (interlaced pictures are written whole).
QByteArray WritePng(const PngShape& s, const std::function<std::vector<png_byte>(int)>& row) {
  QByteArray file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<std::vector<png_byte>> rows;
  if (setjmp(png_jmpbuf(png))) std::abort();
  png_set_write_fn(png, &file, AppendBytes, nullptr);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, s.width, s.height, s.depth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> palette(1u << s.depth);
    for (std::size_t i = 0; i < palette.size(); ++i)
      palette[i] = {png_byte(i * 17), png_byte(255 - i * 9), png_byte(i * 5 + 3)};
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_byte alpha[2] = {0, 128};  // transparency is dropped all the same
    png_set_tRNS(png, info, alpha, 2, nullptr);
  }
  png_write_info(png, info);
  if (s.interlaced) {
    std::vector<png_bytep> pointers;
    for (int y = 0; y < s.height; ++y) rows.push_back(row(y));
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
  } else {
    for (int y = 0; y < s.height; ++y) png_write_row(png, row(y).data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

void OfferOnClipboard(const char* format, const QByteArray& bytes) {
  auto* data = new QMimeData;
  data->setData(format, bytes);
  QGuiApplication::clipboard()->setMimeData(data);
}

// Qt's own reading of a picture file, its top-left corner as opaque pixels.
TBitmap QtCorner(const QByteArray& file, int width, int height) {
  const QImage image = QImage::fromData(file).convertToFormat(QImage::Format_RGB32);
  width = std::min(width, image.width()), height = std::min(height, image.height());
  TBitmap corner(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) corner.MutableRow(y)[x] = image.pixel(x, y) | 0xFF000000u;
  return corner;
}

}  // namespace

class ClipboardPictureTest : public FormTest {};

// Every colour type and depth, plain and interlaced (with passes that are
// empty on small pictures): the corner holds what Qt's full reading shows.
TEST_F(ClipboardPictureTest, APngsCornerShowsWhatTheWholePictureShows) {
  const PngShape shapes[] = {
      {"8-bit RGB", 23, 17, PNG_COLOR_TYPE_RGB, 8, false},
      {"16-bit RGBA", 19, 9, PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
      {"4-bit palette with transparency", 21, 6, PNG_COLOR_TYPE_PALETTE, 4, false},
      {"1-bit grey", 13, 5, PNG_COLOR_TYPE_GRAY, 1, false},
      {"8-bit grey with alpha", 7, 7, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
      {"interlaced 8-bit RGB", 29, 31, PNG_COLOR_TYPE_RGB, 8, true},
      {"interlaced 16-bit RGBA", 11, 13, PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
      {"interlaced 2-bit grey", 13, 11, PNG_COLOR_TYPE_GRAY, 2, true},
      {"interlaced 3 x 2", 3, 2, PNG_COLOR_TYPE_RGB, 8, true},
      {"interlaced 1 x 1", 1, 1, PNG_COLOR_TYPE_RGB, 8, true},
  };
  for (const PngShape& s : shapes) {
    const QByteArray file = WritePng(s, [&s](int y) { return Row(s, y); });
    OfferOnClipboard("image/png", file);
    for (const QSize corner : {QSize(s.width, s.height), QSize(s.width + 5, s.height + 2),
                               QSize(5, 3), QSize(1, s.height + 1), QSize(0, 0)}) {
      SCOPED_TRACE(std::string(s.name) + ", corner " + std::to_string(corner.width()) + "x" +
                   std::to_string(corner.height()));
      TBitmap got;
      RunHandler([&] { got = ReadClipboardImage(corner.width(), corner.height()); });
      EXPECT_TRUE(errors_.isEmpty()) << errors_.join(" | ").toStdString();
      EXPECT_TRUE(SamePixels(got, QtCorner(file, corner.width(), corner.height())));
    }
  }
}

// A 8192 x 8192 PNG at 16 bits a channel (512 MB as Qt decodes it, under
// 1 MB as a file) pasted onto a 600 x 400 paper in a child with 64 MB more
// address space: the corner is pasted, no more is held.
TEST_F(ClipboardPictureTest, AHugePngPastesItsCornerWithinThePapersMemory) {
  const PngShape huge{"huge", 8192, 8192, PNG_COLOR_TYPE_RGB, 16, false};
  const PngShape paper{"paper", 600, 400, PNG_COLOR_TYPE_RGB, 16, false};
  // The paper-sized corner holds the test picture, the rest is black.
  const QByteArray file = WritePng(huge, [&](int y) {
    std::vector<png_byte> row(std::size_t(huge.width) * 6, 0);
    if (y < paper.height) {
      const std::vector<png_byte> part = Row(paper, y);
      std::copy(part.begin(), part.end(), row.begin());
    }
    return row;
  });
  const TBitmap want = QtCorner(WritePng(paper, [&](int y) { return Row(paper, y); }), 600, 400);
  form_->SetClientSize(600, 400);
  OfferOnClipboard("image/png", file);
  auto run = [&] {
    bmptest::BoundMemoryAndTime(64, 60);
    Run(&TMainForm::EditPaste);
    std::fprintf(stderr, "%s\n", qPrintable(errors_.join(" | ")));
    std::_Exit(errors_.isEmpty() && SamePixels(Paper(), want) ? 0 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}
