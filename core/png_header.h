// The size a PNG picture declares in its header, read without decoding it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

struct TPngSize {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
};

// The width and height of the IHDR chunk that must follow the PNG signature.
// Nothing when the bytes do not start with the signature and a whole IHDR
// chunk's length, type and size, or when a side is 0 or above 2^31 - 1 (no
// PNG has such a side). The chunk's checksum is left to the decoder.
std::optional<TPngSize> ReadPngSize(const std::uint8_t* data, std::size_t size);
