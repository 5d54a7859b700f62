// Internal to the BMP reader: the parsed headers of a file and the routines
// that turn its pixel data into bitmap rows. Shared by the in-memory decoder
// and the file loader, which reads the pixel data in chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

  bool Rle() const { return encoding == Encoding::kRle8 || encoding == Encoding::kRle4; }
};

// Where the header bytes come from: a file or bytes in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Copies the `n` bytes at `offset` (offset + n <= Size()) to `out`.
  virtual void Read(std::uint64_t offset, std::size_t n, std::uint8_t* out) const = 0;
};

// Parses and checks the headers and colour table of a non-empty file. Reads
// only the header fields and the table it uses, whatever sizes the file
// declares. Throws the reader's messages.
void ParseHeaders(const ByteSource& file, Layout& layout);

// Gives `picture` the layout's size, reusing its store when the size already
// matches. RLE pictures start with every pixel at palette entry 0: the pixels
// a stream skips stay so.
void PreparePicture(const Layout& layout, TBitmap& picture);

// Converts `count` pixels of an uncompressed row, from the byte `source` on,
// into `target`. `source` holds a pixel whose index in the row is a multiple
// of 8, so that it starts at a byte at every depth.
void ConvertPixels(const Layout& layout, const std::uint8_t* source, int count,
                   std::uint32_t* target);

// Converts `rowCount` uncompressed rows, stored `layout.stride` bytes apart
// from `rows`, the first being stored row `firstRow` (counted in file order).
void ConvertRows(const Layout& layout, const std::uint8_t* rows, int firstRow, int rowCount,
                 std::uint32_t* pixels);

// Where an RLE stream has got to.
struct RleCursor {
  std::int64_t x = 0;
  std::int64_t row = 0;  // in stored order
  bool done = false;     // end of picture, below the last row, or end of data
};

// Decodes the RLE8/RLE4 codes in [data, end) into a prepared picture and
// returns where it stopped. Unless `last`, a code cut off by `end` is left
// for the next call, which passes it again at the front of its data; with
// `last`, the data ends the picture and a code cut off is decoded as far as
// it goes. Runs past a row's end are cut off.
const std::uint8_t* DecodeRle(const Layout& layout, const std::uint8_t* data,
                              const std::uint8_t* end, bool last, RleCursor& cursor,
                              std::uint32_t* pixels);

// Loads the file at `path` into `picture`, reading its pixel data
// `chunkBytes` at a time (at least 260, more than the longest RLE code).
// LoadBmpFile passes 256 KiB; tests and the fuzzer pass small chunks so that
// codes and rows straddle the chunks' ends.
void LoadFile(const std::string& path, TBitmap& picture, std::size_t chunkBytes);

// Parses, prepares and decodes a whole file held in memory.
void DecodeInto(const std::uint8_t* data, std::size_t size, TBitmap& picture);

[[noreturn]] void FailInvalidImage();
[[noreturn]] void FailRead();
[[noreturn]] void FailOutOfMemory();

}  // namespace bmp
