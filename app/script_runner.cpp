/*
 * Turns one parsed script line at a time into calls on the main form. RunSheetLine picks a branch
 * by the command word: settings are applied in place, while pointer events, pictures and table
 * commands go to a helper each. Its last branch takes whatever is left as a table command, so
 * IsSheetLine has to accept a line before it is run. Lines that concern the view go through
 * RunViewLine, which reports whether it knew the word.
 */
#include "app/script_runner.h"

#include <QCheckBox>
#include <QComboBox>
#include <string_view>

#include "app/application.h"
#include "app/command_table.h"
#include "app/dialogs.h"
#include "app/event_record.h"
#include "app/main_form.h"
#include "core/bmp_format.h"
#include "documents/picture_file.h"

// Density and zoom numbers are passed to the form below without a range check, so the script's
// limits must equal the form's. Changing one side alone stops the build.
static_assert(kScriptMinDensity == kMinInkDensity && kScriptMaxDensity == kMaxInkDensity);
static_assert(kScriptMinZoom == TSheetView::kMinPercent &&
              kScriptMaxZoom == TSheetView::kMaxPercent);

namespace {

// Commands that change the sheet or the brush and nothing else.
constexpr std::string_view kSheetCommands[] = {
    "FileNew", "EditUndo",          "EditRedo",          "EditCut",         "EditCopy",
    "N6Click", "SpeedButton8Click", "SpeedButton9Click", "ComboBox1Change", "ComboBox2Change"};

bool IsSheetCommand(std::string_view name) {
  for (std::string_view each : kSheetCommands)
    if (each == name) return true;
  return false;
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Lines run on the program's main window are recorded as its controls are;
// the playback's hidden sheet records nothing.
void Record(const TMainForm& form, const QString& line) {
  if (&form == MainForm) RecordLine(line);
}

void RunPointer(TMainForm& form, const TScriptLine& line) {
  const int x = line.X, y = line.Y;
  const TPointerInfo& info = line.Pointer;
  // Recorded before the handler runs, so the event is in the record even when the handler raises
  // an error.
  if (&form == MainForm) RecordPointerEvent(line.Command.c_str(), x, y, info);
  RunHandler([&] {
    if (line.Command == "down") form.HanshiMouseDown(mbLeft, x, y, info);
    if (line.Command == "move") form.HanshiMouseMove(x, y, info);
    if (line.Command == "up") form.HanshiMouseUp(mbLeft, x, y, info);
  });
}

void RunPicture(TMainForm& form, const TScriptLine& line, const TScriptPictures& pictures) {
  RunHandler([&] {
    // Fetched inside the handler call, so a picture that cannot be had ends in the error box and
    // leaves the form as it was.
    TBitmap picture = pictures(line);
    if (line.Command == "paste") {
      form.PastePicture(picture);
    } else if (line.Command == "open") {
      form.OpenPicture(std::move(picture));
    } else {
      *form.UndoBitmap = picture;
      RecordPicture(form, "snapshot", picture);
    }
  });
}

void RunCommandLine(TMainForm& form, const TScriptLine& line) {
  // Used without a null test: the name must be in the table.
  const TCommand* command = FindCommand(line.Command);
  // The box gets its index first, so a handler that reads it finds the new choice. No dialog
  // answer is set up on this path.
  if (command->Box) {
    (form.*(command->Box))->setCurrentIndex(line.Numbers[0]);
    RunCommand(form, *command);
    return;
  }
  std::optional<QString> answer;
  // An empty rest and "cancel" both leave the answer unset; other text becomes the answer itself.
  if (!line.Rest.empty() && line.Rest != "cancel") answer = Text(line.Rest);
  // A named object, because it has to live until the command has returned.
  const TScriptedAnswer scripted(answer);
  RunCommand(form, *command);
}

}  // namespace

TScriptedAnswer::TScriptedAnswer(const std::optional<QString>& answer)
    : was_active_(TDialogScript::Active()) {
  TDialogScript::SetActive(true);
  TDialogScript::Clear();
  TDialogScript::Push(answer);
}

TScriptedAnswer::~TScriptedAnswer() {
  // An answer the command did not use is dropped here, so it cannot reach a later dialog. Answers
  // queued before the constructor ran do not come back.
  TDialogScript::Clear();
  TDialogScript::SetActive(was_active_);
}

bool RunViewLine(TMainForm& form, const TScriptLine& line) {
  if (line.Command == "zoom") {
    RunHandler([&] {
      if (line.Numbers.empty())
        form.Hanshi->ZoomFit();
      else
        form.Hanshi->ZoomTo(line.Numbers[0]);
    });
    // True means the line was recognised, even if its handler failed.
    return true;
  }
  if (line.Command == "view") {
    // PNG or BMP by the path's extension (BMP when it names neither).
    RunHandler([&] {
      const QString path = QString::fromStdString(line.Rest);
      SavePictureFile(path, form.Hanshi->ShownPicture(),
                      FormatForName(path, TPictureFormat::Bmp));
    });
    return true;
  }
  return false;
}

bool IsSheetLine(const TScriptLine& line) {
  const std::string& command = line.Command;
  if (command == "size" || IsPointerCommand(command) || command == "leave" || command == "hane" ||
      command == "brush" || command == "paper" || command == "density" || command == "clock" ||
      command == "reload" || command == "cells" || command == "tehon" || IsPictureCommand(command))
    return true;
  // The rest must be exactly "cancel"; an empty one is refused too.
  if (command == "FileOpen") return line.Rest == "cancel";
  return IsSheetCommand(command) && FindCommand(command);
}

void RunSheetLine(TMainForm& form, const TScriptLine& line, const TScriptPictures& pictures) {
  const std::string& command = line.Command;
  if (command == "size") {
    RunHandler([&] { form.SetClientSize(line.Numbers[0], line.Numbers[1]); });
  } else if (IsPointerCommand(command)) {
    RunPointer(form, line);
  } else if (command == "leave") {
    Record(form, QStringLiteral("leave"));
    RunHandler([&] { form.HanshiMouseLeave(); });
  } else if (command == "hane") {
    form.CheckBox1->setChecked(line.Args[0] == "on");
    Record(form, Text(line.Command + ' ' + line.Rest));
  } else if (command == "brush") {
    form.SetBrushModel(line.Args[0] == "sumi" ? bmSumi : bmClassic);
    Record(form, Text(line.Command + ' ' + line.Rest));
  } else if (command == "paper") {
    // A script's sheet is never saved: the 半紙's question is answered so.
    const TScriptedAnswer discard(QStringLiteral("discard"));
    RunHandler([&] { form.SetPaperMode(PaperModeFromName(line.Args[0])); });
  } else if (command == "density") {
    form.SetInkDensity(line.Numbers[0]);
    Record(form, Text(line.Command + ' ' + line.Rest));
  } else if (command == "clock") {
    // No arguments give a fresh clock. Otherwise TimeMs must hold a value and a second argument
    // must exist, as both are read unchecked.
    form.BrushClock = line.Args.empty() ? TBrushClock()
                                        : TBrushClock::Learnt(*line.Pointer.TimeMs,
                                                              line.Args[1] == "move", line.Numbers);
    Record(form, Text(ClockLine(form.BrushClock)));
  } else if (command == "reload") {
    // As Print reads the paper back from its BMP copy: the same pixels on a
    // fresh canvas.
    RunHandler([&] {
      const TBitmap& paper = form.Hanshi->Sheet();
      // Leaves only the lambda: with an empty paper the "reload" line is still recorded.
      if (paper.Empty()) return;
      const std::vector<std::uint8_t> bmp = EncodeBmp(paper);
      form.Hanshi->SetPicture(DecodeBmp(bmp.data(), bmp.size()));
    });
    Record(form, QStringLiteral("reload"));
  } else if (command == "cells") {
    // Each records its own line as the menu's commands do.
    RunHandler([&] { form.SetCellCount(line.Numbers[0]); });
  } else if (command == "tehon") {
    RunHandler([&] { form.SetTehon(Text(line.Rest)); });
  } else if (IsPictureCommand(command)) {
    RunPicture(form, line, pictures);
  } else {
    RunCommandLine(form, line);
  }
  // Reached after a failed handler too, so whatever it had changed is still painted.
  form.Hanshi->RepaintChanged();
}
