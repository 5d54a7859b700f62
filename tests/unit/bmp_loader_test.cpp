// Loading BMP files from disk: what is not a regular file is refused without
// waiting, a huge file is read only as far as its picture reaches, running
// out of memory is a plain message, and the chunked reading gives the same
// picture as decoding the whole file in memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/bmp_format.h"
#include "core/bmp_layout.h"
#include "core/file_io.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/bmp_test_files.h"

namespace {

using namespace bmptest;

constexpr std::uint64_t kMiB = 1 << 20;

class BmpLoaderTest : public testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return temp_.PathOf(name); }
  // Writes `bytes` at the start of a file of `size` bytes (0: just the bytes);
  // the rest is a hole that reads as zeros and takes no space.
  std::string Write(const std::string& name, const Bytes& bytes, std::uint64_t size = 0) {
    const std::string path = PathOf(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (size > 0) {
      EXPECT_EQ(truncate(path.c_str(), off_t(size)), 0);
    }
    return path;
  }
  static std::string CannotOpen(const std::string& path) {
    return "ﾌｧｲﾙ " + path + " は開けません";
  }

  TTempDir temp_{"talven-load"};
  const std::string dir_ = temp_.Path();
};

// Bytes this process has read through read() and pread() so far.
std::uint64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// A named pipe with no writer would block a plain open() for ever; the
// checks run in a child that a hang would kill.
TEST_F(BmpLoaderTest, RefusesWhatIsNoRegularFileWithoutWaiting) {
  const std::string fifo = PathOf("pipe.bmp");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string missing = PathOf("missing.bmp");
  const std::string dir = dir_;
  auto run = [&] {
    alarm(10);
    int wrong = 0;
    for (const std::string& path : {fifo, missing, dir, std::string("/dev/zero")}) {
      if (LoadError(path) != CannotOpen(path)) {
        std::fprintf(stderr, "wrong result: %s\n", path.c_str());
        ++wrong;
      }
    }
    std::exit(wrong);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

TEST_F(BmpLoaderTest, AFileThatMayNotBeReadCannotBeOpened) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  const std::string path = Write("locked.bmp", File(Info(1, 1, 24), {}, {0, 0, 255, 0}));
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  EXPECT_EQ(LoadError(path), CannotOpen(path));
}

// 900 MiB files, all hole but their first bytes: each is read only as far as
// its headers, table and picture reach.
TEST_F(BmpLoaderTest, AHugeFileIsReadOnlyAsFarAsThePictureReaches) {
  constexpr std::uint64_t kHuge = 900 * kMiB;
  struct Case {
    const char* name;
    Bytes head;
    std::string result;  // error message, or "" when it loads
    std::vector<std::uint32_t> pixels;
  } cases[] = {
      {"info header said to fill the file, planes 2",
       Patch(Patch(File(Info(1, 1, 24), {}, {}), 14, kHuge - 100, 4), 26, 2, 2),
       kInvalid,
       {}},
      {"info header said to fill the file, pixels after it",
       Patch(Patch(File(Info(1, 1, 24), {}, {}), 14, kHuge - 100, 4), 10, kHuge - 80, 4),
       "",
       {K}},
      {"24 bpp picture at the start",
       File(Info(2, 1, 24), {}, {0, 0, 255, 255, 0, 0, 0, 0}),
       "",
       {R, B}},
      {"RLE8 picture ended by its code",
       File(Info(2, 1, 8, 1, 2), Table({R, G}), {1, 1, 0, 1}),
       "",
       {G, R}},
      {"RLE8 picture whose zeros end one row each",
       File(Info(2, 3, 8, 1, 2), Table({G, B}), {}),
       "",
       {G, G, G, G, G, G}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("huge.bmp", c.head, kHuge);
    const std::uint64_t before = BytesRead();
    if (c.result.empty()) {
      EXPECT_EQ(PixelsOf(LoadBmpFile(path)), c.pixels);
    } else {
      EXPECT_EQ(LoadError(path), c.result);
    }
    EXPECT_LT(BytesRead() - before, 1 * kMiB);
  }
}

// An RLE picture of 2^28 pixels takes a few bytes of file but 1 GiB of
// memory. Under a tighter limit it fails with a message of its own, and the
// picture loaded into is left as it was.
TEST_F(BmpLoaderTest, RunningOutOfMemoryIsAMessageAndChangesNothing) {
  const Bytes file = File(Info(16384, 16384, 8, 1, 2), Table({R, G}), {0, 1});
  const std::string path = Write("cap.bmp", file);
  auto run = [&] {
    BoundMemoryAndTime(256, 20);
    TBitmap target(3, 2, clWhite);
    std::string message = "(no error)";
    try {
      LoadBmpFile(path, target);
    } catch (const std::runtime_error& e) {
      message = e.what();
    }
    std::string decoded = "(no error)";
    try {
      DecodeBmp(file.data(), file.size());
    } catch (const std::runtime_error& e) {
      decoded = e.what();
    }
    const bool unchanged = PixelsOf(target) == std::vector<std::uint32_t>(6, W);
    std::fprintf(stderr, "%s|%s|%d\n", message.c_str(), decoded.c_str(), int(unchanged));
    std::exit(message == kOutOfMemory && decoded == kOutOfMemory && unchanged ? 0 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// Random RLE codes of every kind over several 256 KiB chunks, so that codes
// straddle the chunk ends; and rows longer than a chunk, read in pieces. The
// file loader must give what decoding the same bytes in memory gives, at the
// program's chunk size and at the smallest.
TEST_F(BmpLoaderTest, ChunkedReadingMatchesDecodingInMemory) {
  std::mt19937 random(7);
  auto byte = [&](int below) { return std::uint8_t(random() % below); };
  std::vector<std::pair<const char*, Bytes>> files;
  for (const bool rle4 : {false, true}) {
    Bytes codes;
    while (codes.size() < 700000) {
      switch (byte(4)) {
        case 0:  // a run
          codes.insert(codes.end(), {std::uint8_t(1 + byte(255)), byte(255)});
          break;
        case 1: {  // absolute pixels, padded to 16 bits
          const int count = 3 + byte(253);
          const int bytes = rle4 ? (count + 1) / 2 : count;
          codes.insert(codes.end(), {0, std::uint8_t(count)});
          for (int i = 0; i < bytes + (bytes & 1); ++i) codes.push_back(byte(255));
          break;
        }
        case 2:  // move right
          codes.insert(codes.end(), {0, 2, byte(20), 0});
          break;
        default:  // end of line
          codes.insert(codes.end(), {0, 0});
      }
    }
    Bytes table;
    for (int i = 0; i < (rle4 ? 16 : 256); ++i) Put(table, random() & 0xFFFFFF, 4);
    files.push_back(
        {rle4 ? "RLE4" : "RLE8", File(Info(300, 20000, rle4 ? 4 : 8, rle4 ? 2 : 1), table, codes)});
  }
  for (const int bits : {1, 24, 32}) {
    const int width = bits == 1 ? 2100000 + 13 : 90001;  // rows longer than 256 KiB
    const std::size_t stride = (std::size_t(width) * bits + 31) / 32 * 4;
    Bytes rows(stride * 3);
    for (auto& b : rows) b = byte(256);
    files.push_back({bits == 1    ? "1 bpp, long rows"
                     : bits == 24 ? "24 bpp, long rows"
                                  : "32 bpp, long rows",
                     File(Info(width, 3, bits), bits == 1 ? Table({R, B}) : Bytes{}, rows)});
  }
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    ASSERT_GT(bytes.size(), 512 * 1024u);
    const std::string path = Write("chunks.bmp", bytes);
    const std::vector<std::uint32_t> decoded = PixelsOf(DecodeBmp(bytes.data(), bytes.size()));
    EXPECT_EQ(PixelsOf(LoadBmpFile(path)), decoded);
    TBitmap small;  // the shortest chunk: more codes straddle an end
    bmp::LoadFile(path, small, 260);
    EXPECT_EQ(PixelsOf(small), decoded);
  }
}

}  // namespace

namespace {

// The size a file declares, read as loading it would read it: OS/2 and
// Windows headers alike, RLE pictures whose pixels are a few bytes, and no
// size at all from a file that is no picture.
TEST_F(BmpLoaderTest, TheDeclaredSizeIsReadAsLoadingReadsIt) {
  struct Case {
    const char* what;
    Bytes bytes;
    TBmpSize size;
    const char* error;  // the loader's message, or none
  };
  const Bytes text(60, 'x');
  const std::vector<Case> cases = {
      {"OS/2 header", File(Core(3, 2, 24), {}, Bytes(24, 0x40)), {3, 2}, nullptr},
      {"Windows header, top-down", File(Info(5, -4, 32), {}, Bytes(80, 0x20)), {5, 4}, nullptr},
      {"RLE8 promising 8K in two bytes",
       File(Info(7680, 4320, 8, 1, 1), Table({0}), {0, 1}),
       {7680, 4320},
       nullptr},
      {"empty", {}, {0, 0}, nullptr},
      {"text", text, {}, "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です"},
      {"rows missing", File(Info(100, 100, 24), {}, Bytes(10, 0)), {}, "ｽﾄﾘｰﾑからの読み込みｴﾗｰ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fileio::UniqueFd fd(::open(Write("p.bmp", c.bytes).c_str(), O_RDONLY));
    try {
      const TBmpSize size = ReadBmpSize(fd.Get());
      EXPECT_EQ(c.error, nullptr);
      EXPECT_EQ(size.Width, c.size.Width);
      EXPECT_EQ(size.Height, c.size.Height);
      const TBitmap picture = LoadBmpFile(fd.Get());
      EXPECT_EQ(picture.Width(), size.Width);
      EXPECT_EQ(picture.Height(), size.Height);
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.error ? c.error : "");
    }
  }
}

}  // namespace
