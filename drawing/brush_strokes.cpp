// The brush: press, movement and release on the paper. A stroke is one
// segment per pointer movement; its width swells over the first movements
// (the ramp), then follows the pointer's speed, and after a release with a
// full ramp and "ハネ・ハライ" ticked runs on as a tail one pixel thinner per
// movement.
#include <QCheckBox>

#include "app/main_form.h"
#include "core/stroke_width.h"

void TMainForm::HanshiMouseDown(TMouseButton /*Button*/, int X, int Y) {
  TCanvas& canvas = Hanshi->Canvas();
  TakeSelectionFramesOff();         // no frame goes into the snapshot
  *UndoBitmap = Hanshi->Picture();  // undo snapshot: shares the pixels until either changes
  canvas.Pen.SetWidth(5);
  StrokeWidth = 0;
  LastX = X, LastY = Y;
  StrokeState = ssStroke;
}

void TMainForm::HanshiMouseMove(int X, int Y) {
  if (StrokeState != ssIdle) {
    if (SelectMode) {
      SelectionDragStep(X, Y);
      return;
    }
    ClearSelectionRect();    // ink drops any selection
    RemoveSelectAllFrame();  // a tail after select all: the frame comes off first
    const double d = PointerDistance(LastX, LastY, X, Y);
    TCanvas& canvas = Hanshi->Canvas();
    canvas.MoveTo(LastX, LastY);
    canvas.Pen.Color = InkColor;
    if (StrokeState == ssStroke && StrokeWidth < BrushSize) {  // ramp
      canvas.Pen.SetWidth(StrokeWidth);
      StrokeWidth += BrushSize / 10;
    } else if (StrokeState == ssStroke) {  // speed; a negative width keeps the last one
      canvas.Pen.SetWidth(SpeedWidth(d, BrushSize));
    } else {  // tail
      canvas.Pen.SetWidth(StrokeWidth);
      if (StrokeWidth <= 1)
        StrokeState = ssIdle;
      else
        StrokeWidth -= 1;
    }
    canvas.LineTo(X, Y);
  }
  StatusBar1->SetPanelNumber(0, " X = ", X);
  StatusBar1->SetPanelNumber(1, " Y = ", Y);
  LastX = X, LastY = Y;
}

void TMainForm::HanshiMouseUp(TMouseButton /*Button*/, int X, int Y) {
  if (SelectMode) SelectionReleaseStep(X, Y);
  StrokeState = (StrokeWidth == BrushSize && CheckBox1->isChecked()) ? ssTail : ssIdle;
}

// A tail belongs to the sheet and the pointer path it began on: a command
// that replaces the paper's content, or the pointer leaving the paper, ends
// it, so that neither a new sheet nor a line from the exit to the re-entry
// point gets the rest of it. A held stroke goes on.
void TMainForm::EndPendingTail() {
  if (StrokeState == ssTail) StrokeState = ssIdle;
}

void TMainForm::HanshiMouseLeave() {
  EndPendingTail();
}
