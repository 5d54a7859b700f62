// Writing BMP files: headers, 32/24/8-bit rows, and the save to a file.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "core/bmp_format.h"
#include "core/file_io.h"

namespace {

constexpr std::size_t kChunkBytes = 1024 * 1024;

// Stores the low byte first through shifts, so the result does not depend on the host's byte
// order; Put32 copies the word as it lies in memory and gives the same order only on a
// little-endian host.
void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  std::memcpy(p, &v, 4);
}

// What a picture is written as: depth, row size, colour table, header bytes.
struct Plan {
  int bits = 32;
  std::size_t stride = 0;
  std::vector<std::uint32_t> colors;  // sorted 0x00RRGGBB, 8 bits only
  std::vector<std::uint8_t> header;   // file header, info header, colour table
  std::uint64_t fileSize = 0;
};

// Settles everything that can be refused before a byte is written. An empty picture gets a plan
// with no header, stride 0 and file size 0, which EncodeInChunks and EncodeBmp turn into no
// output.
Plan MakePlan(const TBitmap& picture, int bits) {
  if (bits != 32 && bits != 24 && bits != 8)
    throw std::invalid_argument("BMP writer: unsupported bits per pixel");
  Plan plan;
  plan.bits = bits;
  if (picture.Empty()) return plan;
  if (bits == 8) {
    // Distinct colours, kept sorted so that a pixel's index is a binary search.
    std::uint32_t last = 0xFFFFFFFFu;
    const std::uint32_t* p = picture.Pixels();
    const std::size_t n = std::size_t(picture.Width()) * std::size_t(picture.Height());
    for (std::size_t i = 0; i < n; ++i) {
      // With the top byte masked off, no colour can equal the initial `last`, so the first pixel
      // is always looked up.
      const std::uint32_t c = p[i] & 0xFFFFFF;
      if (c == last) continue;
      last = c;
      const auto at = std::lower_bound(plan.colors.begin(), plan.colors.end(), c);
      if (at != plan.colors.end() && *at == c) continue;
      // Tested only once the colour is known to be new: exactly 256 colours pass, the 257th
      // throws, and every index fits in a byte.
      if (plan.colors.size() == 256)
        throw std::invalid_argument("BMP writer: more than 256 colours for 8 bits per pixel");
      plan.colors.insert(at, c);
    }
  }
  const std::size_t width = std::size_t(picture.Width());
  // Rounds the row up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, so 16 bytes with 1 of padding.
  plan.stride = (width * bits + 31) / 32 * 4;
  // The table has its full 256 entries even when fewer colours occur, which puts the pixels at 14
  // + 40 + 1024 = 1078; the unused entries stay 0.
  const std::uint32_t tableEntries = bits == 8 ? 256 : 0;
  const std::uint32_t dataOffset = 14 + 40 + 4 * tableEntries;
  const std::uint64_t imageSize = std::uint64_t(plan.stride) * std::uint64_t(picture.Height());
  plan.fileSize = dataOffset + imageSize;

  // Fields not set below rely on this zero fill, among them the compression at offset 30, where 0
  // means plain rows.
  plan.header.assign(dataOffset, 0);
  std::uint8_t* h = plan.header.data();
  h[0] = 'B';
  h[1] = 'M';
  // Sizes past 4 GiB cannot be stored; readers go by the rows anyway.
  Put32(h + 2, std::uint32_t(std::min<std::uint64_t>(plan.fileSize, UINT32_MAX)));
  Put32(h + 10, dataOffset);
  Put32(h + 14, 40);
  Put32(h + 18, std::uint32_t(picture.Width()));
  Put32(h + 22, std::uint32_t(picture.Height()));  // positive: bottom row first
  Put16(h + 26, 1);
  Put16(h + 28, std::uint32_t(bits));
  Put32(h + 34, std::uint32_t(std::min<std::uint64_t>(imageSize, UINT32_MAX)));
  Put32(h + 46, tableEntries);
  for (std::size_t i = 0; i < plan.colors.size(); ++i) Put32(h + 54 + 4 * i, plan.colors[i]);
  return plan;
}

// Encodes picture row y (0 = top) into `out`, padding included.
void EncodeRow(const TBitmap& picture, const Plan& plan, int y, std::uint8_t* out) {
  const std::uint32_t* s = picture.Row(y);
  const int w = picture.Width();
  std::uint8_t* d = out;
  switch (plan.bits) {
    case 32:
      for (int x = 0; x < w; ++x, d += 4) Put32(d, s[x] & 0xFFFFFF);
      break;
    case 24: {
      // Four pixels into three little-endian words at a time.
      int x = 0;
      for (; x + 4 <= w; x += 4, d += 12) {
        const std::uint32_t a = s[x], b = s[x + 1], c = s[x + 2], e = s[x + 3];
        // The top byte of each pixel is dropped and the rest closed up: 0x112233 followed by
        // 0x445566 gives 0x66112233, stored as 33 22 11 66.
        Put32(d, (a & 0xFFFFFF) | (b << 24));
        Put32(d + 4, ((b >> 8) & 0xFFFF) | (c << 16));
        Put32(d + 8, ((c >> 16) & 0xFF) | (e << 8));
      }
      for (; x < w; ++x, d += 3) {
        d[0] = std::uint8_t(s[x]);
        d[1] = std::uint8_t(s[x] >> 8);
        d[2] = std::uint8_t(s[x] >> 16);
      }
      break;
    }
    case 8: {
      // The smallest colour has index 0, so this pair is valid before any search. The list cannot
      // be empty here, as EncodeInChunks returns early for an empty picture.
      std::uint32_t last = plan.colors.front(), index = 0;
      for (int x = 0; x < w; ++x) {
        const std::uint32_t c = s[x] & 0xFFFFFF;
        if (c != last) {
          last = c;
          // Finds an exact match because MakePlan collected the colours from this same picture,
          // which must not change in between.
          index = std::uint32_t(std::lower_bound(plan.colors.begin(), plan.colors.end(), c) -
                                plan.colors.begin());
        }
        *d++ = std::uint8_t(index);
      }
      break;
    }
  }
  // The chunk buffer is reused, so without this the padding would carry bytes of earlier rows.
  std::fill(d, out + plan.stride, std::uint8_t{0});
}

// Calls sink(bytes, size) with the whole file in pieces of about kChunkBytes.
template <typename Sink>
void EncodeInChunks(const TBitmap& picture, const Plan& plan, Sink&& sink) {
  // Must precede the division below, since an empty picture's stride is 0.
  if (picture.Empty()) return;
  // A row longer than a chunk still gets a buffer of its own size; a stride of 4000 gives 262
  // rows.
  const int rowsPerChunk = int(std::max<std::size_t>(1, kChunkBytes / plan.stride));
  std::vector<std::uint8_t> chunk(
      plan.header.size() + plan.stride * std::size_t(std::min(rowsPerChunk, picture.Height())));
  std::copy(plan.header.begin(), plan.header.end(), chunk.begin());
  std::size_t used = plan.header.size();
  for (int y = picture.Height() - 1; y >= 0; --y) {
    EncodeRow(picture, plan, y, chunk.data() + used);
    used += plan.stride;
    // Hands the buffer over when another row would not fit, or after the top row, which comes
    // last. The bytes are overwritten afterwards, so the sink must use them during the call.
    if (used + plan.stride > chunk.size() || y == 0) {
      sink(chunk.data(), used);
      used = 0;
    }
  }
}

[[noreturn]] void FailCreate(const std::string& path) {
  throw std::runtime_error("ﾌｧｲﾙ " + path + " を作成できません");
}
[[noreturn]] void FailWrite() {
  throw std::runtime_error("ｽﾄﾘｰﾑへの書き込みｴﾗｰ");
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const TBitmap& picture, int bitsPerPixel) {
  const Plan plan = MakePlan(picture, bitsPerPixel);
  std::vector<std::uint8_t> bytes;
  if (plan.fileSize > SIZE_MAX) throw std::length_error("BMP writer: picture too large");
  bytes.reserve(std::size_t(plan.fileSize));
  EncodeInChunks(picture, plan, [&](const std::uint8_t* data, std::size_t size) {
    bytes.insert(bytes.end(), data, data + size);
  });
  return bytes;
}

void SaveBmpFile(const std::string& path, const TBitmap& picture, int bitsPerPixel) {
  // Planned before SaveFile is called, so an unsupported depth or too many colours throws without
  // the path being touched.
  const Plan plan = MakePlan(picture, bitsPerPixel);
  const fileio::SaveStatus status = fileio::SaveFile(path, plan.fileSize, [&](int fd) {
    bool ok = true;
    EncodeInChunks(picture, plan, [&](const std::uint8_t* data, std::size_t size) {
      // After one failed write `ok` stays false and later chunks are encoded but not written.
      ok = ok && fileio::WriteAll(fd, data, size);
    });
    return ok;
  });
  if (status == fileio::SaveStatus::kCannotCreate) FailCreate(path);
  if (status == fileio::SaveStatus::kWriteFailed) FailWrite();
}
