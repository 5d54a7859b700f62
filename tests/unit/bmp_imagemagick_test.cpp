// Cross-check of the BMP reader against ImageMagick: `convert` writes small
// pictures in the BMP variants it knows, and our decoder must see the pixels
// that ImageMagick itself reads back from the same files. Skipped when
// `convert` is not installed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/bmp_format.h"

namespace {

namespace fs = std::filesystem;

struct Variant {
  const char* name;
  const char* options;   // convert options before the output name
  const char* format;    // output format prefix: BMP, BMP3, BMP2
  int colours;           // distinct colours of the source picture
  std::uint32_t header;  // the variant ImageMagick must produce
  int bits;
  std::uint32_t compression;
  int tolerance;  // per channel: 5- and 6-bit channels may be widened differently
};

const Variant kVariants[] = {
    {"Windows3_24bit", "-type TrueColor", "BMP3", 91, 40, 24, 0, 0},
    {"V5Header_24bit", "-type TrueColor", "BMP", 91, 124, 24, 0, 0},
    {"Palette_8bit", "-type Palette -compress None", "BMP3", 91, 40, 8, 0, 0},
    {"Palette_4bit", "-type Palette", "BMP3", 12, 40, 4, 0, 0},
    {"Palette_1bit", "-type Palette", "BMP3", 2, 40, 1, 0, 0},
    {"Rle8", "-type Palette -compress RLE", "BMP3", 91, 40, 8, 1, 0},
    {"Os2Core_24bit", "-type TrueColor", "BMP2", 91, 12, 24, 0, 0},
    {"Os2Core_4bit", "-type Palette", "BMP2", 12, 12, 4, 0, 0},
    {"BitFields_16bit_565", "-define bmp:subtype=RGB565", "BMP", 91, 124, 16, 3, 1},
    // (BMP3 with RGB555 writes bit fields without their masks; not a usable file.)
    {"BitFields_16bit_555", "-define bmp:subtype=RGB555", "BMP", 91, 124, 16, 3, 1},
    {"BitFields_32bit_alpha", "-alpha on -type TrueColorAlpha", "BMP", 91, 124, 32, 3, 0},
};

void PrintTo(const Variant& v, std::ostream* os) {
  *os << v.name;
}

constexpr int kWidth = 13, kHeight = 7;  // odd width: every row needs padding

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a shell command and returns what it wrote to stdout; false on failure.
bool Capture(const std::string& command, std::vector<std::uint8_t>& out) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  out.clear();
  std::uint8_t buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.insert(out.end(), buffer, buffer + n);
  return pclose(pipe) == 0;
}

bool ConvertAvailable() {
  std::vector<std::uint8_t> ignored;
  return Capture("convert -version 2>/dev/null", ignored);
}

// A PPM with `colours` distinct colours in short horizontal runs, so that
// RLE has runs to find and a palette has entries to choose from.
void WriteSource(const fs::path& path, int colours) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int i = colours == 91 ? y * kWidth + x : ((x / 3) + y * 5) % colours;
      const unsigned char rgb[3] = {static_cast<unsigned char>(i * 37 % 256),
                                    static_cast<unsigned char>(255 - i * 11 % 256),
                                    static_cast<unsigned char>(i * 201 % 256)};
      out.write(reinterpret_cast<const char*>(rgb), 3);
    }
}

std::uint32_t U32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | std::uint32_t(d[at + 3]) << 24;
}

// A temporary directory for the pictures of one test.
class BmpImageMagickFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ConvertAvailable()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    char pattern[] = "/tmp/talven-bmp-im-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

class BmpImageMagickTest : public BmpImageMagickFiles,
                           public ::testing::WithParamInterface<Variant> {};

TEST_P(BmpImageMagickTest, DecodesThePixelsImageMagickReads) {
  const Variant& v = GetParam();
  const fs::path source = dir_ / "source.ppm", bmp = dir_ / "picture.bmp";
  WriteSource(source, v.colours);
  std::vector<std::uint8_t> output;
  ASSERT_TRUE(Capture("convert '" + source.string() + "' " + v.options + " " + v.format + ":'" +
                          bmp.string() + "' 2>&1",
                      output))
      << std::string(output.begin(), output.end());

  const std::vector<std::uint8_t> file = ReadAll(bmp);
  ASSERT_GE(file.size(), 30u);
  const std::uint32_t header = U32(file, 14);
  const int bits = header == 12 ? file[24] | file[25] << 8 : file[28] | file[29] << 8;
  const std::uint32_t compression = header == 12 ? 0 : U32(file, 30);
  if (header != v.header || bits != v.bits || compression != v.compression)
    GTEST_SKIP() << "this convert wrote header " << header << ", " << bits << " bits, compression "
                 << compression << " instead";

  std::vector<std::uint8_t> expected;
  ASSERT_TRUE(Capture("convert '" + bmp.string() + "' -depth 8 rgb:-", expected));
  ASSERT_EQ(expected.size(), std::size_t(kWidth * kHeight * 3));

  const TBitmap decoded = DecodeBmp(file.data(), file.size());
  ASSERT_EQ(decoded.Width(), kWidth);
  ASSERT_EQ(decoded.Height(), kHeight);
  int mismatches = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const TColor c = decoded.ColorAt(x, y);
      const std::uint8_t* want = &expected[std::size_t(y * kWidth + x) * 3];
      const int got[3] = {int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)};
      for (int k = 0; k < 3; ++k)
        if (std::abs(got[k] - want[k]) > v.tolerance && ++mismatches <= 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << k << ": " << got[k]
                        << " instead of " << int(want[k]);
    }
  EXPECT_EQ(mismatches, 0);

  // The file reader sees the same picture as the in-memory decoder.
  const TBitmap loaded = LoadBmpFile(bmp.string());
  ASSERT_EQ(loaded.Width(), kWidth);
  ASSERT_EQ(loaded.Height(), kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(loaded.Pixel(x, y), decoded.Pixel(x, y));
}

// And the other way round: what we write, ImageMagick reads as we meant it.
TEST_F(BmpImageMagickFiles, WrittenFilesReadBackInImageMagick) {
  TBitmap picture(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) picture.SetPixel(x, y, RGB(x * 19, y * 37, (x * y) % 256));
  for (int bits : {32, 24, 8}) {
    SCOPED_TRACE(bits);
    const fs::path bmp = dir_ / ("written" + std::to_string(bits) + ".bmp");
    SaveBmpFile(bmp.string(), picture, bits);
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(Capture("convert '" + bmp.string() + "' -depth 8 rgb:-", rgb));
    ASSERT_EQ(rgb.size(), std::size_t(kWidth * kHeight * 3));
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const std::uint8_t* p = &rgb[std::size_t(y * kWidth + x) * 3];
        ASSERT_EQ(RGB(p[0], p[1], p[2]), picture.ColorAt(x, y))
            << "pixel (" << x << ", " << y << ")";
      }
  }
}

INSTANTIATE_TEST_SUITE_P(ConvertVariants, BmpImageMagickTest, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
