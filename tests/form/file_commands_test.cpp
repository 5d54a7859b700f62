// New, Open, Save and Save As on the real main window: what each leaves on
// the paper, in the editor state and on disk, and what a failure leaves.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <climits>
#include <csignal>

#include "core/bmp_format.h"
#include "documents/picture_file.h"
#include "form_fixture.h"
#include "tests/support/pixels.h"

namespace {

// The gap after TALVEN is a full-width space (U+3000); an ordinary space typed in its place would
// make every comparison with this caption fail.
const QString kStartCaption = QStringLiteral("TALVEN　Ver 1.4");

// True when every pixel of `r` in `bitmap` has colour `c`.
bool AllOf(const TBitmap& bitmap, TRect r, TColor c) {
  // Right and Bottom lie outside the rectangle, and an empty rectangle gives true. A check of the
  // margin beside a picture as wide as the paper therefore passes without looking at a pixel.
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (bitmap.ColorAt(x, y) != c) return false;
  return true;
}

// True when `part` equals the top-left corner of `whole` as far as both reach.
bool SameCorner(const TBitmap& whole, const TBitmap& part) {
  // With an empty bitmap on either side no pixel is compared and the result is true, so a caller
  // that cares about size has to check it separately.
  const int w = std::min(whole.Width(), part.Width()), h = std::min(whole.Height(), part.Height());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (whole.Pixel(x, y) != part.Pixel(x, y)) return false;
  return true;
}

// The bitmap functions and mkfifo take a path as bytes, so the name goes through Qt's file name
// encoding, the one QFile uses for the same path.
std::string Native(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// A failed ASSERT leaves this function but not the test that called it. The file is closed, and so
// flushed, on return, before the form opens it.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that can't be opened gives an empty array, the same as a file with no content.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The pictures live in files_, apart from the fixture's dir_ that holds the settings file, so a
// listing of files_ shows what the test and the commands put there and nothing of the program's
// own.
class FileCommandsTest : public FormTest {
 protected:
  QString FilePath(const QString& name) const { return files_.filePath(name); }
  QStringList FilesWritten() const { return QDir(files_.path()).entryList(QDir::Files); }
  void WritePicture(const QString& name, const TBitmap& picture) {
    SaveBmpFile(Native(FilePath(name)), picture);
  }
  TRect PaperRect() { return {0, 0, Paper().Width(), Paper().Height()}; }
  // Paints the paper red and moves the pen and brush away from what the
  // commands leave, so that their settings show.
  void DirtyThePaper() {
    // Each value differs from what New and Open leave (white paper, black pen, solid black brush),
    // so a setting the command fails to touch can't pass by chance.
    Paper().Fill(RGB(255, 0, 0));
    Canvas().Pen.Width = 7;
    Canvas().Pen.Color = RGB(0, 0, 255);
    Canvas().Brush = {RGB(0, 255, 0), bsDiagCross};
  }
  // The pen's width is left out because New keeps the width it finds; the test checks that itself.
  void ExpectNewSheetCanvas() {
    EXPECT_TRUE(AllOf(Paper(), PaperRect(), clWhite));
    EXPECT_EQ(Canvas().Brush.Style, bsSolid);
    EXPECT_EQ(Canvas().Brush.Color, clBlack);
    EXPECT_EQ(Canvas().Pen.Color, clBlack);
  }

  QTemporaryDir files_;
};

// New resets less than it seems to: the frame count, the pressed selection button and the undo
// snapshot must all survive it, while the mode flag, the rectangle and the file name are cleared.
TEST_F(FileCommandsTest, NewWhitensThePaperAndForgetsFileAndSelection) {
  Run(&TMainForm::SpeedButton8Click);  // selection mode on
  DirtyThePaper();
  Canvas().Pen.Width = 1;  // the white outline then lies exactly on the paper's edge pixels
  // Not zero, so that the later check for 3 can tell a kept count from a reset one.
  form_->SelFrameCount = 3;
  form_->SelLeft = 1, form_->SelTop = 2, form_->SelRight = 30, form_->SelBottom = 40;
  form_->CurrentFileName = FilePath("old.bmp");
  *form_->UndoBitmap = Pattern(4, 3);

  Run(&TMainForm::FileNew);

  ExpectNewSheetCanvas();
  EXPECT_EQ(Canvas().Pen.Width, 1);
  EXPECT_FALSE(form_->SelectMode);
  EXPECT_EQ(form_->SelFrameCount, 3);
  EXPECT_EQ((TRect{form_->SelLeft, form_->SelTop, form_->SelRight, form_->SelBottom}), TRect{});
  EXPECT_TRUE(form_->CurrentFileName.isEmpty());
  EXPECT_EQ(form_->windowTitle(), kStartCaption);
  EXPECT_TRUE(form_->SpeedButton8->Down()) << "New performs no selection reset";
  EXPECT_TRUE(SamePixels(*form_->UndoBitmap, Pattern(4, 3)));
  EXPECT_TRUE(errors_.isEmpty());
}

// New and Open start the sheet afresh at the paper's size: enlarging then
// adds white paper, neither the black brush they leave set nor what a
// smaller window hid of the old sheet.
TEST_F(FileCommandsTest, EnlargingAfterNewOrOpenAddsWhitePaper) {
  WritePicture("small.bmp", Pattern(20, 10));
  const int w = Paper().Width(), h = Paper().Height();
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "Open" : "New");
    Paper().Fill(RGB(255, 0, 0));
    // The window shrinks while the sheet is red, which puts a red strip 16 wide and 12 high out of
    // view. If the command kept the old sheet's hidden part, that red would come back when the
    // window grows again.
    form_->SetClientSize(w - 16, h - 12);
    if (open)
      RunAnswering(&TMainForm::FileOpen, FilePath("small.bmp"));
    else
      Run(&TMainForm::FileNew);
    form_->SetClientSize(w, h);
    ASSERT_EQ(Paper().Width(), w);
    ASSERT_EQ(Paper().Height(), h);
    // Together the two rectangles cover everything outside the 20 by 10 picture: all that is right
    // of column 19, then all that is below row 9. The corner itself is not checked, since after
    // Open it holds the picture.
    EXPECT_TRUE(AllOf(Paper(), {20, 0, w, h}, clWhite));
    EXPECT_TRUE(AllOf(Paper(), {0, 10, w, h}, clWhite));
  }
  EXPECT_TRUE(errors_.isEmpty());
}

// One picture overhangs the paper by 30 columns and 20 rows and must be clipped; the other leaves
// a margin that must be white. In both cases the paper keeps its size, while the undo snapshot
// holds the whole picture.
TEST_F(FileCommandsTest, OpenDrawsThePictureAtTopLeftAndKeepsThePaperSize) {
  const int w = Paper().Width(), h = Paper().Height();
  struct Case {
    const char* name;
    int width, height;
  } cases[] = {{"larger.bmp", w + 30, h + 20}, {"smaller.bmp", 40, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TBitmap picture = Pattern(c.width, c.height);
    WritePicture(c.name, picture);
    DirtyThePaper();
    // Open takes the pen's width from BrushSize. DirtyThePaper set the pen to 7, so finding 15
    // afterwards shows that the width was applied.
    form_->BrushSize = 15;

    RunAnswering(&TMainForm::FileOpen, FilePath(c.name));

    ASSERT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    EXPECT_EQ(Paper().Width(), w);
    EXPECT_EQ(Paper().Height(), h);
    EXPECT_TRUE(SameCorner(Paper(), picture));
    // For the larger picture min(w + 30, w) is w, so the rectangle is empty and passes; for the
    // smaller one it starts at column 40.
    EXPECT_TRUE(AllOf(Paper(), {std::min(c.width, w), 0, w, h}, clWhite));
    EXPECT_TRUE(AllOf(Paper(), {0, std::min(c.height, h), w, h}, clWhite));
    EXPECT_TRUE(SamePixels(*form_->UndoBitmap, picture)) << "the picture at its own size";
    EXPECT_EQ(Canvas().Pen.Width, 15);
    EXPECT_EQ(Canvas().Pen.Color, clBlack);
    EXPECT_EQ(Canvas().Brush.Style, bsSolid);
    EXPECT_EQ(Canvas().Brush.Color, clBlack);
    EXPECT_EQ(form_->CurrentFileName, FilePath(c.name));
    // Open sets the current file but leaves the caption alone; Save As is the command that writes
    // the name there.
    EXPECT_EQ(form_->windowTitle(), kStartCaption);
  }

  // Saving the larger picture's sheet writes only what the paper holds.
  RunAnswering(&TMainForm::FileOpen, FilePath("larger.bmp"));
  // Needs no scripted answer, because Open made larger.bmp the current file.
  Run(&TMainForm::FileSave);
  EXPECT_TRUE(SamePixels(LoadBmpFile(Native(FilePath("larger.bmp"))), Paper()));
}

// A file of no bytes counts as an empty picture, not as an error: the sheet turns white, the
// snapshot becomes empty and the file still becomes the current one.
TEST_F(FileCommandsTest, OpenTakesTheContentWhateverTheNameAndEmptyFilesSilently) {
  const TBitmap picture = Pattern(12, 9);
  SaveBmpFile(Native(FilePath("picture.dat")), picture);
  WriteFile(FilePath("empty.bmp"), {});

  RunAnswering(&TMainForm::FileOpen, FilePath("picture.dat"));
  EXPECT_TRUE(SameCorner(Paper(), picture));
  EXPECT_EQ(form_->CurrentFileName, FilePath("picture.dat"));

  RunAnswering(&TMainForm::FileOpen, FilePath("empty.bmp"));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  EXPECT_TRUE(AllOf(Paper(), PaperRect(), clWhite));
  EXPECT_TRUE(form_->UndoBitmap->Empty());
  EXPECT_EQ(form_->CurrentFileName, FilePath("empty.bmp"));
  EXPECT_EQ(Canvas().Pen.Width, form_->BrushSize);
}

// The file is read before anything changes, so whatever keeps it from being
// read leaves the sheet, the canvas, the snapshot, the current file and the
// caption as they were; only selection mode is off.
TEST_F(FileCommandsTest, FailedReadChangesNothingButSelectMode) {
  enum Kind { kMissing, kContent, kLocked, kPipe, kDirectory };
  // The content is written for the kContent and kLocked kinds; %1 in a message stands for the
  // path. The content of cut.bmp is given with its length, 4, because its last byte is zero and
  // would otherwise end the string early.
  struct Case {
    const char* name;
    Kind kind;
    QByteArray content;
    QString message;
  } cases[] = {
      {"missing.bmp", kMissing, {}, "ﾌｧｲﾙ %1 は開けません."},
      {"locked.bmp", kLocked, QByteArray("BM"), "ﾌｧｲﾙ %1 は開けません."},
      {"pipe.bmp", kPipe, {}, "ﾌｧｲﾙ %1 は開けません."},
      {"folder.bmp", kDirectory, {}, "ﾌｧｲﾙ %1 は開けません."},
      {"text.bmp", kContent, QByteArray("Not a picture at all, just some text."),
       "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です."},
      {"cut.bmp", kContent, QByteArray("BM\x36\x00", 4), "ｽﾄﾘｰﾑからの読み込みｴﾗｰ."},
  };
  const QString earlier = FilePath("earlier.bmp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = FilePath(c.name);
    switch (c.kind) {
      case kMissing:
        break;
      case kContent:
        WriteFile(path, c.content);
        break;
      case kLocked:
        // Inside the switch, continue belongs to the for loop, so the whole case is skipped, not
        // just the set-up.
        if (geteuid() == 0) continue;  // root reads any file
        WriteFile(path, c.content);
        ASSERT_TRUE(QFile::setPermissions(path, {}));
        break;
      case kPipe:  // a named pipe with no writer: opening must not wait for one
        ASSERT_EQ(mkfifo(Native(path).c_str(), 0600), 0);
        break;
      case kDirectory:
        ASSERT_TRUE(QDir(files_.path()).mkdir(c.name));
        break;
    }
    Run(&TMainForm::SpeedButton8Click);  // selection mode on
    DirtyThePaper();
    // Copied after the sheet is dirtied, as the state that the failed Open has to leave.
    const TBitmap paper = Paper();
    form_->BrushSize = 15;
    form_->SelLeft = 1, form_->SelTop = 2, form_->SelRight = 30, form_->SelBottom = 40;
    form_->CurrentFileName = earlier;
    form_->setWindowTitle("TALVEN ( " + earlier + " )");
    *form_->UndoBitmap = Pattern(5, 5);
    // The sink appends to errors_ across rounds, and the check below wants a list of exactly one
    // message.
    errors_.clear();

    RunAnswering(&TMainForm::FileOpen, path);

    // Uses replace and not arg, because the two content messages have no %1 and arg would warn
    // about the missing place marker.
    EXPECT_EQ(errors_, QStringList{QString(c.message).replace("%1", path)});
    EXPECT_FALSE(form_->SelectMode);
    EXPECT_TRUE(SamePixels(Paper(), paper));
    // Still 7 and not the BrushSize of 15: Open must not set up the canvas before the read has
    // succeeded.
    EXPECT_EQ(Canvas().Pen.Width, 7);
    EXPECT_EQ(Canvas().Pen.Color, RGB(0, 0, 255));
    EXPECT_EQ(Canvas().Brush.Color, RGB(0, 255, 0));
    EXPECT_EQ(Canvas().Brush.Style, bsDiagCross);
    EXPECT_EQ((TRect{form_->SelLeft, form_->SelTop, form_->SelRight, form_->SelBottom}),
              (TRect{1, 2, 30, 40}));
    EXPECT_TRUE(SamePixels(*form_->UndoBitmap, Pattern(5, 5)));
    EXPECT_EQ(form_->CurrentFileName, earlier);
    EXPECT_EQ(form_->windowTitle(), "TALVEN ( " + earlier + " )");

    // Save writes the sheet to the earlier file, never over the one that failed.
    Run(&TMainForm::FileSave);
    EXPECT_TRUE(SamePixels(LoadBmpFile(Native(earlier)), Paper()));
    // The other kinds leave nothing to read back: no file, a file without read permission, a pipe
    // or a folder.
    if (c.kind == kContent) {
      EXPECT_EQ(ReadFile(path), c.content);
    }
  }
}

TEST_F(FileCommandsTest, CancelledDialogsChangeNothingButOpenSwitchesSelectModeOff) {
  Run(&TMainForm::SpeedButton8Click);
  DirtyThePaper();
  const TBitmap before = Paper();
  form_->CurrentFileName = FilePath("kept.bmp");

  RunAnswering(&TMainForm::FileOpen, std::nullopt);
  // The mode flag goes off before the dialog's answer matters, but the button stays down and the
  // status panel keeps its selection text. The flag and its display disagree here, and the test
  // holds that as the expected behaviour.
  EXPECT_FALSE(form_->SelectMode);
  EXPECT_TRUE(form_->SpeedButton8->Down());
  EXPECT_EQ(form_->StatusBar1->PanelText(2), QStringLiteral("矩形選択"));
  EXPECT_EQ(form_->Hanshi->CursorNumber(), TScreenCursors::crDefault);
  EXPECT_TRUE(SamePixels(Paper(), before));
  EXPECT_EQ(Canvas().Brush.Color, RGB(0, 255, 0));
  EXPECT_EQ(form_->CurrentFileName, FilePath("kept.bmp"));

  RunAnswering(&TMainForm::FileSaveAs, std::nullopt);
  EXPECT_EQ(form_->CurrentFileName, FilePath("kept.bmp"));
  EXPECT_EQ(form_->windowTitle(), kStartCaption);

  form_->CurrentFileName.clear();
  // The first answer cancels the dialog and the second is bait. If Save asked twice it would use
  // up the bait, and if it never asked, Pop would return the cancel instead. Run is used because
  // RunAnswering clears the script before it could be examined.
  TDialogScript::Push(std::nullopt);
  TDialogScript::Push(FilePath("not-asked.bmp"));
  Run(&TMainForm::FileSave);
  EXPECT_EQ(TDialogScript::Pop(), FilePath("not-asked.bmp")) << "Save asked exactly once";
  TDialogScript::Clear();

  EXPECT_TRUE(FilesWritten().isEmpty());
  EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(FileCommandsTest, SaveAsNamesTheFileInTheCaptionAndSaveWritesThereWithoutAsking) {
  Paper().Fill(RGB(10, 20, 30));
  RunAnswering(&TMainForm::FileSaveAs, FilePath("sheet"));  // no extension: gets .BMP
  const QString sheet = FilePath("sheet.BMP");
  EXPECT_EQ(form_->CurrentFileName, sheet);
  EXPECT_EQ(form_->windowTitle(), "TALVEN ( " + sheet + " )");
  EXPECT_TRUE(SamePixels(LoadBmpFile(Native(sheet)), Paper()));

  Paper().Fill(RGB(40, 50, 60));
  // An answer left in the script shows that no dialog took it. The new colour painted above shows
  // that Save did write again.
  TDialogScript::Push(FilePath("not-asked.bmp"));
  Run(&TMainForm::FileSave);
  EXPECT_EQ(TDialogScript::Pop(), FilePath("not-asked.bmp")) << "Save showed a dialog";
  EXPECT_TRUE(SamePixels(LoadBmpFile(Native(sheet)), Paper()));

  // New forgets the file but not the caption; Save then asks.
  Run(&TMainForm::FileNew);
  // The caption still names the sheet although CurrentFileName is empty, so the title can't be
  // used to tell whether Save will ask.
  EXPECT_EQ(form_->windowTitle(), "TALVEN ( " + sheet + " )");
  RunAnswering(&TMainForm::FileSave, FilePath("other.png"));
  EXPECT_EQ(form_->windowTitle(), "TALVEN ( " + FilePath("other.png") + " )");
  // The name's extension chooses the format.
  EXPECT_TRUE(ReadFile(FilePath("other.png")).startsWith("\x89PNG")) << "PNG by the name";
  EXPECT_TRUE(SamePixels(LoadPictureFile(FilePath("other.png"), INT_MAX, INT_MAX), Paper()));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_F(FileCommandsTest, UndoRightAfterOpenDrawsTheOpenedPicture) {
  const TBitmap picture = Pattern(30, 20);
  WritePicture("picture.bmp", picture);
  Paper().Fill(RGB(255, 0, 0));
  // Leaves a snapshot of the red sheet behind. Had Open not replaced it with the picture, the Undo
  // below would bring the red back.
  Down(5, 5), Move(50, 50), Up(50, 50);  // the press's snapshot is the red sheet

  RunAnswering(&TMainForm::FileOpen, FilePath("picture.bmp"));
  Run(&TMainForm::EditUndo);

  EXPECT_TRUE(SameCorner(Paper(), picture));
  EXPECT_TRUE(AllOf(Paper(), {30, 0, Paper().Width(), Paper().Height()}, clWhite));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// Save As takes over the name and the caption before it writes, so both stay changed when writing
// fails. The final listing includes folders, which shows that the missing one was not created.
TEST_F(FileCommandsTest, SaveAsIntoAMissingDirectoryFailsAfterNamingIt) {
  const QString path = FilePath("no-such-dir/sheet.bmp");
  RunAnswering(&TMainForm::FileSaveAs, path);
  EXPECT_EQ(errors_, QStringList{QStringLiteral("ﾌｧｲﾙ %1 を作成できません.").arg(path)});
  EXPECT_EQ(form_->CurrentFileName, path);
  EXPECT_EQ(form_->windowTitle(), "TALVEN ( " + path + " )");
  EXPECT_TRUE(QDir(files_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(FileCommandsTest, SaveThatRunsOutOfSpaceKeepsTheOldFile) {
  RunAnswering(&TMainForm::FileSaveAs, FilePath("sheet.bmp"));
  const QByteArray saved = ReadFile(FilePath("sheet.bmp"));
  // The saved sheet must be larger than the limit set below, or the second save would fit and
  // nothing would fail.
  ASSERT_GT(saved.size(), 4096);
  Paper().Fill(RGB(255, 0, 0));

  // A file size limit makes writing stop part-way, as a full disk would.
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with an error that the program can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  // Starts from the old limits so that only the soft one is lowered; a process without privileges
  // could not raise a lowered hard limit again.
  rlimit small = old_limit;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Run(&TMainForm::FileSave);
  // The limit holds for the whole process, so it is lifted before the checks, whose output may
  // itself go to a file.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(errors_, QStringList{QStringLiteral("ｽﾄﾘｰﾑへの書き込みｴﾗｰ.")});
  // The old bytes survive although the save broke off part-way, so Save must not cut short or
  // overwrite the existing file before the new content is complete.
  EXPECT_EQ(ReadFile(FilePath("sheet.bmp")), saved);
  EXPECT_EQ(FilesWritten(), QStringList{"sheet.bmp"}) << "no temporary file left behind";
}
