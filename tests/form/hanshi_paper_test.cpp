// The 半紙: a sheet of 1458 x 2004 pixels chosen from the 用紙 menu and kept
// in the settings file, whatever the window does; undo and redo through its
// history; PNG files with their size on paper; the question before unsaved
// changes are discarded; script lines. The window paper stays as it was.
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QThread>
#include <climits>

#include "app/script_runner.h"
#include "core/bmp_format.h"
#include "core/replay_script.h"
#include "documents/picture_file.h"
#include "documents/print_dialogs.h"
#include "form_fixture.h"
#include "practice/stroke_playback.h"
#include "tests/support/pixels.h"

namespace {

// Drives the program's main window through menu actions, pointer events and script lines, then
// checks the sheet's pixels, the menu states and the files written. Answers to dialogs are queued
// in TDialogScript beforehand and taken in the order they were pushed, so the order of pushes
// states the order in which the program asks. Sheet() refers to the live bitmap, so a test copies
// it before an action and compares with SamePixels afterwards. Destroying the program windows
// writes the settings file, so a test that plants its own settings destroys first, writes, and
// then creates the windows again.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole file. The ASSERT macros need a function returning void, and a failure leaves
// this helper only: the calling test runs on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// QByteArray copies the bytes, so a temporary vector such as EncodePng's result can be passed
// straight in.
QByteArray Bytes(const std::vector<std::uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Reads four bytes, the highest first, as PNG stores its numbers: 00 00 17 70 gives 0x1770, which
// is 6000. The caller must see to it that at + 3 is inside the array.
std::uint32_t BigEndian(const QByteArray& bytes, qsizetype at) {
  std::uint32_t value = 0;
  // char may be signed, so a byte of 0x80 or more would smear ones over the higher bits without
  // the cast.
  for (int i = 0; i < 4; ++i) value = value << 8 | std::uint8_t(bytes[at + i]);
  return value;
}

// The CRC of a PNG chunk (type and data).
std::uint32_t ChunkCrc(const QByteArray& typeAndData) {
  // CRC-32 bit by bit, lowest bit first: it starts from all ones and is inverted at the end, as
  // PNG requires.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : typeAndData) {
    crc ^= std::uint8_t(byte);
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

// A small PNG whose header claims width x height: a hostile file.
QByteArray PngClaiming(std::uint32_t width, std::uint32_t height) {
  // A PNG opens with 8 signature bytes, then the header chunk: its length at 8, its type at 12,
  // the width at 16, the height at 20, five more bytes of data and the CRC at 29.
  QByteArray png = Bytes(EncodePng(TBitmap(4, 4)));
  for (int i = 0; i < 4; ++i) {
    // Highest byte first: 30000 is 0x7530, so the four bytes become 00 00 75 30.
    png[16 + i] = char(width >> (24 - 8 * i));
    png[20 + i] = char(height >> (24 - 8 * i));
  }
  // The CRC covers the 4 bytes of the type and the 13 of the data, so it is worked out after both
  // sizes are in place. With the old CRC the file would count as damaged, and the claimed size
  // would not be what is tested.
  const std::uint32_t crc = ChunkCrc(png.mid(12, 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = char(crc >> (24 - 8 * i));
  return png;
}

}  // namespace

// The tests' common ground: ways to draw, to run script lines and to restart the program with
// given settings. Googletest makes a new object for each test, so the files and the parser's state
// are not shared between tests.
class HanshiPaperTest : public FormTest {
 protected:
  // A reference to the sheet in use, not a snapshot: after an undo, a switch of paper or a restart
  // an earlier state survives only in a copy.
  const TBitmap& Sheet() { return form_->Hanshi->Sheet(); }
  // Uses the menu item, as a user would. On the window paper no answer needs to be queued, but a
  // failed ASSERT here ends this helper and not the test.
  void ToHanshi() {
    form_->PaperHanshiItem->trigger();
    ASSERT_TRUE(form_->OnHanshi());
  }
  // A short stroke from (x, y) to the right.
  void Stroke(int x, int y) {
    Down(x, y);
    // Twelve steps of 4 pixels right and 1 down. The fifth is at (x + 20, y + 5), near which
    // several tests look for ink, and the pen goes up where the last step ended, at (x + 48, y +
    // 12).
    for (int i = 1; i <= 12; ++i) Move(x + 4 * i, y + i);
    Up(x + 48, y + 12);
  }
  // A stroke as script lines: recorded into the kept strokes, as the
  // paper's own pointer events are.
  void RecordedStroke(int x, int y) {
    // Follows the same path as Stroke.
    Line("down " + std::to_string(x) + " " + std::to_string(y));
    for (int i = 1; i <= 12; ++i)
      Line("move " + std::to_string(x + 4 * i) + " " + std::to_string(y + i));
    Line("up " + std::to_string(x + 48) + " " + std::to_string(y + 12));
  }
  // Runs one script line on the window, as talven-replay does.
  void Line(const std::string& text) {
    // The parser is a member because the times of pointer lines run on from one line to the next.
    const auto line = parser_.Parse(text);  // pointer lines 8 ms apart
    ASSERT_TRUE(line && IsSheetLine(*line)) << text;
    // The callback stands in for loading a picture and gives an empty bitmap.
    RunSheetLine(*form_, *line, [](const TScriptLine&) { return TBitmap(); });
  }
  void StartWith(const QByteArray& settings) {
    // The windows go first, because closing them writes the settings file and would overwrite the
    // one planted here. form_ is stale from this line until the new windows are made.
    DestroyProgramWindows();
    WriteFile(SettingsPath(), settings);
    form_ = CreateProgramWindows();
  }
  QString FilePath(const QString& name) const { return files_.filePath(name); }

  // Removed with all its files when the test's object is destroyed.
  QTemporaryDir files_;
  TScriptParser parser_;
};

TEST_F(HanshiPaperTest, PaperMenuFollowsTheViewMenuAsARadioPair) {
  const QList<QAction*> menus = form_->MainMenu->actions();
  const qsizetype view = menus.indexOf(form_->ViewMenu->menuAction());
  // indexOf gives -1 for a missing menu, and view + 1 would then point at the first menu.
  ASSERT_GE(view, 0);
  EXPECT_EQ(menus.value(view + 1), form_->PaperMenu->menuAction());
  EXPECT_EQ(form_->PaperMenu->title(), QStringLiteral("用紙(&P)"));
  EXPECT_EQ(form_->PaperWindowItem->text(), QStringLiteral("ウィンドウに合わせる"));
  EXPECT_EQ(form_->PaperHanshiItem->text(), QStringLiteral("半紙"));

  EXPECT_FALSE(form_->OnHanshi());
  EXPECT_TRUE(form_->PaperWindowItem->isChecked());
  ToHanshi();
  EXPECT_TRUE(form_->PaperHanshiItem->isChecked());
  EXPECT_FALSE(form_->PaperWindowItem->isChecked());
  form_->PaperWindowItem->trigger();
  EXPECT_FALSE(form_->OnHanshi());
  EXPECT_TRUE(form_->PaperWindowItem->isChecked());
}

TEST_F(HanshiPaperTest, TheSheetKeepsItsSizeWhateverTheWindowDoes) {
  ToHanshi();
  EXPECT_EQ(Sheet().Width(), 1458);
  EXPECT_EQ(Sheet().Height(), 2004);
  // Sizes below the sheet in both directions and one wider than it, so neither shrinking nor
  // growing the window may touch the sheet.
  for (const auto& [w, h] : {std::pair{300, 200}, std::pair{1900, 1000}, std::pair{561, 366}}) {
    form_->SetClientSize(w, h);
    EXPECT_EQ(Sheet().Width(), 1458) << w << "x" << h;
    EXPECT_EQ(Sheet().Height(), 2004) << w << "x" << h;
  }
  // The brush reaches every part of the sheet, far beyond the window.
  form_->SetClientSize(300, 200);
  // Runs from (1380, 1960) to (1428, 1972), close to the lower right corner but inside 1458 x
  // 2004. Its fifth step is at (1400, 1965), the pixel checked next.
  Stroke(1380, 1960);
  EXPECT_EQ(Sheet().ColorAt(1400, 1965), clBlack);

  // Back on the window paper: the client area's size, as always.
  RunAnswering(&TMainForm::PaperWindowClick, QStringLiteral("discard"));
  EXPECT_EQ(Sheet().Width(), form_->ClientWidth());
  EXPECT_EQ(Sheet().Height(), form_->ClientHeight());
}

TEST_F(HanshiPaperTest, SwitchingStartsANewSheetAndAsksOnlyAboutUnsavedChanges) {
  // A fresh sheet: nothing is asked (the queued answer stays unused).
  TDialogScript::Push(QStringLiteral("unused"));
  ToHanshi();
  // Getting the same text back proves that no dialog took an answer on the way.
  EXPECT_EQ(TDialogScript::Pop(), QStringLiteral("unused"));
  Stroke(100, 100);
  const TBitmap inked = Sheet();

  // キャンセル keeps the 半紙 and its ink.
  RunAnswering(&TMainForm::PaperWindowClick, std::nullopt);
  EXPECT_TRUE(form_->OnHanshi());
  EXPECT_TRUE(form_->PaperHanshiItem->isChecked());
  EXPECT_TRUE(SamePixels(Sheet(), inked));

  // 保存しない: a new white sheet of the window's size.
  RunAnswering(&TMainForm::PaperWindowClick, QStringLiteral("discard"));
  EXPECT_FALSE(form_->OnHanshi());
  // A new TBitmap is white, so it serves as the picture of an empty sheet throughout these tests.
  EXPECT_TRUE(SamePixels(Sheet(), TBitmap(form_->ClientWidth(), form_->ClientHeight())));

  // The window paper never asks, and switching gives a white 半紙.
  Stroke(20, 20);
  TDialogScript::Push(QStringLiteral("unused"));
  ToHanshi();
  EXPECT_EQ(TDialogScript::Pop(), QStringLiteral("unused"));
  EXPECT_TRUE(SamePixels(Sheet(), TBitmap(1458, 2004)));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_F(HanshiPaperTest, ThePaperIsKeptInTheSettingsFileAndAnythingElseMeansWindow) {
  ToHanshi();
  // The file is written while the windows are destroyed, so it can be read only after this.
  DestroyProgramWindows();
  const QByteArray written = ReadFile(SettingsPath());
  EXPECT_TRUE(written.contains("[PAPER]\nMODE=hanshi\n")) << written.toStdString();
  EXPECT_TRUE(written.contains("[WINDOW]")) << "one update with the placement";
  form_ = CreateProgramWindows();
  EXPECT_TRUE(form_->OnHanshi());
  EXPECT_TRUE(form_->PaperHanshiItem->isChecked());
  EXPECT_EQ(Sheet().Width(), 1458);

  // Only the exact lower-case word hanshi chooses the 半紙. Other case, extra characters, an empty
  // value, a missing key or an empty file all give the window paper.
  const struct {
    const char* settings;
    bool hanshi;
  } cases[] = {
      {"[PAPER]\nMODE=hanshi\n", true},  {"[PAPER]\nMODE=window\n", false},
      {"[PAPER]\nMODE=HANSHI\n", false}, {"[PAPER]\nMODE=hanshi2\n", false},
      {"[PAPER]\nMODE=\n", false},       {"[PAPER]\n", false},
      {"[PAPER]\nMODE=1\n", false},      {"", false},
  };
  for (const auto& c : cases) {
    StartWith(c.settings);
    EXPECT_EQ(form_->OnHanshi(), c.hanshi) << c.settings;
    // OnHanshi alone could be right while the sheet was made for the other paper, so the width is
    // checked too.
    EXPECT_EQ(Sheet().Width(), c.hanshi ? 1458 : form_->ClientWidth()) << c.settings;
  }
}

TEST_F(HanshiPaperTest, AUserWhoNeverChoseAPaperGetsNoPaperSection) {
  DestroyProgramWindows();
  EXPECT_FALSE(ReadFile(SettingsPath()).contains("[PAPER]"));
  // Gives form_ a live window again before the fixture is torn down.
  form_ = CreateProgramWindows();
}

TEST_F(HanshiPaperTest, UndoAndRedoStepThroughEveryStrokeToTheSheetsStart) {
  ToHanshi();
  EXPECT_FALSE(form_->EditUndoItem->isEnabled()) << "nothing to undo on a new sheet";
  EXPECT_FALSE(form_->EditRedoItem->isEnabled());
  // states[k] is the sheet after k strokes, with states[0] the empty sheet.
  std::vector<TBitmap> states = {Sheet()};
  for (int i = 0; i < 3; ++i) {
    Stroke(100 + 200 * i, 300);
    states.push_back(Sheet());
    EXPECT_TRUE(form_->EditUndoItem->isEnabled());
    EXPECT_FALSE(form_->EditRedoItem->isEnabled());
  }
  // The sheet is at states[3] here, so the first undo must lead to states[2] and the third to
  // states[0].
  for (int i = 2; i >= 0; --i) {
    form_->EditUndoItem->trigger();
    EXPECT_TRUE(SamePixels(Sheet(), states[std::size_t(i)])) << "undone to " << i;
    EXPECT_TRUE(form_->EditRedoItem->isEnabled());
  }
  EXPECT_FALSE(form_->EditUndoItem->isEnabled());
  for (int i = 1; i <= 3; ++i) {
    form_->EditRedoItem->trigger();
    EXPECT_TRUE(SamePixels(Sheet(), states[std::size_t(i)])) << "redone to " << i;
  }
  EXPECT_FALSE(form_->EditRedoItem->isEnabled());

  // A stroke after an undo drops what was undone.
  form_->EditUndoItem->trigger();
  // Takes the place of the undone third stroke: the history is now two old strokes and this one.
  // One undo leads back to states[2], and two more to states[0].
  Stroke(100, 900);
  EXPECT_FALSE(form_->EditRedoItem->isEnabled());
  form_->EditUndoItem->trigger();
  EXPECT_TRUE(SamePixels(Sheet(), states[2]));
  form_->EditUndoItem->trigger();
  form_->EditUndoItem->trigger();
  EXPECT_TRUE(SamePixels(Sheet(), states[0]));
}

TEST_F(HanshiPaperTest, AHundredAndTwentyStrokesAreUndoneOneByOne) {
  ToHanshi();
  // Six rows of 20 strokes. Starts are 60 pixels apart and a stroke is 48 long, and the last one
  // ends at (1228, 672), so all of them lie on the sheet.
  for (int i = 0; i < 120; ++i) Stroke(40 + (i % 20) * 60, 60 + (i / 20) * 120);
  int undone = 0;
  // The limit of 200 makes an Undo that never runs out fail the count below instead of hanging the
  // test.
  while (form_->EditUndoItem->isEnabled() && undone < 200) {
    form_->EditUndoItem->trigger();
    ++undone;
  }
  EXPECT_EQ(undone, 120);
  EXPECT_TRUE(SamePixels(Sheet(), TBitmap(1458, 2004)));
}

TEST_F(HanshiPaperTest, RedoHasItsTwoShortcutsAndTheWindowPaperKeepsItsOneUndo) {
  const QList<QKeySequence> shortcuts = form_->EditRedoItem->shortcuts();
  EXPECT_TRUE(shortcuts.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
  EXPECT_TRUE(shortcuts.contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
  EXPECT_EQ(form_->EditRedoItem->text(), QStringLiteral("やり直し(&R)"));

  // The window paper: Undo enabled as always, one level; no redo.
  const TBitmap white = Sheet();
  Stroke(10, 10);
  const TBitmap one = Sheet();
  Stroke(10, 60);
  // Takes back the second stroke. The next undo finds nothing more to take back, so the first
  // stroke stays.
  form_->EditUndoItem->trigger();
  EXPECT_TRUE(SamePixels(Sheet(), one));
  form_->EditUndoItem->trigger();
  EXPECT_TRUE(SamePixels(Sheet(), one)) << "one level only";
  EXPECT_TRUE(form_->EditUndoItem->isEnabled());
  EXPECT_FALSE(form_->EditRedoItem->isEnabled());
  // Calls the method itself, since triggering a disabled action does nothing in Qt.
  Run(&TMainForm::EditRedo);
  EXPECT_TRUE(SamePixels(Sheet(), one));
  // Makes sure the comparisons above were made with ink on the sheet and not with two empty ones.
  EXPECT_FALSE(SamePixels(Sheet(), white));
}

TEST_F(HanshiPaperTest, CutPasteAndSelectionFramesAreStepsWithoutFrames) {
  ToHanshi();
  Stroke(100, 100);
  const TBitmap inked = Sheet();
  // A selection around the stroke, cut: one step.
  form_->SpeedButton8->click();
  // The frame from (90, 90) to (200, 150) encloses the stroke, which runs from (100, 100) to (148,
  // 112).
  Down(90, 90);
  Move(200, 150);
  Up(200, 150);
  Run(&TMainForm::EditCut);
  const TBitmap cut = Sheet();
  // One pixel above the stroke's fifth step at (120, 105).
  EXPECT_EQ(cut.ColorAt(120, 104), clWhite);
  // Select all's frame is on the paper while Undo runs: it never gets into
  // the history.
  Run(&TMainForm::N6Click);
  form_->EditUndoItem->trigger();
  EXPECT_TRUE(SamePixels(Sheet(), inked));
  form_->EditRedoItem->trigger();
  EXPECT_TRUE(SamePixels(Sheet(), cut));
  // From the cut, two undos reach the empty sheet: the stroke and the cut are the only steps, and
  // neither selection has become one.
  form_->EditUndoItem->trigger();
  form_->EditUndoItem->trigger();
  EXPECT_TRUE(SamePixels(Sheet(), TBitmap(1458, 2004)));
  form_->EditRedoItem->trigger();
  EXPECT_TRUE(SamePixels(Sheet(), inked));
}

TEST_F(HanshiPaperTest, SaveAsOffersPngFirstAndItsFileSaysTheSizeOnPaper) {
  ToHanshi();
  Stroke(700, 1000);
  EXPECT_TRUE(form_->SaveDialog->Filter.startsWith(QStringLiteral("Bitmap")))
      << "the dialog is set when it is shown";
  RunAnswering(&TMainForm::FileSaveAs, FilePath("sheet"));
  EXPECT_TRUE(form_->SaveDialog->Filter.startsWith(QStringLiteral("PNG (*.PNG)")));
  EXPECT_EQ(form_->CurrentFileName, FilePath("sheet.PNG"));
  const QByteArray png = ReadFile(FilePath("sheet.PNG"));
  ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
  // Finds the chunk's type. Its length stands in the 4 bytes before, and after the type come the
  // pixels per unit across, the same down, and one byte for the unit: 4 + 4 + 1 gives the length
  // of 9.
  const qsizetype phys = png.indexOf("pHYs");
  ASSERT_GT(phys, 0) << "the size on paper";
  EXPECT_EQ(BigEndian(png, phys - 4), 9u);
  // At 6 pixels a millimetre, 1458 x 2004 pixels are 243 x 334 mm on paper.
  EXPECT_EQ(BigEndian(png, phys + 4), 6000u);  // pixels a metre: 6 a millimetre
  EXPECT_EQ(BigEndian(png, phys + 8), 6000u);
  EXPECT_EQ(png[phys + 12], 1) << "the unit is the metre";
  EXPECT_TRUE(SamePixels(LoadPictureFile(FilePath("sheet.PNG"), INT_MAX, INT_MAX), Sheet()));

  // The name's extension, else the chosen filter, picks the format.
  RunAnswering(&TMainForm::FileSaveAs, FilePath("as.bmp"));
  EXPECT_TRUE(ReadFile(FilePath("as.bmp")).startsWith("BM"));
  EXPECT_TRUE(SamePixels(LoadBmpFile(FilePath("as.bmp").toStdString()), Sheet()));
  // FilterIndex counts from 1. The name without an extension follows this filter, while named.png
  // below stays a PNG although Bitmap is still chosen.
  form_->SaveDialog->FilterIndex = 2;  // Bitmap
  RunAnswering(&TMainForm::FileSaveAs, FilePath("by-filter"));
  EXPECT_TRUE(ReadFile(FilePath("by-filter.BMP")).startsWith("BM"));
  RunAnswering(&TMainForm::FileSaveAs, FilePath("named.png"));
  EXPECT_TRUE(ReadFile(FilePath("named.png")).startsWith("\x89PNG"));
  // Back to the first filter, which on the window paper is Bitmap, so that the name "window"
  // becomes window.BMP.
  form_->SaveDialog->FilterIndex = 1;

  // The window paper: BMP first; a PNG there carries no size on paper.
  RunAnswering(&TMainForm::PaperWindowClick, QStringLiteral("discard"));
  RunAnswering(&TMainForm::FileSaveAs, FilePath("window"));
  EXPECT_TRUE(form_->SaveDialog->Filter.startsWith(QStringLiteral("Bitmap (*.BMP)")));
  EXPECT_TRUE(ReadFile(FilePath("window.BMP")).startsWith("BM"));
  RunAnswering(&TMainForm::FileSaveAs, FilePath("window.png"));
  EXPECT_FALSE(ReadFile(FilePath("window.png")).contains("pHYs"));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_F(HanshiPaperTest, OpenReadsPngOnBothPapersTheHanshiAtItsTopLeftCorner) {
  const TBitmap small = Pattern(30, 20);
  const TBitmap large = Pattern(1500, 2050, 5);
  WriteFile(FilePath("small.png"), Bytes(EncodePng(small)));
  WriteFile(FilePath("large.png"), Bytes(EncodePng(large)));

  // The window paper: the picture at the top-left, the paper keeps its size.
  const int width = form_->ClientWidth(), height = form_->ClientHeight();
  RunAnswering(&TMainForm::FileOpen, FilePath("small.png"));
  EXPECT_EQ(Sheet().Width(), width);
  EXPECT_EQ(Sheet().Height(), height);
  // The picture's last pixel, at its own place: the picture was neither moved nor scaled.
  EXPECT_EQ(Sheet().Pixel(29, 19), small.Pixel(29, 19));
  EXPECT_EQ(form_->CurrentFileName, FilePath("small.png"));

  ToHanshi();
  RunAnswering(&TMainForm::FileOpen, FilePath("small.png"));
  TBitmap expected(1458, 2004);
  TCanvas(&expected).Draw(0, 0, small);
  EXPECT_TRUE(SamePixels(Sheet(), expected)) << "the rest is white";
  EXPECT_FALSE(form_->EditUndoItem->isEnabled()) << "the opened picture is the sheet's start";

  // A larger picture: the sheet's corner of it, the sheet keeps its size.
  RunAnswering(&TMainForm::FileOpen, FilePath("large.png"));
  // Drawing the 1500 x 2050 picture at (0, 0) cuts off its last 42 columns and 46 rows, which is
  // what opening it must do as well.
  TBitmap corner(1458, 2004);
  TCanvas(&corner).Draw(0, 0, large);
  EXPECT_TRUE(SamePixels(Sheet(), corner));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_F(HanshiPaperTest, APngThatCannotBeReadLeavesTheSheetAsItWas) {
  QByteArray truncated = Bytes(EncodePng(Pattern(64, 64)));
  // The header stays whole, but the closing chunk of 12 bytes and the end of what comes before it
  // are gone.
  truncated.chop(40);
  const struct {
    const char* name;
    QByteArray bytes;
    QString message;
  } cases[] = {
      {"damaged.png", truncated, QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です.")},
      {"huge.png", PngClaiming(30000, 30000), QStringLiteral("ﾒﾓﾘが不足しています.")},
  };
  for (const bool hanshi : {false, true}) {
    if (hanshi) ToHanshi();
    Stroke(50, 50);
    const TBitmap before = Sheet();
    const QString file = form_->CurrentFileName;
    // The failed opening leaves the stroke unsaved, so on the 半紙 the second file brings up the
    // question again and needs its own answer.
    for (const auto& c : cases) {
      errors_.clear();
      WriteFile(FilePath(c.name), c.bytes);
      // The question comes before the file dialog, so its answer is pushed first. The window paper
      // asks nothing, and there this answer would be taken for the file's name.
      if (hanshi) TDialogScript::Push(QStringLiteral("discard"));  // the 半紙's question
      TDialogScript::Push(FilePath(c.name));
      Run(&TMainForm::FileOpen);
      // Drops any answer left over, which would otherwise go to the next case's dialogs.
      TDialogScript::Clear();
      EXPECT_EQ(errors_, QStringList{c.message}) << c.name;
      EXPECT_TRUE(SamePixels(Sheet(), before)) << c.name;
      EXPECT_EQ(form_->CurrentFileName, file) << c.name;
    }
  }
}

TEST_F(HanshiPaperTest, NewAsksAboutChangesNotSavedSinceTheLastSaveOrOpen) {
  // The answers are in the order of the dialogs: std::nullopt cancels one, and an empty string is
  // replaced by the path of the case when it is pushed.
  const struct {
    const char* name;
    std::vector<std::optional<QString>> answers;
    bool replaced;
    bool saved;
  } cases[] = {
      {"キャンセル keeps the sheet", {std::nullopt}, false, false},
      {"保存しない gives a new sheet", {QStringLiteral("discard")}, true, false},
      {"保存 saves, then a new sheet", {QStringLiteral("save"), QString()}, true, true},
      {"保存 with the save dialog cancelled keeps the sheet",
       {QStringLiteral("save"), std::nullopt},
       false,
       false},
  };
  ToHanshi();
  int n = 0;
  for (const auto& c : cases) {
    const QString path = FilePath(QStringLiteral("new%1.png").arg(++n));
    // Each case draws 40 pixels lower, from y = 340 to y = 460. A case that keeps its sheet hands
    // its ink on to the next one, and the new stroke must still be a change.
    Stroke(300, 300 + 40 * n);
    const TBitmap inked = Sheet();
    for (const auto& answer : c.answers)
      TDialogScript::Push(answer && answer->isEmpty() ? std::optional<QString>(path) : answer);
    Run(&TMainForm::FileNew);
    TDialogScript::Clear();
    // An empty sheet means New went through. Where it was cancelled the ink is still there and the
    // two differ.
    EXPECT_EQ(SamePixels(Sheet(), TBitmap(1458, 2004)), c.replaced) << c.name;
    EXPECT_EQ(QFile::exists(path), c.saved) << c.name;
    if (c.saved) {
      // The file must hold the ink from before New, so saving has to come before the sheet is
      // emptied.
      EXPECT_TRUE(SamePixels(LoadPictureFile(path, INT_MAX, INT_MAX), inked)) << c.name;
    }
  }

  // Saved, or undone back to what was saved: nothing to ask.
  Stroke(100, 100);
  RunAnswering(&TMainForm::FileSaveAs, FilePath("kept.png"));
  TDialogScript::Push(QStringLiteral("unused"));
  Run(&TMainForm::FileNew);
  EXPECT_EQ(TDialogScript::Pop(), QStringLiteral("unused"));
  RunAnswering(&TMainForm::FileOpen, FilePath("kept.png"));
  Stroke(500, 500);
  // Undo brings back the opened picture, and that counts as unchanged: having drawn at some time
  // is not enough for the question.
  form_->EditUndoItem->trigger();
  TDialogScript::Push(QStringLiteral("unused"));
  Run(&TMainForm::FileNew);
  EXPECT_EQ(TDialogScript::Pop(), QStringLiteral("unused"));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_F(HanshiPaperTest, ClosingTheWindowAsksOnTheHanshiOnly) {
  Stroke(20, 20);
  EXPECT_TRUE(form_->close()) << "the window paper never asks";
  // Closing only hid the window, and the same form is used on.
  form_->show();
  ToHanshi();
  Stroke(20, 20);
  TDialogScript::Push(std::nullopt);  // キャンセル
  // close() returns false when the window refuses to close, as it must after キャンセル.
  EXPECT_FALSE(form_->close());
  TDialogScript::Push(QStringLiteral("discard"));
  EXPECT_TRUE(form_->close());
}

TEST_F(HanshiPaperTest, ScriptLinesSwitchThePaperAndDrawInSheetPixels) {
  // Far smaller than the coordinates below, so the ink at (1040, 1500) shows that script lines
  // count in the sheet's pixels and not the window's.
  form_->SetClientSize(400, 300);
  Line("paper hanshi");
  EXPECT_TRUE(form_->OnHanshi());
  Line("down 1000 1500 @0");
  for (int i = 1; i <= 10; ++i) Line("move " + std::to_string(1000 + 8 * i) + " 1500");
  Line("up 1080 1500");
  EXPECT_EQ(Sheet().ColorAt(1040, 1500), clBlack);
  const TBitmap inked = Sheet();
  Line("EditUndo");
  EXPECT_TRUE(SamePixels(Sheet(), TBitmap(1458, 2004)));
  Line("EditRedo");
  EXPECT_TRUE(SamePixels(Sheet(), inked));

  // The kept strokes say which paper they were drawn on.
  bool paperLine = false;
  // Reads the record to its end and notes whether the line "paper hanshi" is among its steps.
  TStrokeRecord::TReader reader = form_->Strokes.Read();
  TStrokeRecord::TStep step;
  while (reader.Next(step)) paperLine = paperLine || step.Text == "paper hanshi";
  EXPECT_TRUE(paperLine);

  // A script's switch answers the question itself: its sheet is never saved.
  Line("paper window");
  EXPECT_FALSE(form_->OnHanshi());
  EXPECT_EQ(Sheet().Width(), 400);

  // A parser of its own, so the refused lines leave the fixture's parser alone. An unknown paper
  // and a missing one are both errors.
  TScriptParser parser;
  EXPECT_THROW(parser.Parse("paper a4"), TScriptError);
  EXPECT_THROW(parser.Parse("paper"), TScriptError);
}

// The playback draws the kept strokes again on a sheet of their own paper,
// whatever paper the settings file would give a new window.
TEST_F(HanshiPaperTest, PlaybackEndsOnTheSheetOnEitherPaper) {
  StartWith("[PAPER]\nMODE=hanshi\n");
  // The window paper comes first, while the settings file planted above still names the 半紙: a
  // playback that followed the file would show the wrong sheet.
  for (const bool hanshi : {false, true}) {
    RunAnswering(hanshi ? &TMainForm::PaperHanshiClick : &TMainForm::PaperWindowClick,
                 QStringLiteral("discard"));
    ASSERT_EQ(form_->OnHanshi(), hanshi);
    RecordedStroke(30, 40);
    RecordedStroke(60, 120);
    // Takes the second stroke off, so the sheet ends with the first and third. The playback must
    // repeat the undo as well as the strokes to arrive at the same picture.
    Line("EditUndo");
    RecordedStroke(90, 90);
    const TBitmap sheet = Sheet();
    form_->ViewPlayStrokesItem->trigger();
    ASSERT_TRUE(form_->Playback && form_->Playback->Running());
    TBitmap last;
    QElapsedTimer waited;
    waited.start();
    // The picture is taken before events are handled, as handling them may end the playback. last
    // is therefore what was shown in the final turn of the loop that began with it running. After
    // 10 seconds the loop gives up and the ASSERT below reports it.
    while (form_->Playback->Running() && waited.elapsed() < 10'000) {
      last = form_->Playback->Shown();
      QApplication::processEvents();
      QThread::msleep(2);
    }
    ASSERT_FALSE(form_->Playback->Running());
    EXPECT_TRUE(SamePixels(last, sheet)) << (hanshi ? "半紙" : "window");
  }
}

TEST_F(HanshiPaperTest, OpeningAStrokesFileAsksFirstAndCancelKeepsTheSheet) {
  ToHanshi();
  RecordedStroke(100, 100);
  RunAnswering(&TMainForm::FileSaveStrokes, FilePath("strokes.txt"));
  const TBitmap saved = Sheet();
  RecordedStroke(100, 300);
  const TBitmap inked = Sheet();
  // Here the file is chosen first and the question follows, the other way round from FileOpen, so
  // the path is pushed first.
  TDialogScript::Push(FilePath("strokes.txt"));
  TDialogScript::Push(std::nullopt);  // キャンセル
  Run(&TMainForm::FileOpenStrokes);
  TDialogScript::Clear();
  EXPECT_TRUE(SamePixels(Sheet(), inked));

  TDialogScript::Push(FilePath("strokes.txt"));
  TDialogScript::Push(QStringLiteral("discard"));
  Run(&TMainForm::FileOpenStrokes);
  TDialogScript::Clear();
  // Opening may have started a playback of the strokes. It is stopped before the sheet is compared
  // with the one saved.
  if (form_->Playback) form_->StopPlayback();
  EXPECT_TRUE(form_->OnHanshi());
  EXPECT_TRUE(SamePixels(Sheet(), saved));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// Printing the 半紙 puts the whole sheet on one page (where on the page is
// worked out by PlaceSheetOnPage), whatever the window shows.
TEST_F(HanshiPaperTest, PrintPutsTheWholeSheetOnOnePage) {
  ToHanshi();
  form_->SetClientSize(300, 200);
  // Lies wholly outside the 300 x 200 window, so printing only the visible part would lose it.
  Stroke(1300, 1900);
  Printer().UsePdfFileForTesting(FilePath("page.pdf"));
  RunAnswering(&TMainForm::FilePrint, QStringLiteral("ok"));
  // Ends the redirection before the first ASSERT, so that a failure cannot leave the printer
  // writing to this test's file.
  Printer().UsePdfFileForTesting(QString());
  ASSERT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  const QByteArray pdf = ReadFile(FilePath("page.pdf"));
  // The line break is part of the search, since the page tree's "/Type /Pages" would be counted
  // otherwise.
  EXPECT_EQ(pdf.count("/Type /Page\n"), 1);
  EXPECT_EQ(pdf.count("/Subtype /Image"), 1);
  EXPECT_TRUE(pdf.contains("/Width 1458\n/Height 2004"));
  // The fifth step of the stroke from (1300, 1900).
  EXPECT_EQ(Sheet().ColorAt(1320, 1905), clBlack) << "the print's reload kept the sheet";
}
