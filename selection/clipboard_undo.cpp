// Edit commands: Copy and Cut put the selection on the system clipboard and
// end selection mode, Paste draws the clipboard's picture at the paper's
// top-left corner, Undo draws the one-level snapshot back.
#include "app/main_form.h"
#include "selection/clipboard.h"
#include "selection/selection_frames.h"

namespace {

bool HasSelection(const TMainForm& f) {
  return f.SelLeft != 0 || f.SelTop != 0 || f.SelRight != 0 || f.SelBottom != 0;
}

// Puts the selected pixels of the paper, without frames, on the clipboard.
// Whatever of the selection lies beyond the paper comes out white; a
// selection with no width or height leaves the clipboard as it was.
void CopySelectionToClipboard(TMainForm& f) {
  TBitmap picture(f.SelRight - f.SelLeft, f.SelBottom - f.SelTop, clWhite);
  WipeSelectionFrames(f);
  TCanvas(&picture).CopyRect({0, 0, picture.Width(), picture.Height()}, f.Hanshi->Picture(),
                             {f.SelLeft, f.SelTop, f.SelRight, f.SelBottom});
  PutClipboardImage(picture);
}

}  // namespace

void TMainForm::EditCopy() {
  if (!HasSelection(*this)) return;
  CopySelectionToClipboard(*this);
  SelectionReset();
}

void TMainForm::EditCut() {
  if (!HasSelection(*this)) return;
  EndPendingTail();
  CopySelectionToClipboard(*this);
  *UndoBitmap = Hanshi->Picture();  // Undo brings the selected pixels back
  TCanvas& canvas = Hanshi->Canvas();
  canvas.Pen.Color = clWhite;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = clWhite;
  canvas.Rectangle(SelLeft, SelTop, SelRight, SelBottom);  // the pen's width whitens a margin
  SelectionReset();
}

void TMainForm::EditPaste() {
  if (!ClipboardOffersImage()) return;
  EndPendingTail();
  struct ReleaseOnExit {
    std::unique_ptr<TBitmap>& bitmap;
    ~ReleaseOnExit() { bitmap.reset(); }
  } release{PasteBitmap};
  PasteBitmap = std::make_unique<TBitmap>(ReadClipboardImage());
  // Frames come off first: a later restore of the snapshot, which predates
  // the paste, would otherwise take the paste away with them.
  WipeSelectionFrames(*this);
  Hanshi->Canvas().Draw(0, 0, *PasteBitmap);
}

void TMainForm::EditUndo() {
  EndPendingTail();
  Hanshi->Canvas().Draw(0, 0, *UndoBitmap);
  ForgetSelectAllFrameWithin(*this, UndoBitmap->Width(), UndoBitmap->Height());
}
