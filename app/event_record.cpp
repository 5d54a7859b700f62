#include "app/event_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QSize>
#include <QTimer>
#include <memory>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/command_table.h"
#include "app/controls.h"
#include "app/main_form.h"
#include "app/record_file.h"
#include "core/replay_script.h"

namespace {

struct Recorder {
  TRecordFile file;
  // The command now running, and the answer its dialog got: unset while
  // none came.
  bool in_command = false;
  std::optional<std::optional<QString>> answer;
  // A picture was recorded for the command now running.
  bool picture_recorded = false;
  // The paper's size in the last size line.
  QSize size;
  // New replaced the sheet in the command now running.
  bool sheet_replaced = false;
};

Recorder& TheRecorder() {
  static Recorder recorder;
  return recorder;
}

// Only the program's main window records.
TMainForm* Recording(TMainForm* form = MainForm) {
  return form && form == MainForm ? form : nullptr;
}

void Keep(TMainForm& form, const QString& line) {
  form.Strokes.AddLine(line.toStdString());
}

void Write(const QString& line) {
  TheRecorder().file.Write(line);
}

void KeepAndWrite(TMainForm& form, const QString& line) {
  Keep(form, line);
  Write(line);
}

QString SizeLine(const QSize& size) {
  return QStringLiteral("size %1 %2").arg(size.width()).arg(size.height());
}

QString PaperLine(const TMainForm& form) {
  return "paper " + QString::fromLatin1(PaperModeName(form.FPaperMode).data());
}

QString ColourText(TColor colour) {
  return QStringLiteral("%1%2%3")
      .arg(colour & 0xFF, 2, 16, QChar('0'))
      .arg((colour >> 8) & 0xFF, 2, 16, QChar('0'))
      .arg((colour >> 16) & 0xFF, 2, 16, QChar('0'))
      .toUpper();
}

// The brush model and ink density as the lines that set them.
std::vector<QString> BrushLines(const TMainForm& form) {
  return {
      form.BrushModel == bmSumi ? QStringLiteral("brush sumi") : QStringLiteral("brush classic"),
      QStringLiteral("density %1").arg(form.InkDensity)};
}

// The lines that set the brush and ink as they are now, whatever the
// settings of the machine that replays them.
std::vector<QString> BrushAndInkLines(const TMainForm& form) {
  std::vector<QString> lines = {form.CheckBox1->isChecked() ? QStringLiteral("hane on")
                                                            : QStringLiteral("hane off")};
  for (QString& line : BrushLines(form)) lines.push_back(std::move(line));
  lines.push_back(QStringLiteral("ComboBox1Change %1").arg(BrushSizeItem(form.BrushSize)));
  lines.push_back("SpeedButton9Click " + ColourText(form.InkColor));
  return lines;
}

// The item a brush-size box shows as picked, as its handler reads it: -1
// once its text was edited away from the item.
int PickedItem(const QComboBox* box) {
  const int index = box->currentIndex();
  return index >= 0 && box->currentText() == box->itemText(index) ? index : -1;
}

bool Is(const TCommand& command, std::string_view name) {
  return command.Name == name;
}

// Commands that write, print or open a user's file, or end the program: a
// comment in the record, nothing in the kept strokes.
bool LeavesTheSheet(const TCommand& command) {
  return Is(command, "FileSave") || Is(command, "FileSaveAs") || Is(command, "FilePrint") ||
         Is(command, "FilePrintSetup") || Is(command, "FileExit") ||
         Is(command, "FileSaveStrokes") || Is(command, "FileOpenStrokes");
}

// The guides, the model and the zoom are shown on the screen and never in
// the sheet.
bool OnlyOnTheScreen(const TCommand& command) {
  // The written model records its own lines (cells, tehon) as it changes.
  return command.Name.starts_with("Guide") || Is(command, "ModelOpen") ||
         Is(command, "ModelClear") || command.Name.starts_with("ViewZoom") ||
         command.Name.starts_with("Cells") || command.Name.starts_with("Strict") ||
         Is(command, "TehonWrite") || Is(command, "ViewKakijun") || Is(command, "ViewTensaku");
}

// The 筆 menu's commands.
bool SetsTheBrush(const TCommand& command) {
  return command.Name.starts_with("Brush") || command.Name.starts_with("Density");
}

// The 用紙 menu's commands: their paper line is written by the switch.
bool SetsThePaper(const TCommand& command) {
  return command.Name.starts_with("Paper");
}

// The undo snapshot a sheet began with, while Undo would still draw it
// back: the strokes need it as their first picture.
void KeepStartSnapshotForUndo(TMainForm& form) {
  TBitmap& start = form.StrokesStartSnapshot;
  if (start.Empty() || !form.UndoBitmap || !start.SharesStoreWith(*form.UndoBitmap)) return;
  TStrokeRecord with;
  TStrokeRecord::TReader reader = form.Strokes.Read();
  TStrokeRecord::TStep step;
  std::size_t at = 0;
  while (reader.Next(step)) {
    if (at++ == form.StrokesStartSteps) with.AddPicture("snapshot", start);
    if (step.Kind == TStrokeRecord::skPointer)
      with.AddPointer(step.Text, step.X, step.Y, step.Pointer);
    else if (step.Kind == TStrokeRecord::skPicture)
      with.AddPicture(step.Text, *step.Picture);
    else
      with.AddLine(step.Text);
  }
  if (at == form.StrokesStartSteps) with.AddPicture("snapshot", start);
  form.Strokes = std::move(with);
  start = TBitmap();
}

// The kept strokes' bound: past it (or past twice as much in pictures, a
// little less than the pixels a strokes file may give its pictures), at the
// press of a stroke, the sheet so far becomes the picture the strokes start
// with. Some two to four hours of continuous drawing at 1000 Hz.
constexpr std::size_t kMaxKeptStrokeBytes = std::size_t{64} << 20;
std::size_t max_kept_stroke_bytes = kMaxKeptStrokeBytes;

// A press takes the sheet as its undo snapshot: a sheet opened with the
// picture it is now is the same sheet, as long as nothing more than the
// picture itself makes it (no frame on it, nothing kept beyond its edges).
void FoldLongStrokes(TMainForm& form) {
  const bool full = form.Strokes.StepBytes() > max_kept_stroke_bytes ||
                    form.Strokes.PictureBytes() > 2 * max_kept_stroke_bytes;
  if (!full || form.SelectMode || !form.UnderFrames.empty() ||
      !form.Hanshi->Canvas().Beyond().Empty())
    return;
  const TBitmap sheet = form.Hanshi->Sheet();
  StartKeptStrokes(form);
  form.Strokes.AddPicture("open", sheet);
  form.StrokesStartSnapshot = TBitmap();
}

}  // namespace

void SetKeptStrokesBoundForTesting(std::size_t bytes) {
  max_kept_stroke_bytes = bytes ? bytes : kMaxKeptStrokeBytes;
}

void StartEventRecord(TMainForm* form) {
  const QByteArray path = qgetenv("TALVEN_RECORD");
  if (path.isEmpty() || !Recording(form)) return;
  Recorder& recorder = TheRecorder();
  if (!recorder.file.Open(path)) return;
  Write(QStringLiteral("# TALVEN event record: replay with talven-replay"));
  recorder.size = form->centralWidget()->size();
  Write(SizeLine(recorder.size));
  if (form->OnHanshi()) Write(PaperLine(*form));
  for (const QString& line : BrushAndInkLines(*form)) Write(line);
  for (const QString& line : PracticeLines(*form)) Write(line);
}

void StopEventRecord() {
  TheRecorder().file.Close();
}

void StartKeptStrokes(TMainForm& form) {
  if (!Recording(&form)) return;
  TStrokeRecord& strokes = form.Strokes;
  strokes.Clear();
  const QSize size(form.ClientWidth(), form.ClientHeight());
  TheRecorder().size = size;
  Keep(form, SizeLine(size));
  if (form.OnHanshi()) Keep(form, PaperLine(form));
  for (const QString& line : BrushAndInkLines(form)) Keep(form, line);
  // The written model the learner practises over, so that a replay shows it.
  for (const QString& line : PracticeLines(form)) Keep(form, line);
  // The brush's clock as it is: the sheet's first stroke counts its time as
  // it did on the screen.
  Keep(form, QString::fromStdString(ClockLine(form.BrushClock)));
  form.StrokesStartSteps = strokes.StepCount();
  form.StrokesStartSnapshot = form.UndoBitmap ? *form.UndoBitmap : TBitmap();
}

void RecordPointerEvent(const char* kind, int x, int y, const TPointerInfo& info) {
  TMainForm* form = Recording();
  if (!form) return;
  if (std::string_view(kind) == "down") FoldLongStrokes(*form);
  form->Strokes.AddPointer(kind, x, y, info);
  Write(QString::fromStdString(PointerLine(kind, x, y, info)));
  // Once the sheet has a snapshot of its own, the one it began with is gone:
  // its store is given back once the event is done, since handing a large
  // one to the kernel would delay the segment this event draws.
  if (form->UndoBitmap && !form->StrokesStartSnapshot.SharesStoreWith(*form->UndoBitmap) &&
      !form->StrokesStartSnapshot.Empty()) {
    auto gone = std::make_shared<TBitmap>(std::move(form->StrokesStartSnapshot));
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [gone] { RunHandler([&] { *gone = TBitmap(); }); });
  }
}

void RecordLine(const QString& line) {
  if (TMainForm* form = Recording()) KeepAndWrite(*form, line);
}

void RecordPicture(TMainForm& form, const char* command, const TBitmap& picture) {
  if (!Recording(&form)) return;
  if (std::string_view(command) == "open") {
    StartKeptStrokes(form);
    form.StrokesStartSnapshot = TBitmap();  // the picture is the snapshot now
  }
  form.Strokes.AddPicture(command, picture);
  TRecordFile& file = TheRecorder().file;
  const QString name = file.WritePicture(picture);
  if (!name.isEmpty()) file.Write(QString::fromLatin1(command) + ' ' + name);
  TheRecorder().picture_recorded = true;
}

void RecordPaper(TMainForm& form) {
  if (!Recording(&form)) return;
  Write(PaperLine(form));
  StartKeptStrokes(form);
}

void RecordSheetReplaced() {
  TheRecorder().sheet_replaced = true;
}

void RecordSize(TMainForm& form) {
  if (!Recording(&form)) return;
  const QSize size(form.ClientWidth(), form.ClientHeight());
  if (size == TheRecorder().size) return;
  TheRecorder().size = size;
  Write(SizeLine(size));
  // A sheet with nothing on it yet starts at its new size.
  if (form.Strokes.StepCount() == form.StrokesStartSteps)
    StartKeptStrokes(form);
  else
    Keep(form, SizeLine(size));
}

void BeginCommand() {
  Recorder& recorder = TheRecorder();
  recorder.in_command = true;
  recorder.answer.reset();
  recorder.picture_recorded = false;
  recorder.sheet_replaced = false;
}

void EndCommand(TMainForm& form, const TCommand& command, bool completed) {
  Recorder& recorder = TheRecorder();
  const std::optional<std::optional<QString>> answer = std::exchange(recorder.answer, {});
  const bool pictured = std::exchange(recorder.picture_recorded, false);
  const bool replaced = std::exchange(recorder.sheet_replaced, false);
  recorder.in_command = false;
  if (!Recording(&form)) return;
  const QString name = QString::fromUtf8(command.Name.data(), qsizetype(command.Name.size()));
  if (LeavesTheSheet(command)) {
    Write("# " + name + ": not run again on replay");
    return;
  }
  if (Is(command, "ViewPlayStrokes") || OnlyOnTheScreen(command) || SetsThePaper(command)) return;
  if (SetsTheBrush(command)) {
    // As the lines that set it, which a strokes file may hold.
    for (const QString& line : BrushLines(form)) KeepAndWrite(form, line);
    return;
  }
  if (Is(command, "ModelFromSheet")) {
    // The sheet went to the model and a blank sheet began, as with New.
    Write(name);
    StartKeptStrokes(form);
    return;
  }
  if (Is(command, "About1Click")) {
    Write(name);  // the box only: nothing of the sheet
    return;
  }
  if (Is(command, "FileOpen") || Is(command, "EditPaste")) {
    // The picture is recorded; a cancelled or failed Open still ends the
    // selection mode, as a cancelled Open does on replay.
    if (!pictured && Is(command, "FileOpen")) KeepAndWrite(form, "FileOpen cancel");
    return;
  }
  if (Is(command, "FileNew") && completed && !form.OnHanshi()) {
    Write(name);
    StartKeptStrokes(form);
    return;
  }
  if (Is(command, "FileNew") && form.OnHanshi()) {
    // On the 半紙 the question may have kept the sheet. A new one is
    // replayed with its question answered: a replay saves nothing.
    if (replaced) {
      Write(name + QStringLiteral(" discard"));
      StartKeptStrokes(form);
    }
    return;
  }
  if (Is(command, "EditUndo")) KeepStartSnapshotForUndo(form);
  QString line = name;
  if (command.Box) {
    line += ' ' + QString::number(PickedItem(form.*command.Box));
  } else if (answer) {
    if (!*answer)
      line += QStringLiteral(" cancel");
    else if (!answer->value().isEmpty())
      line += ' ' + QString::fromUtf8(ScriptText(answer->value().toUtf8().toStdString()));
    else
      line = "# " + line + ": the dialog's answer does not fit on a script line";
  }
  KeepAndWrite(form, line);
}

void RecordDialogAnswer(const std::optional<QString>& answer) {
  if (TheRecorder().in_command) TheRecorder().answer = answer;
}
