// PNG pictures from the clipboard, decoded a row at a time so that only the
// corner a paste uses is ever held: a 16384 x 16384 picture pasted onto a
// small paper takes the paper's memory, not the picture's.
#include "selection/clipboard_png.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "core/png_header.h"

namespace {

// What libpng's callbacks see. The code between setjmp() and a longjmp()
// out of libpng owns no C++ object: everything with a destructor lives in
// the caller.
struct TPngRead {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* read = static_cast<TPngRead*>(png_get_io_ptr(png));
  if (count > read->size - read->at) png_error(png, "the data ends early");
  std::memcpy(out, read->data + read->at, count);
  read->at += count;
}

void OnError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Reads the header and asks for 8-bit BGRX pixels, the paper's own layout,
// whatever the file's colour type and depth; alpha is dropped, as Qt drops
// it when it makes a picture opaque. False when the header cannot be read.
bool ReadHeader(TPngRead& read, png_uint_32& width, png_uint_32& height, int& interlace) {
  if (setjmp(png_jmpbuf(read.png))) return false;
  png_set_read_fn(read.png, &read, ReadBytes);
  png_read_info(read.png, read.info);
  int depth = 0, colorType = 0;
  png_get_IHDR(read.png, read.info, &width, &height, &depth, &colorType, &interlace, nullptr,
               nullptr);
  png_set_expand(read.png);
  png_set_scale_16(read.png);
  png_set_gray_to_rgb(read.png);
  png_set_strip_alpha(read.png);
  png_set_bgr(read.png);
  png_set_filler(read.png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(read.png, read.info);
  return png_get_rowbytes(read.png, read.info) == std::size_t(width) * 4;
}

// Reads every row of the picture through `row` (one row of the picture's
// width) and keeps the pixels within the corner. An interlaced picture comes
// in seven passes, each a sparse part of the rows; a plain one stops reading
// below the corner. False when the data is damaged or ends early.
bool ReadCorner(TPngRead& read, png_uint_32 height, int interlace, std::uint32_t* row,
                std::uint32_t* corner, int cornerWidth, int cornerHeight) {
  if (setjmp(png_jmpbuf(read.png))) return false;
  const png_uint_32 width = png_get_image_width(read.png, read.info);
  const bool adam7 = interlace == PNG_INTERLACE_ADAM7;
  for (int pass = 0; pass < (adam7 ? PNG_INTERLACE_ADAM7_PASSES : 1); ++pass) {
    const png_uint_32 rows = adam7 ? PNG_PASS_ROWS(height, pass) : height;
    const png_uint_32 columns = adam7 ? PNG_PASS_COLS(width, pass) : width;
    if (rows == 0 || columns == 0) continue;  // libpng skips an empty pass too
    const png_uint_32 firstY = adam7 ? PNG_PASS_START_ROW(pass) : 0;
    const png_uint_32 stepY = adam7 ? 1u << PNG_PASS_ROW_SHIFT(pass) : 1;
    const png_uint_32 firstX = adam7 ? PNG_PASS_START_COL(pass) : 0;
    const png_uint_32 stepX = adam7 ? 1u << PNG_PASS_COL_SHIFT(pass) : 1;
    for (png_uint_32 i = 0; i < rows; ++i) {
      const png_uint_32 y = firstY + i * stepY;
      if (!adam7 && y >= png_uint_32(cornerHeight)) return true;
      png_read_row(read.png, reinterpret_cast<png_bytep>(row), nullptr);
      if (y >= png_uint_32(cornerHeight)) continue;
      std::uint32_t* target = corner + std::size_t(y) * cornerWidth;
      for (png_uint_32 j = 0, x = firstX; j < columns && x < png_uint_32(cornerWidth);
           ++j, x += stepX)
        target[x] = row[j] | 0xFF000000u;
    }
  }
  return true;
}

}  // namespace

bool IsPng(const QByteArray& bytes) {
  return bytes.size() >= 8 &&
         png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8) == 0;
}

std::optional<TBitmap> DecodePngCorner(const QByteArray& bytes, int maxWidth, int maxHeight) {
  TPngRead read;
  read.data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
  read.size = std::size_t(bytes.size());
  // The declared size decides before libpng sees the header: it sets up its
  // rows for the declared width as it reads it, gigabytes for a few bytes.
  const std::optional<TPngSize> declared = ReadPngSize(read.data, read.size);
  if (!declared) return std::nullopt;
  if (std::uint64_t{declared->Width} * declared->Height > std::uint64_t(TBitmap::kMaxPixels))
    throw std::bad_alloc();
  read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!read.png) throw std::bad_alloc();
  read.info = png_create_info_struct(read.png);
  struct Release {
    TPngRead& read;
    ~Release() { png_destroy_read_struct(&read.png, read.info ? &read.info : nullptr, nullptr); }
  } release{read};
  if (!read.info) throw std::bad_alloc();
  // libpng's own limit (a million pixels a side) would refuse what the
  // paper's pixel limit below refuses as too large to hold.
  png_set_user_limits(read.png, 0x7FFFFFFF, 0x7FFFFFFF);

  png_uint_32 width = 0, height = 0;
  int interlace = 0;
  if (!ReadHeader(read, width, height, interlace)) return std::nullopt;
  if (std::uint64_t{width} * height > std::uint64_t(TBitmap::kMaxPixels)) throw std::bad_alloc();
  const int cornerWidth = int(std::min<png_uint_32>(width, png_uint_32(std::max(maxWidth, 0))));
  const int cornerHeight = int(std::min<png_uint_32>(height, png_uint_32(std::max(maxHeight, 0))));
  TBitmap corner(cornerWidth, cornerHeight, clBlack);
  if (corner.Empty()) return corner;
  std::vector<std::uint32_t> row(width);
  if (!ReadCorner(read, height, interlace, row.data(), corner.MutablePixels(), cornerWidth,
                  cornerHeight))
    return std::nullopt;
  return corner;
}
