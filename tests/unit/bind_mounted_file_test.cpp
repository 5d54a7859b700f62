// Saving onto a file that is a bind mount of another file, as containers
// hand files in: the name cannot be renamed over (EBUSY), so the save writes
// the file in place, space reserved first. Mounting needs root; elsewhere
// the tests skip.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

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
#include "tests/support/save_error.h"
#include "tests/support/temp_dir.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A mount of `source` at `target`, undone when the test ends.
class Mount {
 public:
  Mount(const std::string& source, const std::string& target, const char* type, unsigned long flags,
        const char* options = nullptr)
      : target_(target) {
    mounted_ = mount(source.c_str(), target.c_str(), type, flags, options) == 0;
    error_ = errno;
  }
  ~Mount() {
    if (mounted_) umount2(target_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  std::string Why() const { return std::string("cannot mount: ") + std::strerror(error_); }

 private:
  std::string target_;
  bool mounted_ = false;
  int error_ = 0;
};

// One kind of file the program saves: its old content, a save with more
// content and the message of a write that fails.
struct Saver {
  const char* name;
  std::string oldContent;
  std::function<void(const std::string&)> save;
  std::function<std::string(const std::string&)> writeFailed;
};

std::vector<Saver> Savers() {
  const auto old = EncodeBmp(TBitmap(30, 20, RGB(1, 2, 3)), 24);
  return {
      {"picture", std::string(old.begin(), old.end()),
       [](const std::string& p) { SaveBmpFile(p, TBitmap(400, 300, RGB(9, 8, 7)), 24); },
       [](const std::string&) { return std::string("ｽﾄﾘｰﾑへの書き込みｴﾗｰ"); }},
      {"settings", "[WINDOW]\nTOP=15\n",
       [](const std::string& p) {
         TIniFile(p).WriteValues("WINDOW", {{"TOP", std::string(400000, '7')}, {"LEFT", "5"}});
       },
       [](const std::string& p) { return p + " に書き込めません"; }},
  };
}

// The file under its mounted name gets the new content, and so does the file
// mounted there; nothing is left beside it.
TEST(BindMountedFile, IsSavedInPlace) {
  for (const Saver& saver : Savers()) {
    SCOPED_TRACE(saver.name);
    const TTempDir temp("talven_bind");
    const std::string source = temp.PathOf("source"), target = temp.PathOf("target");
    std::ofstream(source, std::ios::binary) << saver.oldContent;
    std::ofstream(target, std::ios::binary) << "the mount point's own file";
    const Mount bind(source, target, nullptr, MS_BIND);
    if (!bind.Mounted()) GTEST_SKIP() << bind.Why();
    const std::vector<std::string> before = temp.Names();

    EXPECT_EQ(SaveError(saver, target), "");

    const std::string saved = ReadText(target);
    EXPECT_TRUE(saved != saver.oldContent) << "not saved";
    EXPECT_EQ(ReadText(source), saved);
    EXPECT_EQ(temp.Names(), before);
  }
}

// A bind-mounted file on a full file system: the space is reserved before a
// byte is overwritten, so the save reports the write failure and the old
// content stays whole.
TEST(BindMountedFile, WithoutRoomKeepsTheOldContent) {
  for (const Saver& saver : Savers()) {
    SCOPED_TRACE(saver.name);
    const TTempDir temp("talven_bind");
    const std::string small = temp.PathOf("small"), target = temp.PathOf("target");
    ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
    const Mount fs("tmpfs", small, "tmpfs", 0, "size=256k");
    if (!fs.Mounted()) GTEST_SKIP() << fs.Why();
    const std::string source = small + "/source";
    std::ofstream(source, std::ios::binary) << saver.oldContent;
    {
      std::ofstream filler(small + "/filler", std::ios::binary);
      const std::string chunk(1 << 16, 'f');
      while (filler << chunk && filler.flush()) {
      }
    }
    std::ofstream(target, std::ios::binary) << "";
    const Mount bind(source, target, nullptr, MS_BIND);
    if (!bind.Mounted()) GTEST_SKIP() << bind.Why();

    EXPECT_EQ(SaveError(saver, target), saver.writeFailed(target));
    EXPECT_TRUE(ReadText(source) == saver.oldContent) << "old file changed";
  }
}

}  // namespace
