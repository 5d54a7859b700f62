// The document commands: a new blank sheet, opening a picture file onto the
// paper, and saving the paper under the current name or a chosen one. The
// program keeps no record of unsaved changes; New and Open discard the sheet.
#include <QFile>

#include "app/main_form.h"
#include "documents/bmp_format.h"
#include "selection/selection_frames.h"

namespace {

// File names go to the codec as the bytes the file system knows them by.
std::string FileSystemName(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

}  // namespace

void TMainForm::FileNew() {
  SelectMode = false;
  CurrentFileName.clear();
  TCanvas& canvas = Hanshi->Canvas();
  canvas.Brush.Style = bsSolid;
  canvas.Pen.Color = clWhite;
  canvas.Brush.Color = clWhite;
  // The client area is the paper's size; the pen keeps its width, so the
  // white outline reaches beyond the edges.
  canvas.Rectangle(0, 0, ClientWidth(), ClientHeight());
  // Left black: the paper a later enlarging adds is black.
  canvas.Pen.Color = clBlack;
  canvas.Brush.Color = clBlack;
  SelLeft = 0, SelTop = 0, SelRight = 0, SelBottom = 0;
  ForgetSelectAllFrame(*this);  // what lay under it belongs to the old sheet
  EndPendingTail();
}

void TMainForm::FileOpen() {
  SelectMode = false;  // also when the dialog is cancelled
  if (!OpenDialog->Execute()) return;
  FileNew();
  // The file becomes the current one only once it has been read: a name kept
  // after a failed read would let Save write over that file without asking.
  // A failed read leaves UndoBitmap as it was.
  *UndoBitmap = LoadBmpFile(FileSystemName(OpenDialog->FileName));
  CurrentFileName = OpenDialog->FileName;
  TCanvas& canvas = Hanshi->Canvas();
  canvas.Draw(0, 0, *UndoBitmap);  // top-left on the paper's; the paper keeps its size
  canvas.Pen.SetWidth(BrushSize);
  canvas.Pen.Color = clBlack;
}

void TMainForm::FileSave() {
  if (CurrentFileName.isEmpty()) {
    FileSaveAs();
    return;
  }
  // Written beside the file and renamed over it: a failed save keeps the old file.
  SaveBmpFile(FileSystemName(CurrentFileName), Hanshi->Picture());
}

void TMainForm::FileSaveAs() {
  if (!SaveDialog->Execute()) return;
  CurrentFileName = SaveDialog->FileName;
  setWindowTitle("TALVEN ( " + CurrentFileName + " )");
  SaveBmpFile(FileSystemName(CurrentFileName), Hanshi->Picture());
}
