// Saving a strokes file with its pictures: the save touches no file it did
// not write, and the file is always a whole set - the old script with its
// old pictures or the new one with its new ones - after a kill at any
// moment, on a full disk, and while other processes save the same name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/bmp_format.h"
#include "core/picture_folder.h"
#include "core/replay_script.h"
#include "core/strokes_file.h"
#include "tests/support/temp_dir.h"

namespace {

TColor ColourOf(int generation, std::size_t picture) {
  return TColor((generation * 40503u + picture * 977u) & 0xFFFFFF);
}

// A sheet of generation `generation`: a comment naming it, strokes, and
// `pictures` pictures of its own colours.
TStrokeRecord Sheet(int generation, std::size_t pictures, int side = 64) {
  TStrokeRecord record;
  record.AddLine("size 300 200");
  record.AddLine("# generation " + std::to_string(generation));
  for (std::size_t i = 1; i <= pictures; ++i) {
    record.AddPicture(i == 1 ? "open" : "paste", TBitmap(side, side, ColourOf(generation, i)));
    TPointerInfo at;
    at.TimeMs = std::int64_t(i) * 100;
    record.AddPointer("down", 10, int(i), at);
    at.TimeMs = *at.TimeMs + 8;
    record.AddPointer("up", 90, int(i), at);
  }
  return record;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Opens the strokes file as the program does (the folder locked shared
// while the script and its pictures are read) and says which generation it
// holds, or why it is no whole set.
struct TOpened {
  int Generation = -1;
  std::size_t Pictures = 0;
  std::string Fault;
};

TOpened Open(const std::string& dir, const std::string& name) {
  TOpened opened;
  const TDirectoryLock lock(dir, true);
  struct stat info;
  fileio::OpenStatus status;
  const fileio::UniqueFd fd = fileio::OpenRegularForReading(dir + "/" + name, info, status);
  if (status != fileio::OpenStatus::kOpened) {
    opened.Fault = "no script";
    return opened;
  }
  TScriptLines lines(fd.Get());
  TScriptParser parser;
  std::string text;
  bool first = true;
  while (lines.Next(text)) {
    if (first && text != kStrokesHeading) opened.Fault = "no heading: " + text;
    first = false;
    if (text.starts_with("# generation ")) opened.Generation = std::stoi(text.substr(13));
    const auto line = parser.Parse(text);
    if (!line || !IsPictureCommand(line->Command)) continue;
    ++opened.Pictures;
    try {
      const TBitmap picture = LoadBmpFile(dir + "/" + line->Rest);
      if (picture.Empty() || picture.ColorAt(0, 0) != ColourOf(opened.Generation, opened.Pictures))
        opened.Fault = "picture " + line->Rest + " of another sheet";
    } catch (const std::runtime_error& e) {
      opened.Fault = e.what();
    }
  }
  if (first) opened.Fault = "empty script";
  return opened;
}

// The picture folders in `dir`.
std::vector<std::string> Folders(const TTempDir& temp) {
  std::vector<std::string> folders;
  for (const std::string& name : temp.Names())
    if (name.find(".pictures-") != std::string::npos) folders.push_back(name);
  return folders;
}

TEST(StrokesSave, TouchesNoFileItDidNotWriteAndLeavesOnlyItsOwnPictures) {
  const TTempDir temp("talven_strokes");
  // The user's own files, named as pictures beside a script once were.
  std::ofstream(temp.PathOf("lesson-1.bmp")) << "the user's own";
  std::ofstream(temp.PathOf("lesson.txt.pictures-0000000a")) << "a file, not a folder";
  SaveStrokesFile(temp.PathOf("lesson.txt"), Sheet(1, 3));
  SaveStrokesFile(temp.PathOf("lesson.strokes"), Sheet(2, 2));
  EXPECT_EQ(Open(temp.Path(), "lesson.txt").Generation, 1) << Open(temp.Path(), "lesson.txt").Fault;
  EXPECT_EQ(Open(temp.Path(), "lesson.txt").Fault, "");
  EXPECT_EQ(Open(temp.Path(), "lesson.strokes").Generation, 2);
  EXPECT_EQ(Open(temp.Path(), "lesson.strokes").Fault, "");
  EXPECT_EQ(ReadText(temp.PathOf("lesson-1.bmp")), "the user's own");
  EXPECT_EQ(Folders(temp).size(), 3u) << "one folder each, and the user's file";

  // Saved again with fewer pictures, then with none: the old folder goes,
  // the other script's stays, and so does what the user put in a folder.
  SaveStrokesFile(temp.PathOf("lesson.txt"), Sheet(3, 1));
  EXPECT_EQ(Open(temp.Path(), "lesson.txt").Fault, "");
  std::string kept;
  for (const std::string& folder : Folders(temp))
    if (folder.starts_with("lesson.txt.") && std::filesystem::is_directory(temp.PathOf(folder)))
      kept = temp.PathOf(folder);
  ASSERT_NE(kept, "");
  std::ofstream(kept + "/notes.txt") << "the user's";
  SaveStrokesFile(temp.PathOf("lesson.txt"), Sheet(4, 0));
  EXPECT_EQ(Open(temp.Path(), "lesson.txt").Generation, 4);
  EXPECT_EQ(Open(temp.Path(), "lesson.strokes").Fault, "");
  EXPECT_EQ(ReadText(kept + "/notes.txt"), "the user's");
  EXPECT_EQ(temp.Names(kept), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(ReadText(temp.PathOf("lesson-1.bmp")), "the user's own");
}

// Names that need quoting on a script line name their pictures all the same.
TEST(StrokesSave, AnyNameItSavesUnderOpensAgain) {
  const std::vector<std::string> names = {" lead.txt",          "take#1.txt",      "\"quoted\".txt",
                                          "back\\slash.txt",    "line\nbreak.txt", "trail.txt ",
                                          std::string(250, 'n')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const TTempDir temp("talven_strokes");
    SaveStrokesFile(temp.PathOf(name), Sheet(5, 2));
    const TOpened opened = Open(temp.Path(), name);
    EXPECT_EQ(opened.Fault, "");
    EXPECT_EQ(opened.Generation, 5);
    EXPECT_EQ(opened.Pictures, 2u);
  }
}

// A kill at a random moment of a save, again and again: the file is the
// old set or the new one, and the next save clears what a killed one left.
TEST(StrokesSave, AKilledSaveLeavesTheOldSetOrTheNewOne) {
  const TTempDir temp("talven_strokes");
  SaveStrokesFile(temp.PathOf("s.txt"), Sheet(0, 2));
  // The kills fall within the time a save takes here, and the fork's.
  const TTempDir probe("talven_strokes");
  const auto started = std::chrono::steady_clock::now();
  SaveStrokesFile(probe.PathOf("s.txt"), Sheet(0, 4, 200));
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count() +
                    1000;
  std::mt19937 random(34);
  int landedInside = 0;
  for (int round = 1; round <= 60; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The commit's steps tell the parent how far the save came.
      static int signalled = 0;
      strokesSaveTestStep = [](int step) { signalled = step + 1; };
      SaveStrokesFile(temp.PathOf("s.txt"), Sheet(round, 1 + round % 4, 200));
      _exit(signalled == 2 ? 0 : 1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % span));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) ++landedInside;
    const TOpened opened = Open(temp.Path(), "s.txt");
    EXPECT_EQ(opened.Fault, "") << "round " << round;
    EXPECT_LE(opened.Generation, round) << "round " << round;
  }
  EXPECT_GT(landedInside, 10) << "the kills did not land inside the saves";
  SaveStrokesFile(temp.PathOf("s.txt"), Sheet(99, 1));
  EXPECT_EQ(Folders(temp).size(), 1u) << "a killed save's folder was left behind";
  for (const std::string& name : temp.Names())
    EXPECT_FALSE(name.starts_with(fileio::kTemporaryPrefix)) << name;
}

// Two processes saving the same name over and over while a third opens
// it: every open finds a whole set.
TEST(StrokesSave, SavesOfTheSameNameAtOnceLeaveAWholeSet) {
  const TTempDir temp("talven_strokes");
  SaveStrokesFile(temp.PathOf("s.txt"), Sheet(0, 2));
  std::vector<pid_t> savers;
  for (int who = 1; who <= 2; ++who) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0; i < 40; ++i)
        SaveStrokesFile(temp.PathOf("s.txt"), Sheet(who * 1000 + i, 1 + i % 3));
      _exit(0);
    }
    savers.push_back(child);
  }
  int opens = 0;
  for (bool running = true; running; ++opens) {
    const TOpened opened = Open(temp.Path(), "s.txt");
    EXPECT_EQ(opened.Fault, "") << "open " << opens;
    running = false;
    for (pid_t saver : savers) running = running || waitpid(saver, nullptr, WNOHANG) == 0;
  }
  for (pid_t saver : savers) waitpid(saver, nullptr, 0);
  EXPECT_EQ(Open(temp.Path(), "s.txt").Fault, "");
  EXPECT_EQ(Folders(temp).size(), 1u);
}

// A full file system (a small tmpfs; mounting needs root, elsewhere the
// test skips): the save fails with its message, the old set stays whole and
// the new pictures are gone.
TEST(StrokesSave, AFullDiskLeavesTheOldSet) {
  struct Case {
    const char* what;
    const char* options;
    bool inodes;  // take every inode, else every block
  };
  for (const Case& c : {Case{"no block left", "size=2m", false},
                        Case{"no inode left", "size=8m,nr_inodes=64", true}}) {
    SCOPED_TRACE(c.what);
    const TTempDir temp("talven_strokes");
    if (mount("tmpfs", temp.Path().c_str(), "tmpfs", 0, c.options) != 0)
      GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    SaveStrokesFile(temp.PathOf("s.txt"), Sheet(1, 2));
    for (int i = 0;; ++i) {
      const int fd =
          open(temp.PathOf("fill" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd < 0) break;
      if (!c.inodes) {
        const std::vector<char> chunk(1 << 16, 'f');
        while (write(fd, chunk.data(), chunk.size()) > 0) {
        }
      }
      close(fd);
      if (!c.inodes) break;
    }
    const std::vector<std::string> before = temp.Names();
    std::string error;
    try {
      SaveStrokesFile(temp.PathOf("s.txt"), Sheet(2, 3, 300));
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    EXPECT_NE(error, "");
    EXPECT_EQ(Open(temp.Path(), "s.txt").Generation, 1);
    EXPECT_EQ(Open(temp.Path(), "s.txt").Fault, "");
    EXPECT_EQ(temp.Names(), before);
    umount2(temp.Path().c_str(), MNT_DETACH);
  }
}

}  // namespace
