// TALVEN_RECORD holds what the sheet was made of: pictures opened and pasted
// as BMP files beside it, written at the time, saves as comments; and it
// never makes the window wait, also when it names a named pipe.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "app/event_record.h"
#include "app/record_file.h"
#include "app/script_runner.h"
#include "strokes_fixture.h"

namespace {

class RecordTest : public StrokesTest {
 protected:
  void StartRecord(const QString& path) {
    qputenv("TALVEN_RECORD", QFile::encodeName(path));
    StartEventRecord(form_);
    qunsetenv("TALVEN_RECORD");
  }
  void TearDown() override {
    StopEventRecord();
    alarm(0);
    StrokesTest::TearDown();
  }
};

// A session of Open, a stroke, Save, Undo and a paste. The record
// replays to the sheet on the screen, and the replay writes no user file.
TEST_F(RecordTest, TheSessionReplaysToTheSheetAndTouchesNoUserFile) {
  StartRecord(Path("rec.txt"));
  SaveBmpFile(Name("user.bmp"), Pattern(200, 150));
  Trigger(form_->FileOpenItem, Path("user.bmp"));
  Stroke(20, 20, 180, 120);
  Trigger(form_->FileSaveItem);  // the user's file now holds the stroke
  Trigger(form_->EditUndoItem);
  const TBitmap red(50, 40, RGB(255, 0, 0));
  PutClipboardImage(red);
  Trigger(form_->EditPasteItem);
  StopEventRecord();
  const TBitmap screen = Paper();
  const TBitmap saved = LoadBmpFile(Name("user.bmp"));

  const QByteArray text = ReadText("rec.txt");
  const QString opened = PictureLine(text, "open", "rec.txt", 1);
  const QString pasted = PictureLine(text, "paste", "rec.txt", 2);
  EXPECT_FALSE(opened.isEmpty()) << text.toStdString();
  EXPECT_TRUE(text.contains("\n# FileSave: not run again on replay\n"));
  EXPECT_FALSE(pasted.isEmpty());
  EXPECT_FALSE(text.contains("user.bmp"));
  EXPECT_TRUE(SamePixels(LoadBmpFile(Name(opened)), Pattern(200, 150)))
      << "the picture as it was opened, not as saved later";
  EXPECT_TRUE(SamePixels(LoadBmpFile(Name(pasted)), red));

  // The record run line by line on a fresh window, as talven-replay runs it.
  DestroyProgramWindows();
  form_ = CreateProgramWindows();
  TScriptParser parser;
  const QDir folder(dir_.path());
  for (const QByteArray& line : text.split('\n')) {
    const auto parsed = parser.Parse(line.toStdString());
    if (!parsed) continue;
    ASSERT_TRUE(IsSheetLine(*parsed)) << line.toStdString();
    RunSheetLine(*form_, *parsed, [&](const TScriptLine& l) {
      return LoadBmpFile(
          QFile::encodeName(folder.filePath(QString::fromStdString(l.Rest))).toStdString());
    });
  }
  EXPECT_TRUE(SamePixels(Paper(), screen));
  EXPECT_TRUE(SamePixels(LoadBmpFile(Name("user.bmp")), saved)) << "no user file changed";
}

// A record named with a "#": its picture lines read back, and a new record
// of that name takes the old one's pictures away, never the user's files.
TEST_F(RecordTest, AnyNameReplaysAndANewRecordTakesOnlyTheOldPictures) {
  SaveBmpFile(Name("take#1-1.bmp"), Pattern(10, 10));  // as pictures were once named
  StartRecord(Path("take#1.txt"));
  PutClipboardImage(Pattern(40, 30, 5));
  Trigger(form_->EditPasteItem);
  StopEventRecord();
  const QByteArray text = ReadText("take#1.txt");
  TScriptParser parser;
  int pictures = 0;
  for (const QByteArray& line : text.split('\n')) {
    const auto parsed = parser.Parse(line.toStdString());
    if (!parsed || !IsPictureCommand(parsed->Command)) continue;
    ++pictures;
    EXPECT_TRUE(
        SamePixels(LoadBmpFile(Name(QString::fromStdString(parsed->Rest))), Pattern(40, 30, 5)))
        << line.toStdString();
  }
  EXPECT_EQ(pictures, 1) << text.toStdString();

  StartRecord(Path("take#1.txt"));
  StopEventRecord();
  EXPECT_TRUE(QDir(dir_.path()).entryList({"*.pictures-*"}, QDir::Dirs).isEmpty());
  EXPECT_TRUE(SamePixels(LoadBmpFile(Name("take#1-1.bmp")), Pattern(10, 10)));
}

// A disk that fills while the record is written (a small tmpfs; mounting
// needs root, elsewhere the test skips): the record stops, said once, and
// ends on a whole line.
TEST_F(RecordTest, AFullDiskEndsTheRecordOnAWholeLine) {
  QDir(dir_.path()).mkdir("small");
  if (mount("tmpfs", Name("small").c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
  StartRecord(Path("small/rec.txt"));
  testing::internal::CaptureStderr();
  for (int i = 0; i < 20000; ++i)
    RecordLine(QStringLiteral("leave  # %1 %2").arg(i).arg(QString(i % 97, 'x')));
  const std::string said = testing::internal::GetCapturedStderr();
  const QByteArray text = ReadText("small/rec.txt");
  umount2(Name("small").c_str(), MNT_DETACH);
  EXPECT_EQ(said, "TALVEN: the event record stopped: No space left on device\n");
  EXPECT_GT(text.size(), 30000);
  EXPECT_TRUE(text.endsWith('\n')) << text.right(40).toStdString();
  // The last line as it was written: its number and its run of x's agree.
  const QList<QByteArray> words = text.chopped(1).split('\n').last().split(' ');
  ASSERT_EQ(words.size(), 5) << text.right(200).toStdString();
  EXPECT_EQ(words[4].size(), words[3].toInt() % 97) << text.right(200).toStdString();
}

// A named pipe with no reader: the record is refused at once.
TEST_F(RecordTest, APipeWithoutReaderIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(Name("pipe").c_str(), 0600), 0);
  alarm(20);  // a start that waits for a reader ends the test here
  testing::internal::CaptureStderr();
  StartRecord(Path("pipe"));
  const std::string said = testing::internal::GetCapturedStderr();
  alarm(0);
  EXPECT_NE(said.find("cannot write the event record"), std::string::npos) << said;
  Stroke(20, 20, 200, 100);
  EXPECT_NE(Paper().ColorAt(110, 60), clWhite);
}

// A reader that stops reading: the lines wait in memory up to the bound,
// then the record stops, said once; the window never waits.
TEST_F(RecordTest, AReaderThatStopsReadingNeverStallsTheWindow) {
  ASSERT_EQ(mkfifo(Name("pipe").c_str(), 0600), 0);
  const int reader = ::open(Name("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  alarm(60);  // a write that waits for the reader ends the test here
  StartRecord(Path("pipe"));
  testing::internal::CaptureStderr();
  const QString line = QStringLiteral("leave  # ") + QString(100, 'x');
  const int lines = int(TRecordFile::kMaxPending / line.size()) + 1000;
  for (int i = 0; i < lines; ++i) RecordLine(line);
  Stroke(20, 20, 200, 100);
  const std::string said = testing::internal::GetCapturedStderr();
  alarm(0);
  EXPECT_EQ(said, "TALVEN: the event record stopped: its reader does not keep up\n");
  EXPECT_NE(Paper().ColorAt(110, 60), clWhite);
  ::close(reader);
}

// A reader that is slow but reads on gets every line, in order.
TEST_F(RecordTest, ASlowReaderGetsEveryLine) {
  ASSERT_EQ(mkfifo(Name("pipe").c_str(), 0600), 0);
  const int reader = ::open(Name("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  alarm(60);
  StartRecord(Path("pipe"));
  for (int i = 0; i < 20000; ++i) RecordLine(QStringLiteral("leave  # %1").arg(i));
  std::string got;
  char buffer[65536];
  for (int idle = 0; idle < 200;) {
    QApplication::processEvents();
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, std::size_t(n));
      idle = 0;
    } else {
      ++idle;
      usleep(1000);
    }
  }
  alarm(0);
  ::close(reader);
  EXPECT_NE(got.find("leave  # 0\n"), std::string::npos);
  EXPECT_TRUE(got.ends_with("leave  # 19999\n")) << got.substr(got.size() - 40);
}

}  // namespace
