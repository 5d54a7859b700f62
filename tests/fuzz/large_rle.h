// Shared by the BMP fuzz targets.
#pragma once

#include <cstdint>
#include <cstring>

// A few bytes of RLE can rightly describe a picture of up to 2^28 pixels;
// filling such a picture costs time, not coverage, so the fuzz targets skip
// those inputs.
inline bool IsLargeRlePicture(const std::uint8_t* data, std::size_t size) {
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
