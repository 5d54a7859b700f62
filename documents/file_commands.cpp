// The document commands: a new blank sheet, opening a picture file onto the
// paper, and saving the paper under the current name or a chosen one. The
// program keeps no record of unsaved changes; New and Open discard the sheet.
#include <QFile>

#include "app/event_record.h"
#include "app/main_form.h"
#include "core/bmp_format.h"
#include "practice/tehon.h"

namespace {

// File names go to the codec as the bytes the file system knows them by.
std::string FileSystemName(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

}  // namespace

void TMainForm::FileNew() {
  Tehon->ForgetStrokes();  // a blank sheet: nothing written for 添削
  SelectMode = false;
  CurrentFileName.clear();
  TCanvas& canvas = Hanshi->Canvas();
  canvas.Brush.Style = bsSolid;
  canvas.Pen.Color = clWhite;
  canvas.Brush.Color = clWhite;
  // The client area is the paper's size; the pen keeps its width, so the
  // white outline reaches beyond the edges.
  canvas.Rectangle(0, 0, ClientWidth(), ClientHeight());
  canvas.ForgetBeyond();  // a new sheet, as large as the paper is now
  canvas.Pen.Color = clBlack;
  canvas.Brush.Color = clBlack;
  ClearSelectionRect();
  ForgetSelectAllFrame();  // what lay under it belongs to the old sheet
  EndPendingTail();
}

void TMainForm::FileOpen() {
  // The mode ends here also when the dialog is cancelled or the file cannot
  // be read: its frames come off first, as when its button ends it.
  if (SelectMode) TakeSelectionFramesOff();
  SelectMode = false;
  if (!OpenDialog->Execute()) return;
  // The file is read before anything changes: a file that cannot be read
  // leaves the sheet, the snapshot, the current file and the caption as they
  // were, and never becomes the file Save writes to.
  OpenPicture(LoadBmpFile(FileSystemName(OpenDialog->FileName)));
  CurrentFileName = OpenDialog->FileName;
}

void TMainForm::OpenPicture(TBitmap picture) {
  FileNew();
  *UndoBitmap = std::move(picture);
  TCanvas& canvas = Hanshi->Canvas();
  canvas.Draw(0, 0, *UndoBitmap);  // top-left on the paper's; the paper keeps its size
  canvas.Pen.SetWidth(BrushSize);
  canvas.Pen.Color = clBlack;
  // The picture as it was read, not the file's name: the file may change.
  RecordPicture(*this, "open", *UndoBitmap);
}

void TMainForm::FileSave() {
  if (CurrentFileName.isEmpty()) {
    FileSaveAs();
    return;
  }
  // Replaced safely where the directory allows it, so a failed save keeps the
  // old file; written in place where it does not.
  SaveBmpFile(FileSystemName(CurrentFileName), Hanshi->Sheet());
}

void TMainForm::FileSaveAs() {
  if (!SaveDialog->Execute()) return;
  CurrentFileName = SaveDialog->FileName;
  setWindowTitle("TALVEN ( " + CurrentFileName + " )");
  SaveBmpFile(FileSystemName(CurrentFileName), Hanshi->Sheet());
}
