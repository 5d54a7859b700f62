// Saving onto a full file system: a small tmpfs with no inode or no block
// left. A save that cannot complete leaves the old file byte for byte as it
// was and reports the write failure, whether it would replace the file or
// write it in place (a second hard link); written in place, a file needs no
// new inode. Mounting needs root; elsewhere the tests skip.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/bmp_format.h"
#include "core/file_io.h"
#include "core/ini_file.h"
#include "tests/support/temp_dir.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TBitmap Picture(int w, int h) {
  TBitmap b(w, h, clWhite);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, TColor((x * 7 + y * 13) & 0xFFFFFF));
  return b;
}

// A tmpfs of its own, unmounted when the test ends.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& dir, const std::string& options) : dir_(dir) {
    mounted_ = mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
    error_ = errno;
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  std::string Why() const { return std::string("cannot mount a tmpfs: ") + std::strerror(error_); }

  // Takes every free inode with empty files.
  void UseAllInodes() {
    for (int i = 0;; ++i) {
      const int fd = open((dir_ + "/inode" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd < 0) break;
      close(fd);
    }
  }
  // Takes every free block with one file.
  void UseAllBlocks() {
    const int fd = open((dir_ + "/filler").c_str(), O_CREAT | O_WRONLY, 0644);
    const std::vector<char> chunk(1 << 16, 'f');
    while (write(fd, chunk.data(), chunk.size()) > 0) {
    }
    close(fd);
  }

 private:
  std::string dir_;
  bool mounted_ = false;
  int error_ = 0;
};

// One kind of file the program saves, with its old and new content (the new
// one needs more blocks than the old) and its write-failure message.
struct Saver {
  const char* name;
  std::string oldContent;
  std::function<void(const std::string&)> save;
  std::function<std::string(const std::string&)> writeFailed;
};

std::vector<Saver> Savers() {
  const auto old = EncodeBmp(Picture(120, 80), 24);
  const TBitmap big = Picture(400, 300);
  const std::string oldIni = "[USER]\n;" + std::string(5000, 'c') + "\n[WINDOW]\nTOP=15\n";
  return {
      {"picture", std::string(old.begin(), old.end()),
       [big](const std::string& p) { SaveBmpFile(p, big, 24); },
       [](const std::string&) { return std::string("ｽﾄﾘｰﾑへの書き込みｴﾗｰ"); }},
      {"settings", oldIni,
       [](const std::string& p) {
         TIniFile(p).WriteValues("WINDOW", {{"TOP", std::string(4000, '7')}, {"LEFT", "5"}});
       },
       [](const std::string& p) { return p + " に書き込めません"; }},
  };
}

struct FullCase {
  const char* name;
  const char* options;  // of the tmpfs
  bool noInodes;        // else no blocks
  bool hardLink;        // the file has a second name: written in place
  bool noPreallocation;
  bool saved;  // written in place into blocks the file already has
};

TEST(FullDisk, ASaveThatDoesNotFitLeavesTheOldFileAndSaysTheWriteFailed) {
  const FullCase cases[] = {
      {"no inode left", "size=4m,nr_inodes=64", true, false, false, false},
      {"no block left", "size=1m", false, false, false, false},
      {"no block left, second hard link", "size=1m", false, true, false, false},
      {"no block left, second hard link, no fallocate", "size=1m", false, true, true, false},
      {"no inode left, second hard link", "size=4m,nr_inodes=64", true, true, false, true},
  };
  for (const Saver& saver : Savers()) {
    for (const FullCase& c : cases) {
      SCOPED_TRACE(std::string(saver.name) + ": " + c.name);
      const TTempDir temp("talven_full");
      SmallFileSystem fs(temp.Path(), c.options);
      if (!fs.Mounted()) GTEST_SKIP() << fs.Why();
      const std::string path = temp.PathOf("file"), second = temp.PathOf("second");
      std::ofstream(path, std::ios::binary) << saver.oldContent;
      if (c.hardLink) {
        ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
      }
      if (c.noInodes) {
        fs.UseAllInodes();
      } else {
        fs.UseAllBlocks();
      }
      const std::vector<std::string> before = temp.Names();
      fileio::saveTestHooks.noPreallocation = c.noPreallocation;
      std::string error;
      try {
        saver.save(path);
      } catch (const std::runtime_error& e) {
        error = e.what();
      }
      fileio::saveTestHooks = {};
      EXPECT_EQ(error, c.saved ? "" : saver.writeFailed(path));
      if (c.saved) {
        EXPECT_EQ(ReadText(second), ReadText(path));
      } else {
        EXPECT_TRUE(ReadText(path) == saver.oldContent) << "old file changed";
      }
      EXPECT_EQ(temp.Names(), before);
    }
  }
}

// A new file: no inode for it is a file that cannot be created, no block
// for its content a write that fails; neither leaves anything behind.
TEST(FullDisk, ANewFileThatDoesNotFitLeavesNothing) {
  const TBitmap picture = Picture(400, 300);
  for (bool noInodes : {true, false}) {
    SCOPED_TRACE(noInodes ? "no inode left" : "no block left");
    const TTempDir temp("talven_full");
    SmallFileSystem fs(temp.Path(), noInodes ? "size=4m,nr_inodes=64" : "size=1m");
    if (!fs.Mounted()) GTEST_SKIP() << fs.Why();
    if (noInodes) {
      fs.UseAllInodes();
    } else {
      fs.UseAllBlocks();
    }
    const std::vector<std::string> before = temp.Names();
    const std::string path = temp.PathOf("new.bmp");
    std::string error;
    try {
      SaveBmpFile(path, picture, 24);
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    EXPECT_EQ(error, noInodes ? "ﾌｧｲﾙ " + path + " を作成できません" : "ｽﾄﾘｰﾑへの書き込みｴﾗｰ");
    EXPECT_EQ(temp.Names(), before);
  }
}

// The same file system with room again: the save goes through, and in place
// when the file has a second name.
TEST(FullDisk, WithRoomTheSameSavesSucceed) {
  for (const Saver& saver : Savers()) {
    for (bool hardLink : {false, true}) {
      SCOPED_TRACE(std::string(saver.name) + (hardLink ? " in place" : " replaced"));
      const TTempDir temp("talven_full");
      SmallFileSystem fs(temp.Path(), "size=4m");
      if (!fs.Mounted()) GTEST_SKIP() << fs.Why();
      const std::string path = temp.PathOf("file"), second = temp.PathOf("second");
      std::ofstream(path, std::ios::binary) << saver.oldContent;
      if (hardLink) {
        ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
      }
      saver.save(path);
      const std::string saved = ReadText(path);
      EXPECT_NE(saved, saver.oldContent);
      if (hardLink) {
        EXPECT_EQ(ReadText(second), saved);
      }
      EXPECT_EQ(temp.Names().size(), hardLink ? 2u : 1u);
    }
  }
}

}  // namespace
