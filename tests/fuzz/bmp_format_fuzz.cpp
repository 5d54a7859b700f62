// Feeds arbitrary bytes to the BMP reader. A picture it accepts must survive
// being written and read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/bmp_format.h"

namespace {

// A few bytes of RLE can rightly describe a picture of up to 2^28 pixels;
// decoding such a picture costs time, not coverage, so those are skipped.
bool IsLargeRlePicture(const std::uint8_t* data, std::size_t size) {
  if (size < 34) return false;
  std::int32_t width, height;
  std::uint32_t headerSize, compression;
  std::memcpy(&headerSize, data + 14, 4);
  std::memcpy(&width, data + 18, 4);
  std::memcpy(&height, data + 22, 4);
  std::memcpy(&compression, data + 30, 4);
  const std::int64_t pixels = std::int64_t(width) * std::int64_t(height);
  return headerSize >= 40 && (compression == 1 || compression == 2) &&
         (pixels > (1 << 16) || pixels < -(1 << 16));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (IsLargeRlePicture(data, size)) return 0;
  TBitmap picture;
  try {
    picture = DecodeBmp(data, size);
  } catch (const std::runtime_error&) {
    return 0;  // rejected with one of the reader's messages
  }
  if (picture.Empty() || std::int64_t(picture.Width()) * picture.Height() > (1 << 16)) return 0;
  for (int bits : {32, 24}) {
    const std::vector<std::uint8_t> file = EncodeBmp(picture, bits);
    const TBitmap back = DecodeBmp(file.data(), file.size());
    if (back.Width() != picture.Width() || back.Height() != picture.Height()) std::abort();
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x)
        if (back.Pixel(x, y) != picture.Pixel(x, y)) std::abort();
  }
  return 0;
}
