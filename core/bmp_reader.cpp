// BMP headers, colour tables and pixel data to 32-bit bitmap rows.
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/bmp_format.h"
#include "core/bmp_layout.h"

static_assert(std::endian::native == std::endian::little,
              "the pixel loops read and write little-endian words");

namespace bmp {
namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV2HeaderSize = 52;  // the first that holds the masks itself
constexpr std::uint32_t kOpaque = 0xFF000000u;

std::uint16_t U16(const std::uint8_t* p) {
  return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void SetChannel(Channel& c, std::uint32_t mask) {
  c.mask = mask;
  if (mask == 0) return;  // the channel reads as 0
  c.shift = std::countr_zero(mask);
  const int bits = std::bit_width(mask >> c.shift);
  c.drop = std::max(bits - 8, 0);
  const int kept = bits - c.drop;
  const unsigned max = (1u << kept) - 1;
  for (unsigned v = 0; v <= max; ++v) c.scale[v] = std::uint8_t((v * 255 + max / 2) / max);
}

std::uint32_t Extract(const Channel& c, std::uint32_t v) {
  return c.scale[((v & c.mask) >> c.shift) >> c.drop];
}

std::uint32_t MaskedPixel(const Layout& l, std::uint32_t v) {
  return kOpaque | (Extract(l.red, v) << 16) | (Extract(l.green, v) << 8) | Extract(l.blue, v);
}

}  // namespace

void ConvertPixels(const Layout& l, const std::uint8_t* s, int count, std::uint32_t* d) {
  const int w = count;
  switch (l.bitsPerPixel) {
    case 1:
      for (int x = 0; x < w; ++x) d[x] = l.palette[(s[x >> 3] >> (7 - (x & 7))) & 1];
      break;
    case 4:
      for (int x = 0; x < w; ++x) d[x] = l.palette[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
      break;
    case 8:
      for (int x = 0; x < w; ++x) d[x] = l.palette[s[x]];
      break;
    case 16:
      for (int x = 0; x < w; ++x) d[x] = MaskedPixel(l, U16(s + 2 * x));
      break;
    case 24: {
      // Four pixels from three little-endian words at a time.
      int x = 0;
      for (; x + 4 <= w; x += 4, s += 12) {
        const std::uint32_t a = U32(s), b = U32(s + 4), c = U32(s + 8);
        d[x] = kOpaque | a;
        d[x + 1] = kOpaque | (a >> 24) | (b << 8);
        d[x + 2] = kOpaque | (b >> 16) | (c << 16);
        d[x + 3] = kOpaque | (c >> 8);
      }
      for (; x < w; ++x, s += 3) d[x] = kOpaque | (s[2] << 16) | (s[1] << 8) | s[0];
      break;
    }
    case 32:
      if (l.standardMasks) {
        for (int x = 0; x < w; ++x) d[x] = kOpaque | U32(s + 4 * x);
      } else {
        for (int x = 0; x < w; ++x) d[x] = MaskedPixel(l, U32(s + 4 * x));
      }
      break;
  }
}

void FailInvalidImage() {
  throw std::runtime_error("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です");
}
void FailRead() {
  throw std::runtime_error("ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
}
void FailOutOfMemory() {
  throw std::runtime_error("ﾒﾓﾘが不足しています");
}

void ParseHeaders(const ByteSource& file, Layout& l) {
  const std::uint64_t fileSize = file.Size();
  // A file shorter than the bytes a header or the colour table needs ends
  // inside it.
  auto need = [fileSize](std::uint64_t n) {
    if (n > fileSize) FailRead();
  };
  // The file header and the info header's fields; a longer header's rest is
  // never read.
  std::uint8_t h[14 + kV2HeaderSize] = {};
  need(14);
  file.Read(0, 14, h);
  if (h[0] != 'B' || h[1] != 'M') FailInvalidImage();
  need(18);
  file.Read(14, 4, h + 14);
  const std::uint32_t pixelOffset = U32(h + 10);
  const std::uint32_t headerSize = U32(h + 14);
  if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) FailInvalidImage();
  const std::uint64_t headerEnd = 14 + std::uint64_t(headerSize);
  need(headerEnd);
  file.Read(18, std::min(headerSize, kV2HeaderSize) - 4, h + 18);

  const bool core = headerSize == kCoreHeaderSize;
  std::int64_t width, height;
  unsigned planes, bits;
  std::uint32_t compression = 0, colorsUsed = 0;
  if (core) {
    width = U16(h + 18);
    height = U16(h + 20);
    planes = U16(h + 22);
    bits = U16(h + 24);
  } else {
    width = std::int32_t(U32(h + 18));
    height = std::int32_t(U32(h + 22));
    planes = U16(h + 26);
    bits = U16(h + 28);
    compression = U32(h + 30);
    colorsUsed = U32(h + 46);
  }
  if (planes != 1) FailInvalidImage();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    FailInvalidImage();
  switch (compression) {
    case 0:
      l.encoding = Encoding::kRgb;
      break;
    case 1:
      l.encoding = Encoding::kRle8;
      break;
    case 2:
      l.encoding = Encoding::kRle4;
      break;
    case 3:
      l.encoding = Encoding::kBitFields;
      break;
    default:
      FailInvalidImage();
  }
  if ((l.encoding == Encoding::kRle8 && bits != 8) ||
      (l.encoding == Encoding::kRle4 && bits != 4) ||
      (l.encoding == Encoding::kBitFields && bits != 16 && bits != 32))
    FailInvalidImage();
  l.topDown = height < 0;
  height = height < 0 ? -height : height;
  if (width <= 0 || height <= 0 || width * height > TBitmap::kMaxPixels) FailInvalidImage();
  l.width = int(width);
  l.height = int(height);
  l.bitsPerPixel = int(bits);

  // Bit-field masks follow a 40-byte header and sit inside longer ones.
  std::uint64_t tableStart = headerEnd;
  std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};  // 16 bits default to 5-5-5
  if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (l.encoding == Encoding::kBitFields) {
    std::uint8_t m[12];
    if (headerSize < kV2HeaderSize) {
      tableStart += 12;
      need(tableStart);
      file.Read(headerEnd, 12, m);
    } else {
      std::memcpy(m, h + 14 + kInfoHeaderSize, 12);
    }
    for (int i = 0; i < 3; ++i) masks[i] = U32(m + 4 * i);
  }
  SetChannel(l.red, masks[0]);
  SetChannel(l.green, masks[1]);
  SetChannel(l.blue, masks[2]);
  l.standardMasks = bits == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;

  // Colour table: all 2^bits entries unless the header names fewer. A table
  // named longer than the depth can use must still be in the file; only its
  // first 2^bits entries are used.
  std::fill(std::begin(l.palette), std::end(l.palette), kOpaque);
  if (bits <= 8) {
    const std::uint32_t full = 1u << bits;
    const unsigned entrySize = core ? 3 : 4;
    if (!core) need(tableStart + std::uint64_t(colorsUsed) * entrySize);
    const std::uint32_t count = (core || colorsUsed == 0) ? full : std::min(colorsUsed, full);
    need(tableStart + std::uint64_t(count) * entrySize);
    std::uint8_t table[256 * 4];
    file.Read(tableStart, count * entrySize, table);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* e = table + i * entrySize;
      l.palette[i] = kOpaque | (e[2] << 16) | (e[1] << 8) | e[0];
    }
  }

  if (pixelOffset < tableStart) FailInvalidImage();
  if (pixelOffset > fileSize) FailRead();
  l.pixelOffset = pixelOffset;
  if (l.Rle()) return;
  // Every row must be there; only the padding of the last one may be missing.
  const std::uint64_t rowBits = std::uint64_t(width) * bits;
  l.stride = (rowBits + 31) / 32 * 4;
  if (pixelOffset + l.stride * std::uint64_t(height - 1) + (rowBits + 7) / 8 > fileSize) FailRead();
}

void PreparePicture(const Layout& l, TBitmap& picture) {
  // An RLE picture starts at palette index 0, as a picture of its own depth
  // would: what the stream skips shows that entry.
  const TColor start = ToColor(l.palette[0]);
  if (picture.Width() != l.width || picture.Height() != l.height) {
    picture = TBitmap(l.width, l.height, l.Rle() ? start : clBlack);
  } else if (l.Rle()) {
    picture.Fill(start);
  }
}

void ConvertRows(const Layout& l, const std::uint8_t* rows, int firstRow, int rowCount,
                 std::uint32_t* pixels) {
  for (int i = 0; i < rowCount; ++i) {
    const int row = firstRow + i;
    const int y = l.topDown ? row : l.height - 1 - row;
    ConvertPixels(l, rows + std::size_t(i) * l.stride, l.width, pixels + std::size_t(y) * l.width);
  }
}

const std::uint8_t* DecodeRle(const Layout& l, const std::uint8_t* p, const std::uint8_t* end,
                              bool last, RleCursor& cursor, std::uint32_t* pixels) {
  const bool rle4 = l.encoding == Encoding::kRle4;
  const std::int64_t w = l.width;
  std::int64_t& x = cursor.x;
  std::int64_t& row = cursor.row;
  // Writes `count` pixels from x on, cut off at the row's end; color(i) gives
  // the palette index of the i-th.
  auto put = [&](std::int64_t count, auto color) {
    const std::int64_t y = l.topDown ? row : l.height - 1 - row;
    std::uint32_t* d = pixels + y * w;
    const std::int64_t n = std::min(count, w - x);
    for (std::int64_t i = 0; i < n; ++i) d[x + i] = l.palette[color(i)];
    x += count;
  };
  // Whether the `n` bytes of the current code are at hand; a code cut off
  // waits for the next call unless the data ends here.
  auto whole = [&](std::int64_t n) { return end - p >= n; };
  // Each pass takes at least two bytes, so the loop ends with the data.
  while (!cursor.done && row < l.height && whole(2)) {
    const unsigned n = p[0], c = p[1];
    if (n > 0) {  // a run of n pixels
      if (rle4) {
        put(n, [c](std::int64_t i) { return (i & 1) ? c & 15 : c >> 4; });
      } else {
        put(n, [c](std::int64_t) { return c; });
      }
      p += 2;
    } else if (c == 0) {  // end of line
      x = 0;
      ++row;
      p += 2;
    } else if (c == 1) {  // end of picture
      cursor.done = true;
      p += 2;
    } else if (c == 2) {  // move right and up
      if (!whole(4)) {
        if (!last) return p;
        cursor.done = true;
        return end;
      }
      x += p[2];
      row += p[3];
      p += 4;
    } else {  // c pixels stored as they are, padded to 16 bits
      const std::int64_t bytes = rle4 ? (c + 1) / 2 : c;
      const std::int64_t padded = (bytes + 1) & ~std::int64_t{1};
      if (!whole(2 + padded) && !last) return p;
      p += 2;
      const std::int64_t have = std::min<std::int64_t>(bytes, end - p);
      const std::int64_t count = rle4 ? std::min<std::int64_t>(c, 2 * have) : have;
      const std::uint8_t* s = p;
      if (rle4) {
        put(count, [s](std::int64_t i) { return (i & 1) ? s[i / 2] & 15 : s[i / 2] >> 4; });
      } else {
        put(count, [s](std::int64_t i) { return s[i]; });
      }
      p += std::min<std::int64_t>(padded, end - p);
    }
  }
  if (row >= l.height || (last && !whole(2))) cursor.done = true;
  return p;
}

namespace {

class Memory : public ByteSource {
 public:
  Memory(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  void Read(std::uint64_t offset, std::size_t n, std::uint8_t* out) const override {
    std::memcpy(out, data_ + offset, n);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace

void DecodeInto(const std::uint8_t* data, std::size_t size, TBitmap& picture) {
  if (size == 0) {
    picture = TBitmap();
    return;
  }
  Layout l;
  ParseHeaders(Memory(data, size), l);
  PreparePicture(l, picture);
  std::uint32_t* pixels = picture.MutablePixels();
  if (l.Rle()) {
    RleCursor cursor;
    DecodeRle(l, data + l.pixelOffset, data + size, /*last=*/true, cursor, pixels);
  } else {
    ConvertRows(l, data + l.pixelOffset, 0, l.height, pixels);
  }
}

}  // namespace bmp

TBitmap DecodeBmpCorner(const std::uint8_t* data, std::size_t size, int maxWidth, int maxHeight) {
  maxWidth = std::max(maxWidth, 0), maxHeight = std::max(maxHeight, 0);
  if (size == 0) return {};
  try {
    bmp::Layout l;
    bmp::ParseHeaders(bmp::Memory(data, size), l);
    const int width = std::min(l.width, maxWidth), height = std::min(l.height, maxHeight);
    if (l.Rle()) {
      // An RLE stream is decoded whole; only as many pixels as the corner.
      if (std::int64_t{l.width} * l.height > std::int64_t{maxWidth} * maxHeight)
        bmp::FailOutOfMemory();
      TBitmap whole;
      bmp::PreparePicture(l, whole);
      bmp::RleCursor cursor;
      bmp::DecodeRle(l, data + l.pixelOffset, data + size, /*last=*/true, cursor,
                     whole.MutablePixels());
      if (width == l.width && height == l.height) return whole;
      TBitmap corner = TBitmap::Unfilled(width, height);
      for (int y = 0; y < height; ++y)
        std::memcpy(corner.MutableRow(y), whole.Row(y), std::size_t(width) * sizeof(std::uint32_t));
      return corner;
    }
    // Uncompressed rows: only the corner's part of each row it covers.
    TBitmap corner = TBitmap::Unfilled(width, height);
    for (int y = 0; y < height; ++y) {
      const int stored = l.topDown ? y : l.height - 1 - y;
      bmp::ConvertPixels(l, data + l.pixelOffset + std::uint64_t(stored) * l.stride, width,
                         corner.MutableRow(y));
    }
    return corner;
  } catch (const std::bad_alloc&) {
    bmp::FailOutOfMemory();
  }
}

TBitmap DecodeBmp(const std::uint8_t* data, std::size_t size) {
  TBitmap picture;
  try {
    bmp::DecodeInto(data, size, picture);
  } catch (const std::bad_alloc&) {
    bmp::FailOutOfMemory();
  }
  return picture;
}
