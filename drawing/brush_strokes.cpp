// The brush: press, movement and release on the paper. A stroke is one
// segment per pointer movement; its width swells over the first 80 ms of the
// stroke (the ramp), then follows the pointer's speed, and after a release
// with a full ramp and "ハネ・ハライ" ticked runs on as a tail one pixel
// thinner per 8 ms, while the pointer keeps moving. Time is counted in 8 ms
// ticks of the events' own times (core/brush_clock.h), so events 8 ms apart
// draw one step, one speed distance and one tail pixel each. A pen's
// pressure scales every width.
//
// With the ink brush chosen, the same handlers pass the press, movements and
// release to its stroke (core/ink_brush.h) with the brush clock's time and a
// pen's tilt and rotation, which hold its tip, and mark what it inked for
// repainting. The classic brush has no tip: the angles do not touch it.
#include <QCheckBox>

#include "app/main_form.h"
#include "core/stroke_width.h"
#include "practice/tehon.h"

void TMainForm::HanshiMouseDown(TMouseButton /*Button*/, int X, int Y, TPointerInfo Pointer) {
  // The written model keeps the learner's strokes for 添削; a press ends
  // what it shows.
  if (SelectMode)
    Tehon->Input();
  else
    Tehon->Press(X, Y);
  BrushClock.Event(Pointer.TimeMs, false);
  BrushClock.StartStroke();
  TCanvas& canvas = Hanshi->Canvas();
  TakeSelectionFramesOff();  // no frame goes into the snapshot
  CommitSheetStep();         // on the 半紙 the stroke before is a step of its own
  // The undo snapshot: copies a tile only as the stroke first draws there,
  // and Undo then copies back only what the stroke changed. The snapshot
  // before lends its store.
  *UndoBitmap = canvas.Snapshot(std::move(*UndoBitmap));
  canvas.Pen.SetWidth(5);
  StrokeWidth = 0;
  LastX = X, LastY = Y;
  StrokeState = ssStroke;
  InkBrush.End();
  if (BrushModel == bmSumi && !SelectMode) {
    ClearSelectionRect();  // ink drops any selection
    RemoveSelectAllFrame();
    StrokePressure = Pointer.Pressure;
    const TInkSettings ink{BrushSize, InkColor, InkDensity, CheckBox1->isChecked()};
    InkBrush.HoldPen(Pointer);
    canvas.MarkChanged(InkBrush.Press(canvas.MarkedBitmap(), ink, X, Y, BrushClock.Now(),
                                      Pointer.Pressure, UndoBitmap.get()));
  }
  if (OnHanshi()) UpdateUndoItems();
}

// A movement of the ink brush's stroke.
void TMainForm::InkBrushMove(int X, int Y, TPointerInfo Pointer) {
  ClearSelectionRect();
  RemoveSelectAllFrame();
  StrokePressure = Pointer.Pressure;
  TCanvas& canvas = Hanshi->Canvas();
  InkBrush.HoldPen(Pointer);
  canvas.MarkChanged(
      InkBrush.Move(canvas.MarkedBitmap(), X, Y, BrushClock.Now(), Pointer.Pressure));
}

void TMainForm::HanshiMouseMove(int X, int Y, TPointerInfo Pointer) {
  if (!SelectMode) Tehon->Drag(X, Y);
  const TBrushGap gap = BrushClock.Event(Pointer.TimeMs, true);
  if (StrokeState == ssTail && gap.Raw > kTailRestMs) StrokeState = ssIdle;  // the hand rested
  if (StrokeState != ssIdle && !SelectMode && InkBrush.Active()) {
    InkBrushMove(X, Y, Pointer);
  } else if (StrokeState != ssIdle) {
    if (SelectMode) {
      SelectionDragStep(X, Y);
      return;
    }
    ClearSelectionRect();    // ink drops any selection
    RemoveSelectAllFrame();  // a tail after select all: the frame comes off first
    if (StrokeState == ssStroke) StrokePressure = Pointer.Pressure;  // a tail keeps the last one
    // The path the pointer covered in the last 8 ms: for events 8 ms apart,
    // this segment's length.
    const double d = BrushClock.PathPerTick(PointerDistance(LastX, LastY, X, Y), gap);
    TCanvas& canvas = Hanshi->Canvas();
    canvas.MoveTo(LastX, LastY);
    canvas.Pen.Color = InkColor;
    if (StrokeState == ssStroke && StrokeWidth < BrushSize) {  // ramp: a step per tick
      canvas.Pen.SetWidth(PressedWidth(StrokeWidth, StrokePressure));
      for (int ticks = BrushClock.Ticks(gap); ticks > 0 && StrokeWidth < BrushSize; --ticks)
        StrokeWidth += BrushSize / 10;
    } else if (StrokeState == ssStroke) {  // speed; a negative width keeps the last one
      canvas.Pen.SetWidth(PressedWidth(SpeedWidth(d, BrushSize), StrokePressure));
    } else {  // tail: a pixel thinner per tick
      canvas.Pen.SetWidth(PressedWidth(StrokeWidth, StrokePressure));
      for (int ticks = BrushClock.Ticks(gap); ticks > 0 && StrokeState == ssTail; --ticks) {
        if (StrokeWidth <= 1)
          StrokeState = ssIdle;
        else
          StrokeWidth -= 1;
      }
    }
    canvas.LineTo(X, Y);
  }
  StatusBar1->SetPanelNumber(0, " X = ", X);
  StatusBar1->SetPanelNumber(1, " Y = ", Y);
  LastX = X, LastY = Y;
}

void TMainForm::HanshiMouseUp(TMouseButton /*Button*/, int X, int Y, TPointerInfo Pointer) {
  Tehon->Release(X, Y);
  BrushClock.Event(Pointer.TimeMs, false);
  BrushClock.StartTail();
  if (SelectMode) SelectionReleaseStep(X, Y);
  if (InkBrush.Active()) {
    // The ink brush's stroke ends here, its sweep drawn now: no tail waits.
    if (SelectMode) {
      InkBrush.End();
    } else {
      TCanvas& canvas = Hanshi->Canvas();
      InkBrush.HoldPen(Pointer);
      canvas.MarkChanged(InkBrush.Release(canvas.MarkedBitmap(), X, Y, BrushClock.Now()));
    }
    StrokeState = ssIdle;
    if (OnHanshi()) UpdateUndoItems();
    return;
  }
  StrokeState = (StrokeWidth == BrushSize && CheckBox1->isChecked()) ? ssTail : ssIdle;
  if (OnHanshi()) UpdateUndoItems();
}

// A tail belongs to the sheet and the pointer path it began on: a command
// that replaces the paper's content, or the pointer leaving the paper, ends
// it, so that neither a new sheet nor a line from the exit to the re-entry
// point gets the rest of it. A held stroke goes on (in a script: in the
// window the paper ends a held stroke before any command runs); an ink
// stroke held while the paper's content is replaced lays its ink over the
// new content from its next event on, not over the paper it was pressed on.
void TMainForm::EndPendingTail() {
  if (StrokeState == ssTail) StrokeState = ssIdle;
  InkBrush.PaperReplaced();
}

void TMainForm::HanshiMouseLeave() {
  if (StrokeState == ssTail) StrokeState = ssIdle;
}
