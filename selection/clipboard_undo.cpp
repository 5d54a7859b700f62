// Edit commands: Copy and Cut put the selection on the system clipboard and
// end selection mode, Paste draws the clipboard's picture at the paper's
// top-left corner, Undo draws the one-level snapshot back.
#include "app/event_record.h"
#include "app/main_form.h"
#include "practice/tehon.h"
#include "selection/clipboard.h"

// Puts the selected pixels of the paper, without frames, on the clipboard.
// Whatever of the selection lies beyond the paper comes out white; a
// selection with no width or height leaves the clipboard as it was.
void TMainForm::CopySelectionToClipboard() {
  TBitmap picture(SelRight - SelLeft, SelBottom - SelTop, clWhite);
  WipeSelectionFrames();
  TCanvas(&picture).CopyRect({0, 0, picture.Width(), picture.Height()}, Hanshi->Sheet(),
                             {SelLeft, SelTop, SelRight, SelBottom});
  PutClipboardImage(picture);
}

void TMainForm::EditCopy() {
  if (!HasSelection()) return;
  CopySelectionToClipboard();
  SelectionReset();
}

void TMainForm::EditCut() {
  if (!HasSelection()) return;
  EndPendingTail();
  CopySelectionToClipboard();
  CommitSheetStep();  // the frames are off: the cut is a step of its own
  TCanvas& canvas = Hanshi->Canvas();
  *UndoBitmap = canvas.Snapshot(std::move(*UndoBitmap));  // Undo brings the selected pixels back
  canvas.Pen.Color = clWhite;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = clWhite;
  canvas.Rectangle(SelLeft, SelTop, SelRight, SelBottom);  // the pen's width whitens a margin
  SelectionReset();
  CommitSheetStep();
}

void TMainForm::EditPaste() {
  if (!ClipboardOffersImage()) return;
  // Read before anything changes: a clipboard that yields no picture leaves
  // the sheet and a pending tail as they were. Only the paper's corner of it
  // is ever shown, so no more than that is decoded.
  const TBitmap& paper = Hanshi->Sheet();
  PastePicture(ReadClipboardImage(paper.Width(), paper.Height()));
}

void TMainForm::PastePicture(const TBitmap& picture) {
  EndPendingTail();
  struct ReleaseOnExit {
    std::unique_ptr<TBitmap>& bitmap;
    ~ReleaseOnExit() { bitmap.reset(); }
  } release{PasteBitmap};
  PasteBitmap = std::make_unique<TBitmap>(picture);
  // Frames come off first: a later restore of the snapshot, which predates
  // the paste, would otherwise take the paste away with them.
  WipeSelectionFrames();
  CommitSheetStep();  // the paste is a step of its own
  Hanshi->Canvas().Draw(0, 0, *PasteBitmap);
  CommitSheetStep();
  RecordPicture(*this, "paste", *PasteBitmap);  // the picture itself: no clipboard on replay
}

void TMainForm::EditUndo() {
  if (OnHanshi()) {
    StepSheetHistory(true);  // the 半紙 steps back through its history
    return;
  }
  Tehon->TakeBackLastStroke();  // 添削 judges what the sheet shows
  EndPendingTail();
  Hanshi->Canvas().DrawBack(*UndoBitmap);  // also where a shrink hid it
  ForgetSelectAllFrameWithin(UndoBitmap->Width(), UndoBitmap->Height());
}
