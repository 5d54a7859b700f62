// Runs the script lines that make a sheet on a main window, as talven-replay,
// ファイル > 筆順を開く and the playback run them: pointer events, the
// paper's size, the brush and ink settings, the brush's clock, the pictures
// kept beside a script, and the commands that change nothing but the sheet
// and the brush. Each runs as its control runs it, through the dispatch point
// (an error a handler raises goes to the error box and the run goes on), and
// the main window records it as it records its controls.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "core/bitmap.h"
#include "core/replay_script.h"

class TMainForm;

// The picture a picture line (paste, open, snapshot) names.
using TScriptPictures = std::function<TBitmap(const TScriptLine& line)>;

// Whether the line only makes the sheet: what a strokes file may hold. No
// save, print, open of a file, clipboard read or exit; an Open only as
// cancelled (it ends the selection mode).
bool IsSheetLine(const TScriptLine& line);

// Runs a sheet line (IsSheetLine) on the form.
void RunSheetLine(TMainForm& form, const TScriptLine& line, const TScriptPictures& pictures);

// Runs a line of the window's view, if it is one: `zoom PERCENT|fit` (the
// view of a sheet; nothing on the window's paper) and `view PATH` (what the
// paper shows now, written to PATH as a BMP). False for any other line.
bool RunViewLine(TMainForm& form, const TScriptLine& line);

// A command's dialog answered from the script while the command runs: the
// scripted answers are on for it, whether or not they were before.
class TScriptedAnswer {
 public:
  explicit TScriptedAnswer(const std::optional<QString>& answer);
  ~TScriptedAnswer();
  TScriptedAnswer(const TScriptedAnswer&) = delete;
  TScriptedAnswer& operator=(const TScriptedAnswer&) = delete;

 private:
  bool was_active_;
};
