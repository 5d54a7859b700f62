// The document commands: a new blank sheet, opening a picture file onto the
// paper, and saving the paper under the current name or a chosen one. On
// the window paper the program keeps no record of unsaved changes: New and
// Open discard the sheet. On the 半紙 they first ask whether to save its
// changes.
#include <QFile>
#include <climits>

#include "app/event_record.h"
#include "app/main_form.h"
#include "documents/picture_file.h"
#include "core/bmp_format.h"
#include "practice/tehon.h"

namespace {

// The save dialog's filters: the paper's usual format first.
const QString kBmpFilter = QStringLiteral("Bitmap (*.BMP)|*.BMP");
const QString kPngFilter = QStringLiteral("PNG (*.PNG)|*.PNG");

}  // namespace

void TMainForm::FileNew() {
  if (!AskToSaveChanges()) return;
  NewSheet();
  RecordSheetReplaced();
}

void TMainForm::NewSheet() {
  Tehon->ForgetStrokes();  // a blank sheet: nothing written for 添削
  SelectMode = false;
  CurrentFileName.clear();
  TCanvas& canvas = Hanshi->Canvas();
  if (OnHanshi()) canvas.Resize(SheetWidth(), SheetHeight());
  canvas.Brush.Style = bsSolid;
  canvas.Pen.Color = clWhite;
  canvas.Brush.Color = clWhite;
  // The client area is the paper's size; the pen keeps its width, so the
  // white outline reaches beyond the edges.
  canvas.Rectangle(0, 0, SheetWidth(), SheetHeight());
  canvas.ForgetBeyond();  // a new sheet, as large as the paper is now
  canvas.Pen.Color = clBlack;
  canvas.Brush.Color = clBlack;
  ClearSelectionRect();
  ForgetSelectAllFrame();  // what lay under it belongs to the old sheet
  EndPendingTail();
  StartSheetHistory();
}

void TMainForm::FileOpen() {
  // The mode ends here also when the dialog is cancelled or the file cannot
  // be read: its frames come off first, as when its button ends it.
  if (SelectMode) TakeSelectionFramesOff();
  SelectMode = false;
  if (!AskToSaveChanges()) return;
  if (!OpenDialog->Execute()) return;
  // The file is read before anything changes: a file that cannot be read
  // leaves the sheet, the snapshot, the current file and the caption as they
  // were, and never becomes the file Save writes to. The 半紙 reads no more
  // of a picture than its own size shows.
  const int maxWidth = OnHanshi() ? SheetWidth() : INT_MAX;
  const int maxHeight = OnHanshi() ? SheetHeight() : INT_MAX;
  OpenPicture(LoadPictureFile(OpenDialog->FileName, maxWidth, maxHeight));
  CurrentFileName = OpenDialog->FileName;
}

void TMainForm::OpenPicture(TBitmap picture) {
  NewSheet();
  *UndoBitmap = std::move(picture);
  TCanvas& canvas = Hanshi->Canvas();
  canvas.Draw(0, 0, *UndoBitmap);  // top-left on the paper's; the paper keeps its size
  canvas.Pen.SetWidth(BrushSize);
  canvas.Pen.Color = clBlack;
  // The picture as it was read, not the file's name: the file may change.
  RecordPicture(*this, "open", *UndoBitmap);
  if (OnHanshi()) {
    // Undo on the 半紙 stops at the picture opened; what the sheet holds is
    // what was opened, not a change.
    *UndoBitmap = canvas.Snapshot();
    StartSheetHistory();
  }
}

void TMainForm::FileSave() {
  SaveSheet();
}

void TMainForm::FileSaveAs() {
  SaveSheetAs();
}

bool TMainForm::SaveSheet() {
  if (CurrentFileName.isEmpty()) return SaveSheetAs();
  // Replaced safely where the directory allows it, so a failed save keeps the
  // old file; written in place where it does not.
  WriteSheetFile(CurrentFileName);
  return true;
}

bool TMainForm::SaveSheetAs() {
  SaveDialog->Filter = OnHanshi() ? kPngFilter + '|' + kBmpFilter : kBmpFilter + '|' + kPngFilter;
  SaveDialog->DefaultExt = OnHanshi() ? QStringLiteral("PNG") : QStringLiteral("BMP");
  if (!SaveDialog->Execute()) return false;
  CurrentFileName = SaveDialog->FileName;
  setWindowTitle("TALVEN ( " + CurrentFileName + " )");
  WriteSheetFile(CurrentFileName);
  return true;
}

// The 半紙 is saved as it is, without selection frames, and as a PNG says
// its size on paper; the window paper is written as the screen shows it.
void TMainForm::WriteSheetFile(const QString& path) {
  const bool pngChosen =
      FilterExtension(SaveDialog->Filter, SaveDialog->FilterIndex) == QStringLiteral("PNG");
  const TPictureFormat format =
      FormatForName(path, pngChosen ? TPictureFormat::Png : TPictureFormat::Bmp);
  if (OnHanshi()) {
    TakeSelectionFramesOff();
    CommitSheetStep();
  }
  SavePictureFile(path, Hanshi->Sheet(), format, OnHanshi() ? kHanshiPixelsPerMetre : 0);
  if (OnHanshi()) SavedState = History.State();
}
