// Internal to the BMP reader: the parsed headers of a file and the routines
// that turn its pixel data into bitmap rows. Shared by the in-memory decoder
// and the file loader, which streams uncompressed rows in chunks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bitmap.h"

namespace bmp {

enum class Encoding { kRgb, kRle8, kRle4, kBitFields };

// One colour channel of a 16- or 32-bit pixel: the mask selects the bits,
// `shift` and `drop` bring the top 8 (or fewer) of them down, `scale` widens
// them to 0..255.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int drop = 0;
  std::uint8_t scale[256] = {};
};

struct Layout {
  int width = 0;
  int height = 0;  // always positive; topDown tells the row order
  bool topDown = false;
  int bitsPerPixel = 0;
  Encoding encoding = Encoding::kRgb;
  bool standardMasks = false;  // 32 bits with the masks 0xFF0000, 0xFF00, 0xFF
  Channel red, green, blue;
  std::uint32_t palette[256] = {};  // 0xFFRRGGBB; indices past the table are black
  std::uint64_t pixelOffset = 0;
  std::uint64_t stride = 0;  // bytes per stored row, uncompressed only
};

// Parses and checks the headers and colour table of a file of `fileSize`
// bytes whose first `headLength` bytes are at `head`. Throws the reader's
// messages. Returns false only when headLength < fileSize and the headers
// reach past the bytes given; the caller then passes the whole file.
bool ParseHeaders(const std::uint8_t* head, std::size_t headLength, std::uint64_t fileSize,
                  Layout& layout);

// Gives `picture` the layout's size, reusing its store when the size already
// matches. RLE pictures start black: the pixels a stream skips stay so.
void PreparePicture(const Layout& layout, TBitmap& picture);

// Converts `rowCount` uncompressed rows, stored `layout.stride` bytes apart
// from `rows`, the first being stored row `firstRow` (counted in file order).
void ConvertRows(const Layout& layout, const std::uint8_t* rows, int firstRow, int rowCount,
                 std::uint32_t* pixels);

// Decodes RLE8/RLE4 data [data, end) into a picture prepared black. Stops at
// the end-of-picture code, at the end of the data, or below the last row;
// runs past a row's end are cut off.
void DecodeRle(const Layout& layout, const std::uint8_t* data, const std::uint8_t* end,
               std::uint32_t* pixels);

// Parses, prepares and decodes a whole file held in memory.
void DecodeInto(const std::uint8_t* data, std::size_t size, TBitmap& picture);

[[noreturn]] void FailInvalidImage();
[[noreturn]] void FailRead();

}  // namespace bmp
