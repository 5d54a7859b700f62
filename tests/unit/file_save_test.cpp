// Saving the picture and the settings file: what a save leaves on disk when
// it succeeds, fails or is killed, for names, links and directories where a
// replace by rename is impossible.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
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

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
const std::string kOldText = "[WINDOW]\nTOP=15\n";

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TBitmap Picture(int w, int h) {
  TBitmap b(w, h, clWhite);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, TColor((x * 7 + y * 13) & 0xFFFFFF));
  return b;
}

// One kind of file the program saves: how to save it, what the file then
// holds, and the messages of its two failures.
struct Saver {
  const char* name;
  std::function<void(const std::string&)> save;
  std::string saved;  // the content after a save over kOldText
  std::function<std::string(const std::string&)> cannotCreate;
  std::function<std::string(const std::string&)> writeFailed;
};

std::vector<Saver> Savers() {
  const TBitmap picture = Picture(5, 4);
  const std::vector<std::uint8_t> bytes = EncodeBmp(picture, 24);
  return {
      {"picture", [picture](const std::string& p) { SaveBmpFile(p, picture, 24); },
       std::string(bytes.begin(), bytes.end()),
       [](const std::string& p) { return "ﾌｧｲﾙ " + p + " を作成できません"; },
       [](const std::string&) { return std::string("ｽﾄﾘｰﾑへの書き込みｴﾗｰ"); }},
      {"settings", [](const std::string& p) { TIniFile(p).WriteInteger("WINDOW", "TOP", 77); },
       "[WINDOW]\nTOP=77\n", [](const std::string& p) { return p + " に書き込めません"; },
       [](const std::string& p) { return p + " に書き込めません"; }},
  };
}

// Runs `body` in a child process, as user nobody when `unprivileged` (root
// passes every permission check, so a test of permissions must drop it).
// Returns the child's exit code; 99 when it could not drop its rights.
int InChild(bool unprivileged, const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (unprivileged && getuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(99);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

class FileSaveTest : public ::testing::Test {
 protected:
  void SetUp() override { chmod(dir_.c_str(), 0755); }  // user nobody must reach the files below
  void TearDown() override { fileio::saveTestHooks = {}; }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  static std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static ino_t Inode(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_ino;
  }

  TTempDir temp_{"talven_save"};
  const fs::path dir_ = temp_.Path();
};

// Each case prepares a directory, saves to one path of it and checks the
// outcome; saved: whether the save succeeds.
struct Case {
  const char* name;
  bool unprivileged;                                           // the save runs as user nobody
  std::function<std::string(const std::string& dir)> prepare;  // gives the path
  bool saved;
  std::vector<std::string> entries;  // the directory afterwards
};

TEST_F(FileSaveTest, SavesWhereAPlainWriteWouldAndRefusesWhereItWouldNot) {
  const std::string longName(250, 'n');
  const Case cases[] = {
      {"a name of 250 bytes",
       false,
       [&](const std::string& d) {
         WriteText(d + "/" + longName, kOldText);
         return d + "/" + longName;
       },
       true,
       {longName}},
      {"a new file", false, [](const std::string& d) { return d + "/new"; }, true, {"new"}},
      {"a writable file in a directory nobody may write",
       true,
       [](const std::string& d) {
         WriteText(d + "/f", kOldText);
         chmod((d + "/f").c_str(), 0666);
         chmod(d.c_str(), 0555);
         return d + "/f";
       },
       true,
       {"f"}},
      {"a read-only file",
       true,
       [](const std::string& d) {
         WriteText(d + "/f", kOldText);
         chmod((d + "/f").c_str(), 0444);
         chmod(d.c_str(), 0777);
         return d + "/f";
       },
       false,
       {"f"}},
      {"a new file in a directory nobody may write",
       true,
       [](const std::string& d) {
         chmod(d.c_str(), 0555);
         return d + "/f";
       },
       false,
       {}},
      {"a directory at the path",
       false,
       [](const std::string& d) {
         fs::create_directory(d + "/sub");
         return d + "/sub";
       },
       false,
       {"sub"}},
  };
  for (const Saver& saver : Savers()) {
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(saver.name) + ": " + c.name);
      const std::string dir = PathOf(std::string(saver.name) + std::to_string(n++));
      fs::create_directory(dir);
      chmod(dir.c_str(), 0755);
      const std::string path = c.prepare(dir);
      const std::string old = fs::is_regular_file(path) ? ReadText(path) : "";
      const std::string expected = c.saved ? "" : saver.cannotCreate(path);
      const int code =
          InChild(c.unprivileged, [&] { return SaveError(saver, path) == expected ? 0 : 1; });
      if (code == 99) GTEST_SKIP() << "cannot switch to user nobody";
      EXPECT_EQ(code, 0) << "wanted \"" << expected << "\"";
      if (!fs::is_directory(path)) {
        EXPECT_EQ(ReadText(path), c.saved ? saver.saved : old);
      }
      chmod(dir.c_str(), 0755);
      EXPECT_EQ(Entries(dir), c.entries);
    }
  }
}

TEST_F(FileSaveTest, LinksAreKept) {
  for (const Saver& saver : Savers()) {
    SCOPED_TRACE(saver.name);
    const std::string file = PathOf("file"), second = PathOf("second"), link = PathOf("link");
    WriteText(file, kOldText);
    ASSERT_EQ(::link(file.c_str(), second.c_str()), 0);
    const ino_t inode = Inode(file);
    saver.save(file);  // in place: both names see the new content
    EXPECT_EQ(Inode(file), inode);
    EXPECT_EQ(ReadText(second), saver.saved);

    fs::remove(second);
    WriteText(file, kOldText);
    ASSERT_EQ(symlink("file", link.c_str()), 0);
    saver.save(link);  // the link stays and names the new file
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadText(file), saver.saved);
    EXPECT_EQ(Entries(dir_.string()), (std::vector<std::string>{"file", "link"}));

    fs::remove(file);  // a dangling link: its target is created
    saver.save(link);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadText(file), saver.saved);
    fs::remove(file);
    fs::remove(link);
  }
}

// Links into another folder, and a chain of them: the new file goes into
// the folder of the file the links lead to, and every link stays.
TEST_F(FileSaveTest, LinksIntoOtherFoldersAreFollowedByTheKernel) {
  for (const Saver& saver : Savers()) {
    for (bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(saver.name) + (dangling ? " dangling" : ""));
      const TTempDir temp("talven_links");
      const std::string a = temp.PathOf("a"), b = temp.PathOf("b");
      fs::create_directory(a);
      fs::create_directory(b);
      if (!dangling) WriteText(b + "/file", kOldText);
      ASSERT_EQ(symlink("../b/file", (a + "/first").c_str()), 0);
      ASSERT_EQ(symlink("first", (a + "/link").c_str()), 0);
      saver.save(a + "/link");
      EXPECT_EQ(ReadText(b + "/file"), saver.saved);
      EXPECT_EQ(temp.Names(a), (std::vector<std::string>{"first", "link"}));
      EXPECT_EQ(temp.Names(b), std::vector<std::string>{"file"});
      EXPECT_TRUE(fs::is_symlink(a + "/link") && fs::is_symlink(a + "/first"));
    }
  }
}

// In a world-writable sticky folder the kernel refuses to follow another
// user's link (fs.protected_symlinks); a save through it must be refused the
// same way and leave the link's target alone.
TEST_F(FileSaveTest, TheKernelsLinkProtectionApplies) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  std::ifstream setting("/proc/sys/fs/protected_symlinks");
  int protectedSymlinks = 0;
  if (!(setting >> protectedSymlinks) || protectedSymlinks != 1)
    GTEST_SKIP() << "fs.protected_symlinks is not 1 on this machine";
  const std::string shared = PathOf("shared"), target = PathOf("target");
  fs::create_directory(shared);
  chmod(shared.c_str(), 01777);
  for (const Saver& saver : Savers()) {
    for (bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(saver.name) + (dangling ? " dangling" : ""));
      if (!dangling) WriteText(target, kOldText);
      const std::string link = shared + "/link";
      ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
      ASSERT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);
      EXPECT_EQ(SaveError(saver, link), saver.cannotCreate(link));
      if (dangling) {
        EXPECT_FALSE(fs::exists(target));
      } else {
        EXPECT_EQ(ReadText(target), kOldText);
      }
      fs::remove(link);
      fs::remove(target);
    }
  }
}

TEST_F(FileSaveTest, OwnerAndGroupAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
  for (const Saver& saver : Savers()) {
    SCOPED_TRACE(saver.name);
    const std::string file = PathOf("file");
    WriteText(file, kOldText);
    ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
    saver.save(file);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(ReadText(file), saver.saved);
  }
}

// A full disk, played by a file size limit below the new content's size.
// Replaced safely, the old file stays whole; written in place (it has a
// second name), the failure is still reported.
TEST_F(FileSaveTest, AFailedWriteIsReportedAndASafeReplaceKeepsTheOldFile) {
  for (const Saver& saver : Savers()) {
    for (bool inPlace : {false, true}) {
      SCOPED_TRACE(std::string(saver.name) + (inPlace ? " in place" : " replaced"));
      const std::string file = PathOf("file");
      WriteText(file, kOldText);
      if (inPlace) {
        ASSERT_EQ(::link(file.c_str(), PathOf("second").c_str()), 0);
      }
      const int code = InChild(false, [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        return SaveError(saver, file) == saver.writeFailed(file) ? 0 : 1;
      });
      EXPECT_EQ(code, 0);
      if (!inPlace) {
        EXPECT_EQ(ReadText(file), kOldText);
      }
      EXPECT_EQ(Entries(dir_.string()).size(), inPlace ? 2u : 1u) << "temporary file left";
      fs::remove(PathOf("second"));
    }
  }
}

// Killed at each step of a save of a large picture, with unnamed temporary
// files and without them: the target is always a whole file, an unnamed file
// leaves nothing, and whatever a kill leaves is gone after the next save.
fileio::SaveStep killAt;
void KillAtStep(fileio::SaveStep step) {
  if (step == killAt) raise(SIGKILL);
}
void KillOnAlarm(int) {
  raise(SIGKILL);
}
void KillSoonAfterOpening(fileio::SaveStep step) {
  if (step != fileio::SaveStep::kTemporaryOpened) return;
  std::signal(SIGALRM, KillOnAlarm);
  const itimerval soon{{0, 0}, {0, 2000}};  // within the writing of the rows
  setitimer(ITIMER_REAL, &soon, nullptr);
}

TEST_F(FileSaveTest, AKilledSaveLeavesAWholeFileAndNoLitter) {
  using fileio::SaveStep;
  const TBitmap oldPicture = Picture(64, 48), newPicture = Picture(1920, 1080);
  const std::string path = PathOf("a.bmp");
  const auto oldBytes = EncodeBmp(oldPicture, 24), newBytes = EncodeBmp(newPicture, 24);
  const std::string oldFile(oldBytes.begin(), oldBytes.end());
  const std::string newFile(newBytes.begin(), newBytes.end());
  struct Point {
    const char* name;
    void (*hook)(SaveStep);
    SaveStep step;
    bool named;  // a named temporary file may be left until the next save
  };
  const Point points[] = {
      {"opened", KillAtStep, SaveStep::kTemporaryOpened, false},
      {"writing", KillSoonAfterOpening, SaveStep::kTemporaryOpened, false},
      {"flushed", KillAtStep, SaveStep::kContentFlushed, false},
      {"linked", KillAtStep, SaveStep::kTemporaryLinked, true},
      {"replaced", KillAtStep, SaveStep::kReplaced, false},
  };
  for (bool unnamed : {true, false}) {
    for (const Point& point : points) {
      SCOPED_TRACE(std::string(point.name) + (unnamed ? " unnamed" : " named"));
      SaveBmpFile(path, oldPicture, 24);
      const int code = InChild(false, [&] {
        killAt = point.step;
        fileio::saveTestHooks = {point.hook, !unnamed};
        SaveBmpFile(path, newPicture, 24);
        while (point.hook == KillSoonAfterOpening) pause();  // the save beat the alarm
        return 0;
      });
      EXPECT_EQ(code, 100 + SIGKILL);
      const std::string now = ReadText(path);
      EXPECT_TRUE(now == oldFile || now == newFile) << "a torn file of " << now.size() << " bytes";
      if (unnamed && !point.named) {
        EXPECT_EQ(Entries(dir_.string()), std::vector<std::string>{"a.bmp"});
      }
      SaveBmpFile(path, oldPicture, 24);
      EXPECT_EQ(Entries(dir_.string()), std::vector<std::string>{"a.bmp"});
    }
  }
}

// The settings file too: killed with its temporary file linked, the next
// save (of either kind) clears it.
TEST_F(FileSaveTest, AKilledSettingsSaveIsClearedByTheNextSave) {
  const std::string path = PathOf("TALVEN.ini");
  WriteText(path, kOldText);
  const int code = InChild(false, [&] {
    killAt = fileio::SaveStep::kTemporaryLinked;
    fileio::saveTestHooks = {KillAtStep, false};
    TIniFile(path).WriteInteger("WINDOW", "TOP", 77);
    return 0;
  });
  EXPECT_EQ(code, 100 + SIGKILL);
  EXPECT_EQ(ReadText(path), kOldText);
  EXPECT_EQ(Entries(dir_.string()).size(), 2u);
  SaveBmpFile(PathOf("a.bmp"), Picture(2, 2));
  EXPECT_EQ(Entries(dir_.string()), (std::vector<std::string>{"TALVEN.ini", "a.bmp"}));
}

}  // namespace
