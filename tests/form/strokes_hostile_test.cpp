// ファイル > 筆順を開く refuses a file it cannot run as a sheet: a message
// naming the line, and the sheet, its strokes, the window and every file
// stay as they were.
#include <vector>

#include "strokes_fixture.h"

namespace {

// The cases share one sheet that is drawn once and never reset between them, so a file that did
// change something would also fail the cases after it.
TEST_F(StrokesTest, FilesItCannotRunChangeNothing) {
  struct Case {
    const char* what;
    QByteArray text;
    const char* message;  // part of the message
  };
  const QByteArray head = "# TALVEN strokes\nsize 400 300\ndown 10 10 @5\nmove 50 50 @13\n";
  // The first two texts lack the heading and get a message without a line number. The full-path
  // cases name p.bmp, which exists, so they can't be refused merely for a missing file. The
  // overlong line is a comment of 2 MB: only its length can be at fault.
  const std::vector<Case> cases = {
      {"no strokes file", "size 400 300\n", "は筆順ﾌｧｲﾙではありません"},
      {"an empty file", "", "は筆順ﾌｧｲﾙではありません"},
      {"an unknown command", head + "frobnicate 1\n", "の 5 行目は実行できません (frobnicate 1)"},
      {"a save", head + "save /tmp/x.bmp\n", "の 5 行目"},
      {"Save", head + "FileSave\n", "の 5 行目"},
      {"Save As", head + "FileSaveAs " + QFile::encodeName(Path("x.bmp")) + "\n", "の 5 行目"},
      {"a print", head + "FilePrint\n", "の 5 行目"},
      {"the printer set-up", head + "FilePrintSetup\n", "の 5 行目"},
      {"an exit", head + "FileExit\n", "の 5 行目"},
      {"Open of a file", head + "FileOpen " + QFile::encodeName(Path("p.bmp")) + "\n", "の 5 行目"},
      {"the clipboard's paste", head + "EditPaste\n", "の 5 行目"},
      {"the about box", head + "About1Click\n", "の 5 行目"},
      {"another strokes file", head + "strokes open other.txt\n", "の 5 行目"},
      {"a playback", head + "play\n", "の 5 行目"},
      {"a huge paper", head + "size 32767 32767\n", "の 5 行目"},
      {"a paper beyond 8K", head + "size 7681 100\n", "の 5 行目"},
      {"a coordinate beyond the range", head + "move 2147483647 0\n", "の 5 行目"},
      {"a time beyond 15 digits", head + "move 1 1 @9999999999999999\n", "の 5 行目"},
      {"a time going back", head + "move 1 1 @12\n", "の 5 行目"},
      {"a missing picture", head + "paste gone.bmp\n", "の 5 行目: ﾌｧｲﾙ"},
      {"a picture elsewhere", head + "paste ../p.bmp\n", "の 5 行目"},
      {"a picture by full path", head + "open " + QFile::encodeName(Path("p.bmp")) + "\n",
       "の 5 行目"},
      {"a picture that is no picture", head + "paste notes.bmp\n", "の 5 行目: "},
      {"a picture promising 2^28 pixels", head + "paste huge.bmp\n", "ﾒﾓﾘが不足しています"},
      {"a line past 1 MB", head + "# " + QByteArray(1 << 21, 'x') + "\n",
       "の 5 行目は実行できません (longer than 1 MB)"},
  };
  SaveBmpFile(Name("p.bmp"), Pattern(20, 20));
  WriteText("notes.bmp", "not a picture");
  // 16384 x 16384 is 2^28 pixels, promised by a file of 60 bytes.
  WriteText("huge.bmp", RlePicture(16384, 16384));

  Stroke(20, 20, 200, 100);
  const TBitmap sheet = Paper();
  const std::size_t steps = form_->Strokes.StepCount();
  const QSize window = form_->size();
  // Listed after the pictures are written and before any case runs, so a file such as x.bmp left
  // by a save would stand out.
  const QStringList files = QDir(dir_.path()).entryList(QDir::Files);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors_.clear();
    WriteText("hostile.txt", c.text);
    OpenStrokes(Path("hostile.txt"));
    // Exactly one message per file; value(0) below gives an empty string rather than failing when
    // there was none.
    EXPECT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_.value(0).contains(QString::fromUtf8(c.message)))
        << errors_.value(0).toStdString();
    // The stroke in the heading lines must not show either, though those lines are valid and come
    // before the refused one.
    EXPECT_TRUE(SamePixels(Paper(), sheet));
    EXPECT_EQ(form_->Strokes.StepCount(), steps);
    EXPECT_EQ(form_->size(), window);
    QStringList expected = files + QStringList{"hostile.txt"};
    // entryList returns sorted names, so the appended one has to move into its place.
    expected.sort();
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), expected) << "no file written";
    QFile::remove(Path("hostile.txt"));
  }
}

// A strokes file that runs, at the ends of what it may hold.
TEST_F(StrokesTest, FilesAtTheEndsOfTheRangesRun) {
  // Counterparts of refused values: 7680 wide passes where 7681 does not, and a time of 15 digits
  // where 16 are too many. The lines after the clock carry no time, so none goes back.
  WriteText("edge.txt",
            "# TALVEN strokes\n"
            "size 7680 4320\n"
            "size 300 200\n"
            "clock @999999999999999 still 1000 0\n"
            "down -1073741823 1073741823\n"
            "move 1073741823 -1073741823 p=0\n"
            "up 5 5 p=1\n"
            "ComboBox1Change -2147483648\n"
            "SpeedButton9Click not-a-colour\n"
            "FileOpen cancel\n"
            "EditUndo\n");
  OpenStrokes(Path("edge.txt"));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  // 300 comes from the second size line; the fixture's window was 400 wide.
  EXPECT_EQ(form_->ClientWidth(), 300);
}

}  // namespace
