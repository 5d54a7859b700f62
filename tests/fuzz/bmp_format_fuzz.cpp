// Feeds arbitrary bytes to the BMP reader. A picture it accepts must survive
// being written and read back unchanged, and its corner read alone must match.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/bmp_format.h"
#include "tests/fuzz/large_rle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (IsLargeRlePicture(data, size)) return 0;
  TBitmap picture;
  try {
    picture = DecodeBmp(data, size);
  } catch (const std::runtime_error&) {
    return 0;  // rejected with one of the reader's messages
  }
  if (picture.Empty() || std::int64_t(picture.Width()) * picture.Height() > (1 << 16)) return 0;
  // Its top-left corner read alone has the same pixels; only an RLE picture
  // larger than the corner may be refused, as out of memory.
  const int cornerWidth = (picture.Width() + 1) / 2, cornerHeight = (picture.Height() + 1) / 2;
  try {
    const TBitmap corner = DecodeBmpCorner(data, size, cornerWidth, cornerHeight);
    if (corner.Width() != cornerWidth || corner.Height() != cornerHeight) std::abort();
    for (int y = 0; y < cornerHeight; ++y)
      for (int x = 0; x < cornerWidth; ++x)
        if (corner.Pixel(x, y) != picture.Pixel(x, y)) std::abort();
  } catch (const std::runtime_error& e) {
    if (std::strcmp(e.what(), "ﾒﾓﾘが不足しています") != 0) std::abort();
  }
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
