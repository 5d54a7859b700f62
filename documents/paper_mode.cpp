// The 用紙 menu: the window-sized paper (the default) or the 半紙, kept in
// the settings file's [PAPER] section; and what the 半紙 asks before its
// sheet is discarded. A missing or hostile value in the file means the
// window paper.
#include <QAction>
#include <QCloseEvent>

#include "app/application.h"
#include "app/event_record.h"
#include "app/main_form.h"
#include "core/ini_file.h"
#include "practice/tehon.h"

namespace {
constexpr char kSection[] = "PAPER";
}  // namespace

int TMainForm::SheetWidth() const {
  return OnHanshi() ? kHanshiWidth : ClientWidth();
}

int TMainForm::SheetHeight() const {
  return OnHanshi() ? kHanshiHeight : ClientHeight();
}

bool TMainForm::SetPaperMode(TPaperMode mode) {
  const bool switched = mode != FPaperMode && AskToSaveChanges();
  if (switched) {
    WipeSelectionFrames();
    SelectionReset();
    FPaperMode = mode;
    // The paper takes the new mode's size before the new sheet fills it.
    Hanshi->Canvas().Resize(SheetWidth(), SheetHeight());
    // The 半紙 is shown through a view of its own; the window paper 1:1.
    Hanshi->SetSheetView(OnHanshi());
    NewSheet();
    *UndoBitmap = Hanshi->Canvas().Snapshot();  // nothing of the other paper to undo
    // A written model is written again into the new paper's cells.
    if (Tehon->HasModel()) {
      const std::string text = Tehon->Text();
      Tehon->Write(text, ModelPaperSize());
    }
    RecordPaper(*this);
  }
  PaperWindowItem->setChecked(!OnHanshi());
  PaperHanshiItem->setChecked(OnHanshi());
  UpdateUndoItems();
  return mode == FPaperMode;
}

void TMainForm::PaperWindowClick() {
  SetPaperMode(TPaperMode::Window);
}

void TMainForm::PaperHanshiClick() {
  SetPaperMode(TPaperMode::Hanshi);
}

void TMainForm::ReadPaperSettings() {
  const TIniFile settings(SettingsPath().toStdString());
  if (PaperModeFromName(settings.ReadString(kSection, "MODE", "window")) == TPaperMode::Hanshi)
    SetPaperMode(TPaperMode::Hanshi);  // a fresh sheet: nothing to ask
}

// The paper as the settings file keeps it. The default is written only over
// a value the file already holds, so that the file of a user who never
// chose a paper stays as it was.
std::vector<TIniFile::SectionValues> PaperSettingsValues(const TMainForm& form,
                                                         const TIniFile& stored) {
  const bool keptBefore = !stored.ReadString(kSection, "MODE", "").empty();
  if (!form.OnHanshi() && !keptBefore) return {};
  return {{kSection, {{"MODE", std::string(PaperModeName(form.FPaperMode))}}}};
}

bool TMainForm::SheetModified() {
  if (!OnHanshi()) return false;
  TakeSelectionFramesOff();  // a frame is no change of the sheet
  CommitSheetStep();
  return History.State() != SavedState;
}

bool TMainForm::AskToSaveChanges() {
  if (!SheetModified()) return true;
  switch (::AskToSaveChanges(this)) {
    case TSaveChoice::Save:
      return SaveSheet();
    case TSaveChoice::Discard:
      return true;
    case TSaveChoice::Cancel:
      return false;
  }
  return false;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  bool close = false;  // a save that failed keeps the window
  RunHandler([&] { close = !CloseAsks || AskToSaveChanges(); });
  if (close)
    event->accept();
  else
    event->ignore();
}
