// The program's dialogs as small objects with Execute(): file, colour. Each
// keeps its own state between showings (the last file name, the colour).
//
// TDialogScript lets tests and the headless replay tool answer dialogs
// without a modal loop: while it is on, Execute() takes the next queued
// answer instead of showing anything (no answer queued means Cancel).
#pragma once

#include <QString>
#include <deque>
#include <optional>

#include "core/bitmap.h"

class QWidget;

class TDialogScript {
 public:
  static void SetActive(bool active);
  static bool Active();
  // An answer for the next dialog: a file name or colour text, or nullopt
  // for Cancel.
  static void Push(std::optional<QString> answer);
  static std::optional<QString> Pop();
  static void Clear();
};

enum TOpenOption { ofHideReadOnly = 1, ofOverwritePrompt = 2 };

// Open or save file dialog.
class TFileDialog {
 public:
  enum Kind { Open, Save };
  TFileDialog(QWidget* owner, Kind kind) : owner_(owner), kind_(kind) {}

  QString DefaultExt;  // added to a name typed without an extension
  QString Filter;      // "Label|pattern" pairs
  int Options = 0;     // TOpenOption flags
  QString FileName;    // last chosen, offered again next time
  // The filter chosen in the dialog, from 1; a scripted answer leaves it
  // at the first. A name typed without an extension gets the chosen
  // filter's, where it names one, else DefaultExt (none without one).
  int FilterIndex = 1;

  // True when the user confirmed a name, now in FileName.
  bool Execute();

 private:
  // The extension a name typed without one gets with that filter chosen.
  QString SuffixFor(int filterIndex) const;

  QWidget* owner_;
  Kind kind_;
};

// What to do with a sheet's unsaved changes before it is discarded: the
// question "変更を保存しますか?" with 保存 / 保存しない / キャンセル. A
// scripted answer is "save", "discard" or (anything else, or none) cancel.
enum class TSaveChoice { Save, Discard, Cancel };
TSaveChoice AskToSaveChanges(QWidget* owner);

// Colour dialog: opens with Color, and OK stores the choice there. Custom
// colours defined in it stay for the run.
class TColorDialog {
 public:
  explicit TColorDialog(QWidget* owner) : owner_(owner) {}
  TColor Color = clBlack;
  bool Execute();

 private:
  QWidget* owner_;
};

// A line of text typed by the user: opens with Text, and OK stores what was
// typed there (at most MaxLength characters, none: no limit).
class TTextDialog {
 public:
  explicit TTextDialog(QWidget* owner) : owner_(owner) {}
  QString Title;
  QString Label;
  QString Text;
  int MaxLength = 0;
  bool Execute();

 private:
  QWidget* owner_;
};

// Sets the colour dialog's 16 custom colours to Qt's start value, white:
// Qt keeps them in its own settings file from run to run, the program only
// for the run.
void ResetCustomColors();

// Qt's dialogs keep their state (the file dialog's last folder, history and
// column widths, the colour dialog's custom colours) in QtProject.conf in the
// user's configuration folder, where it would outlive the program. This
// points Qt's settings to the folder of the program's own settings file,
// made if missing, so that everything the program writes for a user lies
// there. Each dialog calls it before it is built, when the settings folder
// of the moment is known.
void KeepQtDialogStateWithSettings();

// "Label|pattern|Label|pattern" -> the dialog's filter list.
QString ToQtFilter(const QString& filter);
// The extension of the pattern of the filter at `index` (from 1), "PNG"
// for "PNG (*.PNG)|*.PNG"; empty when there is none.
QString FilterExtension(const QString& filter, int index);
// A name typed without an extension gets "." + ext.
QString WithDefaultExt(const QString& path, const QString& ext);
