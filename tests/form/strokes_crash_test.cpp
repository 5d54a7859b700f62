// 筆順を保存 interrupted: a process killed at a random moment of the save,
// and two processes saving the same name at once. Opened afterwards, the
// strokes file draws exactly one of the sheets that were saved, never the
// script of one with the pictures of another.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "strokes_fixture.h"

namespace {

class StrokesCrashTest : public StrokesTest {
 protected:
  // A sheet of pictures only the round `round` has: an opened picture, two
  // larger pasted ones over part of it and a stroke.
  TBitmap MakeSheet(int round) {
    SaveBmpFile(Name("opened.bmp"), Pattern(400, 60, round * 3 + 1));
    Trigger(form_->FileOpenItem, Path("opened.bmp"));
    for (int i = 1; i <= 2; ++i) {
      PutClipboardImage(Pattern(400 - 100 * i, 300 - 50 * i, round * 3 + 1 + i));
      Trigger(form_->EditPasteItem);
      form_->SpeedButton8->click();  // the selection mode ends
      form_->SpeedButton8->click();
    }
    Stroke(20, 20 + round % 200, 380, 280 - round % 200);
    return Paper();
  }
  // The sheet the strokes file draws now.
  TBitmap Opened(const QString& name = "s.txt") {
    errors_.clear();
    OpenStrokes(Path(name));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    return Paper();
  }
  // Saves the sheet in a child process, which is killed after `wait`
  // unless it is done by then; true when the save was killed.
  bool SaveInChild(std::chrono::microseconds wait) {
    const pid_t child = fork();
    if (child == 0) {
      SaveStrokes(Path("s.txt"));
      _exit(errors_.isEmpty() ? 0 : 1);
    }
    std::this_thread::sleep_for(wait);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status);
  }
};

TEST_F(StrokesCrashTest, AKilledSaveLeavesTheOldSheetOrTheNewOne) {
  TBitmap saved = MakeSheet(0);
  SaveStrokes(Path("s.txt"));
  // The kills fall within the time a save takes here, and the fork's.
  const auto started = std::chrono::steady_clock::now();
  SaveStrokes(Path("probe.txt"));
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count() +
                    1000;
  std::mt19937 random(34);
  int killed = 0;
  for (int round = 1; round <= 40; ++round) {
    SCOPED_TRACE(round);
    const TBitmap sheet = MakeSheet(round);
    killed += SaveInChild(std::chrono::microseconds(random() % span));
    const TBitmap opened = Opened();
    const bool old = SamePixels(opened, saved), now = SamePixels(opened, sheet);
    EXPECT_TRUE(old || now) << "the file draws neither sheet";
    if (now) saved = sheet;
  }
  EXPECT_GT(killed, 5) << "the kills did not land inside the saves";
}

TEST_F(StrokesCrashTest, TwoSavesOfTheSameNameAtOnceLeaveOneOfTheSheets) {
  for (int round = 1; round <= 12; ++round) {
    SCOPED_TRACE(round);
    std::vector<TBitmap> sheets;
    std::vector<pid_t> savers;
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    for (int who = 0; who < 2; ++who) {
      sheets.push_back(MakeSheet(round * 2 + who));
      const pid_t child = fork();
      if (child == 0) {
        // Both start when the parent closes the pipe.
        close(start[1]);
        char byte;
        while (read(start[0], &byte, 1) > 0) {
        }
        SaveStrokes(Path("s.txt"));
        _exit(errors_.isEmpty() ? 0 : 1);
      }
      savers.push_back(child);
    }
    close(start[0]);
    close(start[1]);
    for (pid_t saver : savers) {
      int status = 0;
      waitpid(saver, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const TBitmap opened = Opened();
    EXPECT_TRUE(SamePixels(opened, sheets[0]) || SamePixels(opened, sheets[1]))
        << "the file draws neither sheet";
  }
}

// A disk that fills part-way through the save (a small tmpfs, filled to
// leave less and less room; mounting needs root, elsewhere the test skips):
// the save fails or completes, and the file draws the old sheet or the new.
TEST_F(StrokesCrashTest, AFullDiskLeavesTheOldSheetOrTheNewOne) {
  QDir(dir_.path()).mkdir("small");
  if (mount("tmpfs", Name("small").c_str(), "tmpfs", 0, "size=4m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
  int failed = 0;
  for (int room = 0; room <= 1000; room += 40) {
    SCOPED_TRACE(std::to_string(room) + " KB free");
    QFile::remove(Path("small/filler"));
    const TBitmap old = MakeSheet(room);
    errors_.clear();
    SaveStrokes(Path("small/s.txt"));
    ASSERT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    const TBitmap sheet = MakeSheet(room + 1);
    struct statvfs fs;
    ASSERT_EQ(statvfs(Name("small").c_str(), &fs), 0);
    const std::int64_t take = std::int64_t(fs.f_bavail) * fs.f_frsize - room * 1024;
    const int filler = open(Name("small/filler").c_str(), O_CREAT | O_WRONLY, 0644);
    const std::vector<char> bytes(std::size_t(std::max<std::int64_t>(take, 0)), 'f');
    EXPECT_EQ(write(filler, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(filler);
    errors_.clear();
    SaveStrokes(Path("small/s.txt"));
    failed += !errors_.isEmpty();
    const TBitmap opened = Opened("small/s.txt");
    EXPECT_TRUE(SamePixels(opened, old) || SamePixels(opened, sheet))
        << "the file draws neither sheet";
  }
  umount2(Name("small").c_str(), MNT_DETACH);
  EXPECT_GT(failed, 3) << "the disk never filled";
}

}  // namespace
