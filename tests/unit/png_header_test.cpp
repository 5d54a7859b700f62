// The size a PNG declares, read from its first bytes before any decoder
// sees them: only a well-formed start gives one.
#include "core/png_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(std::uint8_t(v >> shift));
}

// The signature and an IHDR chunk of `length` and `type` for width x height,
// its 13 bytes of data and a checksum that is not checked.
Bytes Start(std::uint32_t width, std::uint32_t height, std::uint32_t length = 13,
            const std::string& type = "IHDR") {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Put32(b, length);
  b.insert(b.end(), type.begin(), type.end());
  Put32(b, width);
  Put32(b, height);
  b.insert(b.end(), {8, 2, 0, 0, 0});
  Put32(b, 0);
  return b;
}

TEST(PngHeader, DeclaredSizeOfAWellFormedStart) {
  const struct {
    std::uint32_t width, height;
  } sizes[] = {{1, 1}, {640, 480}, {2147483647u, 1}, {1, 2147483647u}};
  for (const auto& s : sizes) {
    const Bytes b = Start(s.width, s.height);
    const auto declared = ReadPngSize(b.data(), b.size());
    ASSERT_TRUE(declared) << s.width << " x " << s.height;
    EXPECT_EQ(declared->Width, s.width);
    EXPECT_EQ(declared->Height, s.height);
    // The size is known from the first 24 bytes: the rest of the chunk is
    // the decoder's to check.
    EXPECT_TRUE(ReadPngSize(b.data(), 24));
  }
}

TEST(PngHeader, NoSizeFromAnythingElse) {
  Bytes badSignature = Start(10, 10);
  badSignature[1] = 'Q';
  const struct {
    const char* name;
    Bytes bytes;
    std::size_t size;
  } cases[] = {
      {"empty", {}, 0},
      {"cut before the height ends", Start(10, 10), 23},
      {"signature only", Start(10, 10), 8},
      {"another signature", badSignature, 33},
      {"chunk of another length", Start(10, 10, 14), 33},
      {"another chunk first", Start(10, 10, 13, "IDAT"), 33},
      {"lower-case type", Start(10, 10, 13, "ihdr"), 33},
      {"no width", Start(0, 10), 33},
      {"no height", Start(10, 0), 33},
      {"width beyond 2^31 - 1", Start(2147483648u, 1), 33},
      {"height beyond 2^31 - 1", Start(1, 0xFFFFFFFFu), 33},
  };
  for (const auto& c : cases) EXPECT_FALSE(ReadPngSize(c.bytes.data(), c.size)) << c.name;
  EXPECT_FALSE(ReadPngSize(nullptr, 33));
}

}  // namespace
