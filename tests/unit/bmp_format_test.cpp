// BMP reading and writing: hand-built files for each reader feature, every
// error message, hostile headers under memory and time limits, and the save
// that must never lose the old file.
#include "core/bmp_format.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/bmp_test_files.h"

namespace {

using namespace bmptest;

// --- reading: one small file per feature ------------------------------------

struct PixelCase {
  const char* name;
  Bytes file;
  // Size the decoded picture must report; positive for a top-down file too, whose header height is
  // negative.
  int width, height;
  // Values are 0xFFRRGGBB: the top byte is 0xFF in every decoded pixel, whatever the file held
  // there.
  std::vector<std::uint32_t> pixels;  // top row first
};

// Both the whole decode and the corner test run over this list, so a case added here is checked by
// both. Files are built by hand rather than with EncodeBmp, because most of these forms are ones
// the writer is not asked for.
std::vector<PixelCase> PixelCases() {
  std::vector<PixelCase> cases;
  // Rows are stored bottom row first unless the height is negative.
  cases.push_back(
      {"1 bpp, two colours, row across a byte",
       File(Info(10, 2, 1, 0, 2), Table({R, B}), {0xAA, 0x80, 0, 0, /*top*/ 0x0F, 0xC0, 0, 0}),
       10,
       2,
       {R, R, R, R, B, B, B, B, B, B, /*bottom*/ B, R, B, R, B, R, B, R, B, R}});
  // The bottom row 0x01 0x20 gives indices 0, 1, 2, so R G B. The top row 0x25 0x10 gives 2, 5, 1:
  // index 5 lies past the three entries and must come out black instead of reading beyond the
  // table.
  cases.push_back(
      {"4 bpp, short table, index past it is black",
       File(Info(3, 2, 4, 0, 3), Table({R, G, B}), {0x01, 0x20, 0, 0, 0x25, 0x10, 0, 0}),
       3,
       2,
       {B, K, G, R, G, B}});
  {
    Bytes table;  // entry i: red 255 - i, blue i
    for (unsigned i = 0; i < 256; ++i) Put(table, ((255 - i) << 16) | i, 4);
    // Index 200 has red 255 - 200 = 55 (0x37) and blue 200 (0xC8), hence 0xFF3700C8. The fourth
    // data byte only pads the row to four bytes.
    cases.push_back({"8 bpp, colours used 0 means a full table",
                     File(Info(3, 1, 8), table, {0, 200, 255, 0}),
                     3,
                     1,
                     {0xFFFF0000, 0xFF3700C8, 0xFF0000FF}});
  }
  // Pixels an RLE stream skips show palette entry 0 (R here), not black.
  cases.push_back({"RLE8: run, absolute with padding, run past the row end, delta, EOB",
                   File(Info(4, 3, 8, 1, 4), Table({R, G, B, W}),
                        {3, 1, 0, 0,                // bottom: G G G, end of line
                         0, 3, 2, 0, 3, 0,          // B R W, pad byte
                         6, 1, 0, 0,                // G cut off after one pixel
                         0, 2, 1, 0, 1, 3, 0, 1}),  // right 1: W, end of picture
                   4,
                   3,
                   {R, W, R, R, B, R, W, G, G, G, G, R}});
  // Five absolute nibbles take three bytes, so one pad byte follows before the end-of-line code.
  // The run 3, 0x30 alternates its two nibbles: 3, 0, 3. That leaves x at 3 in the middle row, and
  // the delta 1, 1 moves to x 4 of the top row, where one B is set.
  cases.push_back({"RLE4: absolute odd count with padding, nibble run, delta up",
                   File(Info(5, 3, 4, 2, 4), Table({R, G, B, W}),
                        {0, 5, 0x12, 0x12, 0x10, 0, 0, 0,  // bottom: G B G B G
                         3, 0x30,                          // W R W
                         0, 2, 1, 1,                       // to x 4 of the top row
                         1, 0x20, 0, 1}),
                   5,
                   3,
                   {R, R, R, R, B, W, R, W, R, R, G, B, G, B, G}});
  // The run of five is cut to the two pixels of the row. The codes after it address rows above the
  // picture and no end-of-picture code comes, yet the file is accepted and the pixels already set
  // stay.
  cases.push_back({"RLE8 running past the picture's end stops",
                   File(Info(2, 1, 8, 1, 2), Table({R, G}), {5, 1, 0, 0, 9, 0, 0, 2, 0, 7, 3, 0}),
                   2,
                   1,
                   {G, G}});
  // The first run sets only x 0 of the bottom row, and the delta skips two pixels of the top row.
  // All four pixels left out must be white, which a store merely cleared to zero or black would
  // not give.
  cases.push_back({"RLE8 with skipped pixels and a white entry 0",
                   File(Info(3, 2, 8, 1, 2), Table({W, B}), {1, 1, 0, 0, 0, 2, 2, 0, 1, 1}),
                   3,
                   2,
                   {W, W, B, B, W, W}});
  {
    Bytes table;  // 300 entries named; those past 256 are never used
    for (unsigned i = 0; i < 300; ++i) Put(table, i < 256 ? i : 0xFF0000, 4);
    // A count above the 256 an 8-bit index can reach is no fault as long as the file holds all the
    // entries; ErrorCases has the 257-colour file whose last entry is cut off.
    cases.push_back({"8 bpp naming 300 colours that are all there",
                     File(Info(2, 1, 8, 0, 300), table, {7, 255, 0, 0}),
                     2,
                     1,
                     {0xFF000007, 0xFF0000FF}});
  }
  // 0x40 starts with the bits 0 and 1, so R and G. The third entry can't be reached by a one-bit
  // index but still takes its place in the file before the pixels.
  cases.push_back({"1 bpp naming 3 colours that are all there",
                   File(Info(2, 1, 1, 0, 3), Table({R, G, B}), {0x40, 0, 0, 0}),
                   2,
                   1,
                   {R, G}});
  // Five bits widen to eight by repeating their top bits: 0x4210 holds 16 in each channel, and 16
  // * 8 + 16 / 4 = 132 = 0x84. So 31 becomes 255, not 248.
  cases.push_back({"16 bpp default 5-5-5",
                   File(Info(2, 2, 16), {}, Words16({0x7C00, 0x03E0, 0x001F, 0x4210})),
                   2,
                   2,
                   {B, 0xFF848484, R, G}});
  // Green has six bits here, so the same mid grey differs by channel: 0x8410 holds red 16, green
  // 32, blue 16. Red and blue give 0x84, green gives 32 * 4 + 32 / 16 = 130 = 0x82.
  cases.push_back({"16 bpp 5-6-5 masks after a 40-byte header",
                   File(Info(4, 1, 16, 3), Words32({0xF800, 0x07E0, 0x001F}),
                        Words16({0xF800, 0x07E0, 0x001F, 0x8410})),
                   4,
                   1,
                   {R, G, B, 0xFF848284}});
  // The bytes read as the little-endian word 0x33221100. The masks take red from bits 8 to 15
  // (0x11), green from 16 to 23 (0x22) and blue from 24 to 31 (0x33), so a reader that assumed the
  // usual order would fail.
  cases.push_back(
      {"32 bpp bit fields in another order",
       File(Info(1, 1, 32, 3), Words32({0xFF00, 0xFF0000, 0xFF000000}), {0x00, 0x11, 0x22, 0x33}),
       1,
       1,
       {0xFF112233}});
  cases.push_back({"32 bpp, the fourth byte ignored",
                   File(Info(2, 1, 32), {}, {1, 2, 3, 0, 4, 5, 6, 0xAB}),
                   2,
                   1,
                   {0xFF030201, 0xFF060504}});
  // Five pixels take 15 bytes, padded to 16. The second stored row is the top one, and its bytes
  // 21, 22, 23 are blue, green, red: 0xFF171615.
  cases.push_back(
      {"24 bpp, padded rows",
       File(Info(5, 2, 24), {}, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 0,
                                 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 0}),
       5,
       2,
       {0xFF171615, 0xFF1A1918, 0xFF1D1C1B, 0xFF201F1E, 0xFF232221, 0xFF030201, 0xFF060504,
        0xFF090807, 0xFF0C0B0A, 0xFF0F0E0D}});
  // This header has no field for the number of colours, so the table has all 16 entries of a 4-bit
  // picture even though only three are used.
  cases.push_back(
      {"OS/2 core header, 3-byte table entries",
       File(Core(3, 1, 4), Table({R, G, B, K, K, K, K, K, K, K, K, K, K, K, K, K}, /*core=*/true),
            {0x01, 0x20, 0, 0}),
       3,
       1,
       {R, G, B}});
  // With a 108-byte header the masks belong to the header itself, so nothing stands between it and
  // the pixels, unlike the 40-byte header above.
  cases.push_back({"V4 header with 5-6-5 masks inside",
                   File(Info(2, 1, 16, 3, 0, 108, Words32({0xF800, 0x07E0, 0x001F})), {},
                        Words16({0x07E0, 0xF800})),
                   2,
                   1,
                   {G, R}});
  // The height -2 makes the first stored row the top one, so R comes before G.
  cases.push_back({"V5 header, top-down rows",
                   File(Info(1, -2, 24, 0, 0, 124), {}, {0, 0, 255, 0, 0, 255, 0, 0}),
                   1,
                   2,
                   {R, G}});
  // A one-pixel row should fill four bytes but only one is there. Missing padding is forgiven; a
  // missing pixel byte is a read error, as ErrorCases shows.
  cases.push_back({"64-byte header, last row's padding missing",
                   File(Info(1, 1, 8, 0, 1, 64), Table({W}), {0}),
                   1,
                   1,
                   {W}});
  return cases;
}

TEST(BmpReader, DecodesEachFeature) {
  for (const PixelCase& c : PixelCases()) {
    SCOPED_TRACE(c.name);
    const TBitmap b = DecodeBmp(c.file.data(), c.file.size());
    EXPECT_EQ(b.Width(), c.width);
    EXPECT_EQ(b.Height(), c.height);
    EXPECT_EQ(PixelsOf(b), c.pixels);
  }
}

// No bytes at all mean an empty picture, not a truncated file. The writer does the reverse, so an
// empty picture survives saving and loading.
TEST(BmpReader, EmptyDataGivesEmptyPicture) {
  EXPECT_TRUE(DecodeBmp(nullptr, 0).Empty());
}

// --- reading: errors and hostile headers -------------------------------------

struct ErrorCase {
  const char* name;
  Bytes file;
  std::string message;
};

std::vector<ErrorCase> ErrorCases() {
  // Four pixels of three bytes make 12-byte rows without padding, so cutting this file's end
  // always removes pixel data.
  const Bytes ok24 = File(Info(4, 4, 24), {}, Bytes(48, 0x55));
  const Bytes ok8 = File(Info(2, 2, 8), Bytes(1024, 0), Bytes(8, 0));
  const Bytes bitfields = File(Info(1, 1, 16, 3), Words32({0xF800, 0x07E0, 0x1F}), {0, 0, 0, 0});
  // Gives a complete 40-byte header and 64 zero bytes but no table or masks, so the header's own
  // values have to decide the outcome.
  auto withHeader = [](std::int32_t w, std::int32_t h, int bits, std::uint32_t compression = 0) {
    return File(Info(w, h, bits, compression), {}, Bytes(64, 0));
  };
  // The patched offsets count from the start of the file: 10 pixel offset, 14 header size, 26
  // planes, 46 colours used. A header that can't be right gives kInvalid, one that promises more
  // than the file holds gives kReadError. The size limit lies between two cases: 16384 x 16384 is
  // exactly 2^28 pixels and passes it, to fail only for lack of data, while one more row is
  // invalid.
  return {
      {"not starting with BM", Patch(ok24, 0, 'X', 1), kInvalid},
      {"planes 2", Patch(ok24, 26, 2, 2), kInvalid},
      {"ends inside the file header", Truncate(ok24, 10), kReadError},
      {"ends inside the info header", Truncate(ok24, 30), kReadError},
      {"ends inside the colour table", Truncate(ok8, 14 + 40 + 100), kReadError},
      {"8 bpp naming 2^32-1 colours", Patch(ok8, 46, 0xFFFFFFFFu, 4), kReadError},
      {"8 bpp naming 257 colours, the last past the end",
       File(Info(1, 1, 8, 0, 257), Bytes(1024, 0), {0}), kReadError},
      {"1 bpp naming 1000 colours in a small file",
       File(Info(8, 1, 1, 0, 1000), Table({R, G}), Bytes(4, 0)), kReadError},
      {"ends inside the bit-field masks", Truncate(bitfields, 14 + 40 + 6), kReadError},
      {"ends inside the pixel rows", Truncate(ok24, ok24.size() - 13), kReadError},
      {"depth 7", withHeader(4, 4, 7), kInvalid},
      {"depth 0", withHeader(4, 4, 0), kInvalid},
      {"header size 0", Patch(ok24, 14, 0, 4), kInvalid},
      {"header size 20", Patch(ok24, 14, 20, 4), kInvalid},
      {"header size 2^31", Patch(ok24, 14, 0x80000000u, 4), kReadError},
      {"width 0", withHeader(0, 4, 24), kInvalid},
      {"negative width", withHeader(-4, 4, 24), kInvalid},
      {"height INT_MIN", withHeader(4, INT_MIN, 24), kInvalid},
      {"100000 x 100000", withHeader(100000, 100000, 32), kInvalid},
      {"one row past 2^28 pixels", withHeader(16384, 16385, 1), kInvalid},
      {"2^28 pixels of 32 bits in a small file", withHeader(16384, 16384, 32), kReadError},
      {"2^28 pixels, top-down, in a small file", withHeader(16384, -16384, 8), kReadError},
      {"RLE8 at 4 bits", withHeader(4, 4, 4, 1), kInvalid},
      {"RLE4 at 8 bits", withHeader(4, 4, 8, 2), kInvalid},
      {"bit fields at 24 bits", withHeader(4, 4, 24, 3), kInvalid},
      {"compression 4", withHeader(4, 4, 24, 4), kInvalid},
      {"pixel offset past the end", Patch(ok24, 10, ok24.size() + 1, 4), kReadError},
      {"pixel offset 0xFFFFFFFF", Patch(ok24, 10, 0xFFFFFFFFu, 4), kReadError},
      {"pixel offset inside the headers", Patch(ok24, 10, 20, 4), kInvalid},
  };
}

// Only std::runtime_error is turned into text. A std::bad_alloc would pass through and fail the
// test, so an allocation failure can't be mistaken for a reported fault.
std::string DecodeError(const Bytes& file) {
  try {
    DecodeBmp(file.data(), file.size());
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  // Matches none of the expected messages, so a bad file that is accepted shows up as a mismatch.
  return "(no error)";
}

TEST(BmpReader, ReportsEachFault) {
  for (const ErrorCase& c : ErrorCases()) EXPECT_EQ(DecodeError(c.file), c.message) << c.name;
}

// The same files once more in a child limited to 256 MiB more address space
// and 10 s: nothing may be allocated for a picture the file cannot hold.
TEST(BmpReaderDeathTest, HostileHeadersFailFastInBoundedMemory) {
  // EXPECT_EXIT runs this in the child process, so the limits end with it. A header claiming 2^28
  // pixels would need 1 GiB decoded, four times the allowance, so allocating before checking the
  // file's length would fail here.
  auto run = [] {
    BoundMemoryAndTime(256, 10);
    int wrong = 0;
    for (const ErrorCase& c : ErrorCases()) {
      if (DecodeError(c.file) != c.message) {
        std::fprintf(stderr, "wrong result: %s\n", c.name);
        ++wrong;
      }
    }
    // The number of wrong results is the exit code, so only a run without any gives 0. The list is
    // far shorter than 256, beyond which the code could wrap round to 0.
    std::exit(wrong);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// --- reading a corner ---------------------------------------------------------

std::string CornerError(const Bytes& file, int width, int height) {
  try {
    DecodeBmpCorner(file.data(), file.size(), width, height);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no error)";
}

// The corner is the whole picture's top-left part, for every feature and
// corner shape; an RLE picture with more pixels than the corner may hold is
// refused as out of memory. Faults are reported as by the whole decode.
TEST(BmpReader, TheCornerIsTheTopLeftOfTheWholePicture) {
  for (const PixelCase& c : PixelCases()) {
    // Byte 30 holds the compression only behind an info header. In the OS/2 case it falls in the
    // colour table, on the green byte of the second entry, which is 255 and so isn't taken for
    // RLE.
    const bool rle = c.file[30] == 1 || c.file[30] == 2;  // compression of an info header
    const TBitmap whole = DecodeBmp(c.file.data(), c.file.size());
    // The shapes cover nothing, one pixel, the exact size, more than the picture, a single column,
    // a single row and a negative width.
    for (const TPoint corner :
         {TPoint{0, 0}, TPoint{1, 1}, TPoint{c.width, c.height}, TPoint{c.width + 7, c.height + 3},
          TPoint{1, c.height}, TPoint{c.width, 1}, TPoint{-5, 2}}) {
      SCOPED_TRACE(std::string(c.name) + ", corner " + std::to_string(corner.X) + "x" +
                   std::to_string(corner.Y));
      // The corner is cut to the picture: asking for 7 columns too many gives the full width, and
      // a width of -5 counts as 0.
      const int w = std::clamp(corner.X, 0, c.width), h = std::clamp(corner.Y, 0, c.height);
      // The pixels asked for are the budget, before they are cut to the picture. For the 4 x 3
      // RLE8 case a corner of 4 x 1 is refused (12 > 4), while 11 x 6 is served.
      if (rle && c.width * c.height > std::max(corner.X, 0) * std::max(corner.Y, 0)) {
        EXPECT_EQ(CornerError(c.file, corner.X, corner.Y), kOutOfMemory);
        continue;
      }
      const TBitmap got = DecodeBmpCorner(c.file.data(), c.file.size(), corner.X, corner.Y);
      TBitmap want = TBitmap::Unfilled(w, h);
      TCanvas(&want).CopyRect({0, 0, w, h}, whole, {0, 0, w, h});
      EXPECT_TRUE(SamePixels(got, want));
    }
  }
  // One pixel is asked for, yet the messages match those of the whole decode: a file too short for
  // its full picture is refused even where the corner's own data might be there.
  for (const ErrorCase& c : ErrorCases()) EXPECT_EQ(CornerError(c.file, 1, 1), c.message) << c.name;
}

// A picture of 2^28 pixels at one bit each (32 MiB of data, 1 GiB decoded)
// gives its corner in a child with 64 MiB more address space.
TEST(BmpReaderDeathTest, TheCornerOfAHugePictureNeedsOnlyTheCornersMemory) {
  auto run = [] {
    // Built before the limit is set, so these 32 MiB don't count against the 64 MiB. A row is
    // 16384 / 8 = 2048 bytes, already a multiple of four.
    Bytes file = File(Info(16384, 16384, 1, 0, 2), Table({W, K}), Bytes(16384 / 8 * 16384, 0));
    // Rows are stored bottom first, so the last 2048 bytes are the top row; the high bit of its
    // first byte is the leftmost pixel.
    file[file.size() - 16384 / 8] = 0x80;  // the top row's first pixel: black
    BoundMemoryAndTime(64, 10);
    const TBitmap corner = DecodeBmpCorner(file.data(), file.size(), 800, 600);
    // Besides the pixels, this asks for the whole picture as a corner. Its 1 GiB can't fit the
    // limit, and the failure must arrive as the reader's own message, since CornerError lets
    // std::bad_alloc through.
    const bool ok = corner.Width() == 800 && corner.Height() == 600 && corner.Pixel(0, 0) == K &&
                    corner.Pixel(1, 0) == W && corner.Pixel(0, 599) == W &&
                    CornerError(file, 16384, 16384) == kOutOfMemory;
    std::exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// --- writing -----------------------------------------------------------------

std::uint32_t U32At(const Bytes& b, std::size_t at) {
  // Reads a little-endian number; at + 3 must lie inside the data. The top byte is widened to
  // unsigned first, because shifting a value of 128 or more by 24 would overflow an int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

TEST(BmpWriter, RoundTripsAtEachDepthWithItsHeaders) {
  const TBitmap picture = Pattern(7, 5);
  struct Depth {
    int bits;
    std::uint32_t tableEntries, stride;
  };
  // Seven pixels take 28 bytes at 32 bits; at 24 bits they take 21, padded to 24.
  for (const Depth d : {Depth{32, 0, 28}, Depth{24, 0, 24}}) {
    SCOPED_TRACE(d.bits);
    const Bytes file = EncodeBmp(picture, d.bits);
    // 14 bytes of file header and 40 of info header come before the table.
    const std::uint32_t offset = 54 + 4 * d.tableEntries;
    ASSERT_EQ(file.size(), offset + 5 * d.stride);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(U32At(file, 2), file.size());
    EXPECT_EQ(U32At(file, 6), 0u);
    EXPECT_EQ(U32At(file, 10), offset);
    // Info gives the header without the 14-byte file header, so offsets 20 and 32 here are 34 and
    // 46 in the file: the size of the pixel data and the number of colours used.
    const Bytes expectedInfo =
        Patch(Patch(Info(7, 5, d.bits), 20, 5 * d.stride, 4), 32, d.tableEntries, 4);
    EXPECT_EQ(Bytes(file.begin() + 14, file.begin() + 54), expectedInfo);
    EXPECT_EQ(PixelsOf(DecodeBmp(file.data(), file.size())), PixelsOf(picture));
  }
  // 32 bits: bottom row first, blue green red 0.
  const Bytes file = EncodeBmp(picture, 32);
  // The picture has five rows, so the first stored pixel is (0, 4). The mask drops its 0xFF top
  // byte, which is written as 0.
  EXPECT_EQ(U32At(file, 54), picture.Pixel(0, 4) & 0xFFFFFF);
}

TEST(BmpWriter, EightBitsBuildsTheTableFromTheColours) {
  TBitmap picture(5, 3, clWhite);
  picture.SetPixel(1, 0, RGB(255, 0, 0));
  picture.SetPixel(4, 2, RGB(0, 0, 255));
  const Bytes file = EncodeBmp(picture, 8);
  // Three colours still give a full table of 256 * 4 = 1024 bytes. Rows of five pixels are padded
  // to eight bytes.
  ASSERT_EQ(file.size(), 54u + 1024 + 3 * 8);
  EXPECT_EQ(U32At(file, 10), 54u + 1024);
  EXPECT_EQ(U32At(file, 46), 256u);  // colours used: every entry written
  EXPECT_EQ(PixelsOf(DecodeBmp(file.data(), file.size())), PixelsOf(picture));

  TBitmap many(300, 1);
  // Green becomes 1 from x 256 on, so pixel 256 differs from pixel 0 even where red is cut to a
  // byte: 300 colours, too many for the table.
  for (int x = 0; x < 300; ++x) many.SetPixel(x, 0, RGB(x, x / 256, 0));
  EXPECT_THROW(EncodeBmp(many, 8), std::invalid_argument);
  // Sixteen bits can be read but not written. Both refusals are std::invalid_argument, a caller's
  // mistake, and not the std::runtime_error used for bad files.
  EXPECT_THROW(EncodeBmp(picture, 16), std::invalid_argument);
}

TEST(BmpWriter, EmptyPictureIsZeroBytes) {
  EXPECT_TRUE(EncodeBmp(TBitmap(), 32).empty());
}

// --- files -------------------------------------------------------------------

class BmpFileTest : public testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return temp_.PathOf(name); }
  std::vector<std::string> Names() const { return temp_.Names(); }
  static void WriteFile(const std::string& path, const Bytes& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a test loads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  static Bytes ReadFile(const std::string& path) {
    // A file that can't be opened reads as empty too, so an empty result alone doesn't prove that
    // the file exists.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // Must stay declared before dir_, which is initialised from it.
  TTempDir temp_{"talven-bmp"};
  const std::string dir_ = temp_.Path();
};

// Large enough to be read in several chunks, odd width for the 24-bit tail.
TEST_F(BmpFileTest, SaveAndLoadRoundTripAtEachDepth) {
  const TBitmap picture = Pattern(301, 997);
  for (int bits : {32, 24}) {
    SaveBmpFile(PathOf("a.bmp"), picture, bits);
    // The file must match the in-memory encoder byte for byte, so the two ways of writing can't
    // drift apart.
    EXPECT_EQ(ReadFile(PathOf("a.bmp")), EncodeBmp(picture, bits)) << bits;
    EXPECT_EQ(PixelsOf(LoadBmpFile(PathOf("a.bmp"))), PixelsOf(picture)) << bits;
  }
  // Pattern has far more than 256 colours, which 8 bits would refuse, so this depth gets a picture
  // of two colours.
  TBitmap few(9, 3, clWhite);
  few.SetPixel(8, 2, RGB(1, 2, 3));
  SaveBmpFile(PathOf("a.bmp"), few, 8);
  EXPECT_EQ(PixelsOf(LoadBmpFile(PathOf("a.bmp"))), PixelsOf(few));
  EXPECT_EQ(Names(), std::vector<std::string>{"a.bmp"});  // no temporary left
}

TEST_F(BmpFileTest, LoadIntoReusesTheStoreOfTheSameSize) {
  const TBitmap picture = Pattern(64, 80);
  SaveBmpFile(PathOf("a.bmp"), picture, 24);
  TBitmap target(64, 80, clBlack);
  // Same address after the load means the pixels went into the existing store and no new one was
  // allocated.
  const std::uint32_t* store = target.Pixels();
  LoadBmpFile(PathOf("a.bmp"), target);
  EXPECT_EQ(target.Pixels(), store);
  EXPECT_EQ(PixelsOf(target), PixelsOf(picture));

  TBitmap other(3, 3, clBlack);
  LoadBmpFile(PathOf("a.bmp"), other);
  EXPECT_EQ(PixelsOf(other), PixelsOf(picture));

  // A file that fails leaves the target as it was.
  WriteFile(PathOf("bad.bmp"), Truncate(EncodeBmp(Pattern(64, 80), 32), 20000));
  EXPECT_THROW(LoadBmpFile(PathOf("bad.bmp"), target), std::runtime_error);
  EXPECT_EQ(PixelsOf(target), PixelsOf(picture));
}

TEST_F(BmpFileTest, LoadTakesEveryFileShape) {
  // RLE past the first chunk, a header too long for the first read, and an
  // empty file.
  Bytes rle;
  // Each row sets two pixels to G and ends, leaving the third to palette entry 0. The 3000 rows
  // make 12000 bytes of codes.
  for (int y = 0; y < 3000; ++y) rle.insert(rle.end(), {2, 1, 0, 0});
  WriteFile(PathOf("rle.bmp"), File(Info(3, 3000, 8, 1, 2), Table({R, G}), rle));
  const TBitmap fromRle = LoadBmpFile(PathOf("rle.bmp"));
  ASSERT_EQ(fromRle.Height(), 3000);
  EXPECT_EQ(fromRle.Pixel(1, 0), G);
  EXPECT_EQ(fromRle.Pixel(2, 2999), R);  // skipped: palette entry 0
  TBitmap reused(3, 3000, clWhite);      // skipped pixels must not keep the old content
  LoadBmpFile(PathOf("rle.bmp"), reused);
  EXPECT_EQ(PixelsOf(reused), PixelsOf(fromRle));

  WriteFile(PathOf("long.bmp"), File(Info(1, 1, 24, 0, 0, 5000), {}, {0, 0, 255, 0}));
  EXPECT_EQ(PixelsOf(LoadBmpFile(PathOf("long.bmp"))), std::vector<std::uint32_t>{R});

  WriteFile(PathOf("empty.bmp"), {});
  // Starts with a size, so the load has to clear it rather than leave the old picture standing.
  TBitmap target(4, 4);
  LoadBmpFile(PathOf("empty.bmp"), target);
  EXPECT_TRUE(target.Empty());
}

TEST_F(BmpFileTest, LoadErrorsNameThePath) {
  EXPECT_EQ(LoadError(PathOf("missing.bmp")), "ﾌｧｲﾙ " + PathOf("missing.bmp") + " は開けません");
  // Opening a directory for reading succeeds on Linux, so the loader has to refuse it by itself,
  // with the same message as a missing file.
  EXPECT_EQ(LoadError(dir_), "ﾌｧｲﾙ " + dir_ + " は開けません");
  const Bytes big = EncodeBmp(Pattern(100, 100), 32);
  WriteFile(PathOf("short.bmp"), Truncate(big, big.size() - 1000));
  // Once the file is open, faults carry the decoder's plain messages, without the path.
  EXPECT_EQ(LoadError(PathOf("short.bmp")), kReadError);
  // Twenty bytes hold a file header but not a whole info header. The wrong signature is judged
  // first, so the answer is "invalid" and not "read error".
  WriteFile(PathOf("text.bmp"), Bytes(20, 'x'));
  EXPECT_EQ(LoadError(PathOf("text.bmp")), kInvalid);
}

TEST_F(BmpFileTest, SaveWritesAnEmptyPictureAsAnEmptyFile) {
  WriteFile(PathOf("a.bmp"), {1, 2, 3});
  // The three old bytes must be gone: nothing to write still means replacing the content.
  SaveBmpFile(PathOf("a.bmp"), TBitmap());
  EXPECT_TRUE(ReadFile(PathOf("a.bmp")).empty());
}

TEST_F(BmpFileTest, SaveThatCannotCreateNamesTheTarget) {
  const std::string inMissingDir = PathOf("no/such/dir.bmp");
  // The message has to name the path the user chose, not that of any temporary file.
  const std::string message = "ﾌｧｲﾙ " + inMissingDir + " を作成できません";
  try {
    SaveBmpFile(inMissingDir, Pattern(2, 2));
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(e.what(), message);
  }
  ASSERT_EQ(mkdir(PathOf("sub").c_str(), 0755), 0);
  EXPECT_THROW(SaveBmpFile(PathOf("sub"), Pattern(2, 2)), std::runtime_error);
  // rmdir removes only an empty directory, so the check below also notices a temporary file left
  // inside it by the failed save.
  rmdir(PathOf("sub").c_str());
  EXPECT_TRUE(Names().empty());
}

TEST_F(BmpFileTest, SaveKeepsPermissionsAndWritesThroughLinks) {
  const std::string path = PathOf("a.bmp");
  WriteFile(path, {1});
  // 0640 differs from the 0644 a new file gets under the common umask 022, so it shows that the
  // mode was carried over.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  SaveBmpFile(path, Pattern(3, 3));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // The link's target is relative, so it has to be resolved from the link's own directory and not
  // from the working directory.
  ASSERT_EQ(symlink("a.bmp", PathOf("link.bmp").c_str()), 0);
  SaveBmpFile(PathOf("link.bmp"), Pattern(4, 4), 24);
  // lstat looks at the link itself; a save that renamed a new file over this name would have
  // turned it into a regular file.
  ASSERT_EQ(lstat(PathOf("link.bmp").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(path), EncodeBmp(Pattern(4, 4), 24));
}

// A full disk, played by a file size limit: the write fails part-way with
// EFBIG, the old file stays whole and no temporary file is left behind.
TEST_F(BmpFileTest, SaveThatFailsPartWayKeepsTheOldFile) {
  const std::string path = PathOf("a.bmp");
  const Bytes old = EncodeBmp(Pattern(10, 10), 24);
  WriteFile(path, old);
  // The signal setting and the limit apply to a whole process, so they are set only in the child.
  // It leaves through std::exit, which doesn't destroy the fixture, so the directory is still
  // there for the parent's checks.
  auto run = [&] {
    // By default this signal ends the process; ignored, it lets the write return EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    // The new picture takes 54 + 400 * 1200 = 480054 bytes even at 24 bits, well over the limit,
    // so some of it is written before the failure.
    const rlimit limit{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      SaveBmpFile(path, Pattern(400, 400));
    } catch (const std::runtime_error& e) {
      std::exit(e.what() == kWriteError ? 0 : 1);
    }
    // Code 2 means the save succeeded, 1 that it failed with another message; either fails the
    // test.
    std::exit(2);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(Names(), std::vector<std::string>{"a.bmp"});
}

}  // namespace
