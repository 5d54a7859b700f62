/*
 * Compares the opening bytes with the fixed start of a PNG, then takes the two sides from their
 * set places.
 */
#include "core/png_header.h"

#include <cstring>

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint32_t kHeaderLength = 13;  // the IHDR chunk's data
constexpr std::uint32_t kLargestSide = 0x7FFFFFFFu;

std::uint32_t BigEndian32(const std::uint8_t* p) {
  // Each byte is widened before its shift; as a promoted signed int, a top byte of 0x80 or more
  // would reach the sign bit.
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
         std::uint32_t{p[3]};
}

}  // namespace

std::optional<TPngSize> ReadPngSize(const std::uint8_t* data, std::size_t size) {
  // Signature, chunk length, chunk type, then width and height.
  constexpr std::size_t kSizeEnd = 8 + 4 + 4 + 8;
  // Must come first: the reads below go up to byte 24.
  if (!data || size < kSizeEnd) return std::nullopt;
  if (std::memcmp(data, kSignature, sizeof kSignature) != 0) return std::nullopt;
  if (BigEndian32(data + 8) != kHeaderLength || std::memcmp(data + 12, "IHDR", 4) != 0)
    return std::nullopt;
  const TPngSize declared{BigEndian32(data + 16), BigEndian32(data + 20)};
  if (declared.Width == 0 || declared.Height == 0 || declared.Width > kLargestSide ||
      declared.Height > kLargestSide)
    return std::nullopt;
  return declared;
}
