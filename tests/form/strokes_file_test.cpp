// ファイル > 筆順を保存 / 筆順を開く: the sheet's kept strokes written as a
// replay script with its pictures beside it, and a new sheet made from it
// with the same pixels; Undo keeps the strokes in step with the sheet.
#include <QCheckBox>
#include <QComboBox>
#include <functional>
#include <vector>

#include "app/event_record.h"
#include "strokes_fixture.h"

namespace {

TEST_F(StrokesTest, EveryKindOfStepRoundTripsToTheSamePixels) {
  // Strokes of every brush: the tail, another size, a colour, the ink brush.
  form_->CheckBox1->click();
  Stroke(20, 40, 200, 60);
  Mouse(QEvent::MouseMove, 206, 62);  // the tail runs on
  Mouse(QEvent::MouseMove, 212, 64);
  form_->ComboBox1->setCurrentIndex(4);
  emit form_->ComboBox1->activated(4);
  TDialogScript::Push(QStringLiteral("C03020"));
  form_->SpeedButton9->click();
  TDialogScript::Clear();
  step_ms_ = 17;  // a slower pointer: the brush's clock learns its pace
  Stroke(40, 120, 300, 150);
  form_->BrushSumiItem->trigger();
  form_->DensityMidItem->trigger();
  Stroke(60, 200, 340, 190, 20);
  ExpectStrokesRedrawTheSheet("strokes");

  // A picture opened, a selection copied and pasted, select all, a cut and
  // its undo, a print's reload, a shrink and a growth of the window.
  SaveBmpFile(Name("picture.bmp"), Pattern(120, 90));
  Trigger(form_->FileOpenItem, Path("picture.bmp"));
  Stroke(10, 10, 110, 80);
  form_->SpeedButton8->click();
  Stroke(30, 20, 90, 70);
  Trigger(form_->EditCopyItem);
  PutClipboardImage(Pattern(40, 30, 5));
  Trigger(form_->EditPasteItem);
  form_->N6->trigger();
  form_->SpeedButton8->click();
  Stroke(200, 100, 260, 160);
  Trigger(form_->EditCutItem);
  Trigger(form_->EditUndoItem);
  Trigger(form_->FilePrintItem);  // no printer here: the paper is reloaded, then the message
  errors_.clear();
  form_->SetClientSize(150, 120);
  Stroke(20, 100, 140, 20);
  form_->SetClientSize(420, 310);
  Stroke(300, 250, 400, 300);
  ExpectStrokesRedrawTheSheet("pictures, selections, cut, undo, reload, resizes");

  // The file names its pictures beside it and starts as a strokes file.
  const QByteArray text = ReadText("round.txt");
  EXPECT_TRUE(text.startsWith("# TALVEN strokes\nsize ")) << text.left(40).toStdString();
  const QString opened = PictureLine(text, "open", "round.txt", 1);
  EXPECT_FALSE(opened.isEmpty()) << text.toStdString();
  EXPECT_FALSE(PictureLine(text, "paste", "round.txt", 2).isEmpty());
  EXPECT_TRUE(SamePixels(LoadBmpFile(Name(opened)), Pattern(120, 90)));
  EXPECT_FALSE(text.contains("picture.bmp")) << "the opened file is never named";
}

// Undo takes back what the snapshot takes back: after each of these, the
// kept strokes still make the sheet on the screen.
TEST_F(StrokesTest, UndoKeepsTheStrokesInStepWithTheSheet) {
  struct Case {
    const char* what;
    std::function<void()> steps;
  };
  const std::vector<Case> cases = {
      {"a stroke undone",
       [&] {
         Stroke(20, 20, 200, 100);
         Trigger(form_->EditUndoItem);
       }},
      {"undone twice, then a paste undone",
       [&] {
         Stroke(20, 20, 200, 100);
         Stroke(40, 200, 300, 150);
         Trigger(form_->EditUndoItem);
         Trigger(form_->EditUndoItem);
         PutClipboardImage(Pattern(30, 20));
         Trigger(form_->EditPasteItem);
         Trigger(form_->EditUndoItem);
       }},
      {"New, then Undo brings back the sheet before",
       [&] {
         Stroke(20, 20, 200, 100);
         Stroke(50, 150, 300, 250);
         Trigger(form_->FileNewItem);
         Trigger(form_->EditUndoItem);
       }},
      {"a selection drawn and undone",
       [&] {
         Stroke(20, 20, 200, 100);
         form_->SpeedButton8->click();
         Stroke(10, 10, 150, 150);
         Trigger(form_->EditUndoItem);
         form_->SpeedButton8->click();
       }},
      {"undone after a shrink",
       [&] {
         Stroke(20, 20, 380, 280);
         form_->SetClientSize(200, 150);
         Stroke(10, 100, 190, 10);
         Trigger(form_->EditUndoItem);
         form_->SetClientSize(400, 300);
       }},
  };
  for (const Case& c : cases) {
    Trigger(form_->FileNewItem);
    c.steps();
    ExpectStrokesRedrawTheSheet(c.what);
  }
}

// Undo right after New draws the previous sheet's snapshot back: the
// strokes keep that picture, which is in them only then.
TEST_F(StrokesTest, TheSnapshotASheetBeganWithIsKeptOnlyWhenUndoDrawsItBack) {
  Stroke(20, 20, 200, 100);
  Trigger(form_->FileNewItem);
  Stroke(40, 200, 300, 150);
  SaveStrokes(Path("plain.txt"));
  EXPECT_FALSE(ReadText("plain.txt").contains("snapshot"));
  Trigger(form_->FileNewItem);
  Trigger(form_->EditUndoItem);
  SaveStrokes(Path("undone.txt"));
  EXPECT_FALSE(PictureLine(ReadText("undone.txt"), "snapshot", "undone.txt", 1).isEmpty());
}

// What a strokes file holds is what Save As and Print never are: no line of
// it writes, prints or opens the user's files.
TEST_F(StrokesTest, SavesAndPrintsAreNoPartOfTheStrokes) {
  Stroke(20, 20, 200, 100);
  Trigger(form_->FileSaveAsItem, Path("mine.bmp"));
  Trigger(form_->FileSaveItem);
  Trigger(form_->FilePrintItem);
  SaveStrokes(Path("s.txt"));
  const QByteArray text = ReadText("s.txt");
  for (const char* word : {"FileSave", "FilePrint", "mine.bmp"})
    EXPECT_FALSE(text.contains(word)) << word;
  EXPECT_TRUE(text.contains("\nreload\n")) << "the print's reload of the paper stays";
}

// Past the memory bound the sheet so far becomes the strokes' first picture,
// and they still make the sheet on the screen.
TEST_F(StrokesTest, LongStrokesFoldIntoAPictureAndStillMakeTheSheet) {
  SetKeptStrokesBoundForTesting(2000);
  for (int i = 0; i < 12; ++i) Stroke(20, 20 + 20 * i, 380, 30 + 20 * i, 60);
  SetKeptStrokesBoundForTesting(0);
  EXPECT_LT(form_->Strokes.StepBytes(), 4000u);
  EXPECT_EQ(form_->Strokes.PictureCount(), 1u);
  ExpectStrokesRedrawTheSheet("folded");
}

}  // namespace
