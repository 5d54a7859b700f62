// What 筆順を保存 writes, 筆順を開く opens: under any name, at any length,
// with a byte-order mark, without touching the user's files beside it; and
// the pictures it reads are what their headers say, inside the file's folder.
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "strokes_fixture.h"
#include "tests/support/peak_memory.h"

namespace {

// A 2 x 2 picture with the 12-byte OS/2 header: its sizes are 16-bit.
QByteArray Os2Picture() {
  QByteArray bmp(42, '\0');
  bmp[0] = 'B', bmp[1] = 'M', bmp[2] = 42, bmp[10] = 26;
  bmp[14] = 12, bmp[18] = 2, bmp[20] = 2, bmp[22] = 1, bmp[24] = 24;
  for (int i = 26; i < 42; ++i) bmp[i] = char(0x40);
  return bmp;
}

TEST_F(StrokesTest, AnyNameItSavesUnderOpensAgain) {
  SaveBmpFile(Name("picture.bmp"), Pattern(60, 40));
  Trigger(form_->FileOpenItem, Path("picture.bmp"));
  Stroke(20, 20, 200, 100);
  PutClipboardImage(Pattern(30, 20, 3));
  Trigger(form_->EditPasteItem);
  const TBitmap sheet = Paper();
  for (const char* name : {" lead.txt", "take#1.txt", "#", "\"quoted\".txt", "a\\b.txt",
                           "trail.txt ", "名前 #2.strokes"}) {
    SCOPED_TRACE(name);
    errors_.clear();
    SaveStrokes(Path(QString::fromUtf8(name)));
    Trigger(form_->FileNewItem);
    OpenStrokes(Path(QString::fromUtf8(name)));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    EXPECT_TRUE(SamePixels(Paper(), sheet));
  }
}

// The user's lesson-1.bmp beside lesson.txt, and lesson.strokes beside it:
// each save keeps to its own pictures.
TEST_F(StrokesTest, SavesLeaveTheUsersFilesAndEachOther) {
  const TBitmap users = Pattern(30, 30, 9);
  SaveBmpFile(Name("lesson-1.bmp"), users);
  SaveBmpFile(Name("a.bmp"), Pattern(50, 50, 1));
  SaveBmpFile(Name("b.bmp"), Pattern(70, 40, 2));
  Trigger(form_->FileOpenItem, Path("a.bmp"));
  const TBitmap first = Paper();
  SaveStrokes(Path("lesson.txt"));
  Trigger(form_->FileOpenItem, Path("b.bmp"));
  const TBitmap second = Paper();
  SaveStrokes(Path("lesson.strokes"));
  EXPECT_TRUE(SamePixels(LoadBmpFile(Name("lesson-1.bmp")), users));
  OpenStrokes(Path("lesson.txt"));
  EXPECT_TRUE(SamePixels(Paper(), first));
  OpenStrokes(Path("lesson.strokes"));
  EXPECT_TRUE(SamePixels(Paper(), second));
  // Saved again without pictures, lesson.txt leaves no picture of its own.
  Trigger(form_->FileNewItem);
  Stroke(20, 20, 200, 100);
  SaveStrokes(Path("lesson.txt"));
  const QStringList folders = QDir(dir_.path()).entryList({"*.pictures-*"}, QDir::Dirs);
  EXPECT_EQ(folders.size(), 1);
  EXPECT_TRUE(folders.value(0).startsWith("lesson.strokes.")) << folders.join(' ').toStdString();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// Files the program writes or a text editor saves: a byte-order mark, and a
// file past the 256 MB that was once the most read.
TEST_F(StrokesTest, FilesWithAByteOrderMarkOrPast256MBOpen) {
  WriteText("bom.txt", "\xEF\xBB\xBF# TALVEN strokes\nsize 300 200\ndown 10 10\nup 90 90\n");
  OpenStrokes(Path("bom.txt"));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  EXPECT_EQ(form_->ClientWidth(), 300);

  {
    std::ofstream big(Name("big.txt").c_str(), std::ios::binary);
    big << "# TALVEN strokes\nsize 320 240\n";
    const std::string filler = "# " + std::string(4094, 'f') + "\n";
    for (int i = 0; i < (257 << 8); ++i) big << filler;
    big << "down 10 10\nmove 200 200\nup 200 200\n";
  }
  const std::size_t before = peakmemory::Reset();
  OpenStrokes(Path("big.txt"));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  EXPECT_EQ(form_->ClientWidth(), 320);
  EXPECT_NE(Paper().ColorAt(100, 100), clWhite);
  EXPECT_LT(peakmemory::GrowthSince(before), std::size_t{64} << 20) << "the file is read in pieces";
  QFile::remove(Path("big.txt"));
}

// Pictures whose headers are read as the BMP reader reads them, and that
// must lie inside the file's folder.
TEST_F(StrokesTest, PicturesAreWhatTheirHeadersSayAndLieInTheFilesFolder) {
  const QByteArray head = "# TALVEN strokes\nsize 400 300\n";
  WriteText("os2.bmp", Os2Picture());
  WriteText("os2.txt", head + "paste os2.bmp\n");
  OpenStrokes(Path("os2.txt"));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();

  QDir(dir_.path()).mkdir("inner");
  QDir(dir_.path()).mkdir("outside");
  SaveBmpFile(Name("outside/p.bmp"), Pattern(20, 20));
  ASSERT_EQ(::symlink(Name("outside/p.bmp").c_str(), Name("inner/link.bmp").c_str()), 0);
  ASSERT_EQ(::symlink("../outside", Name("inner/folder").c_str()), 0);
  WriteText("inner/text.bmp", "This is some text and no picture at all, long enough to misread");
  for (int i = 1; i <= 4; ++i)
    WriteText(QStringLiteral("inner/8k-%1.bmp").arg(i), RlePicture(7680, 4320));
  struct Case {
    const char* what;
    QByteArray lines;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a link out of the folder", "paste link.bmp\n", "の 3 行目: ﾌｧｲﾙ link.bmp は開けません"},
      {"a linked folder", "paste folder/p.bmp\n", "の 3 行目: ﾌｧｲﾙ folder/p.bmp は開けません"},
      {"a text that is no picture", "paste text.bmp\n", "の 3 行目: ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です"},
      {"four 8K pictures in 240 bytes",
       "paste 8k-1.bmp\npaste 8k-2.bmp\npaste 8k-3.bmp\npaste 8k-4.bmp\n",
       "の 4 行目: ﾒﾓﾘが不足しています"},
      {"two folders down", "paste a/b/c.bmp\n", "の 3 行目は実行できません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors_.clear();
    WriteText("inner/s.txt", head + c.lines);
    const std::size_t before = peakmemory::Reset();
    OpenStrokes(Path("inner/s.txt"));
    EXPECT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_.value(0).contains(QString::fromUtf8(c.message)))
        << errors_.value(0).toStdString();
    EXPECT_LT(peakmemory::GrowthSince(before), std::size_t{64} << 20) << "nothing decoded";
  }
}

}  // namespace
