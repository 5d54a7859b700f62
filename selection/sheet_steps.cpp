// The 半紙's undo and redo: the history of its steps (core/sheet_history.h)
// as the commands and strokes make them. A step is committed when the next
// one begins (a press, a command that draws, Undo, Redo, a save) and only
// while no selection frame is on the paper, so that neither the history
// nor what it gives back ever holds a frame. The window paper keeps its
// one-level undo (clipboard_undo.cpp) and none of this.
#include <QAction>
#include <QTimer>

#include "app/application.h"
#include "app/main_form.h"
#include "practice/tehon.h"

void TMainForm::StartSheetHistory() {
  History.Clear();
  SavedState = History.State();
  PrepareSnapshotStoresSoon();
  if (!OnHanshi()) {
    StepBase = TBitmap();
    return;
  }
  // A lazy copy: the tiles the next step draws on are copied as it does.
  StepBase = Hanshi->Canvas().MarkedBitmap().LazyCopy(std::move(StepBase));
  Hanshi->Canvas().StartStep();
  UpdateUndoItems();
}

// The next press's snapshots (the undo bitmap and, on the 半紙, the step's
// base) copy the tiles the stroke first draws on into their stores. A
// fresh store's pages would come from the kernel one fault at a time in
// the press and the first segments, milliseconds on a large paper: once
// the program is idle they are put in place instead, in the stores the
// press reuses or in the one made ready for it.
void TMainForm::PrepareSnapshotStoresSoon() {
  QTimer::singleShot(0, this, [this] {
    RunHandler([this] {
      if (!UndoBitmap) return;  // the form is going
      const TBitmap& paper = Hanshi->Sheet();
      if (OnHanshi()) StepBase.PrepareStore();
      // The press reuses the undo bitmap's store when it has the paper's
      // size and nothing else holds it (the kept strokes' first snapshot
      // may, until the first stroke).
      const bool reused = UndoBitmap->Width() == paper.Width() &&
                          UndoBitmap->Height() == paper.Height() &&
                          !StrokesStartSnapshot.SharesStoreWith(*UndoBitmap);
      if (reused)
        UndoBitmap->PrepareStore();
      else
        TBitmap::MakeStoreReady(std::size_t(paper.Width()) * std::size_t(paper.Height()));
    });
  });
}

void TMainForm::CommitSheetStep() {
  if (!OnHanshi()) return;
  TCanvas& canvas = Hanshi->Canvas();
  const TBitmap& sheet = Hanshi->Sheet();
  if (!StepBase.Empty() && History.Push(StepBase, sheet, canvas.StepTiles()))
    Tehon->StepKept(History.State());  // 添削's strokes follow the history
  StepBase = canvas.MarkedBitmap().LazyCopy(std::move(StepBase));
  canvas.StartStep();
}

void TMainForm::UpdateUndoItems() {
  if (!OnHanshi()) {
    EditUndoItem->setEnabled(true);  // the window paper's undo as it always was
    EditRedoItem->setEnabled(false);
    return;
  }
  // A step not committed yet can be undone once it changed something.
  const bool pending = !StepBase.Empty() && !Hanshi->Canvas().StepTiles().empty();
  EditUndoItem->setEnabled(History.CanUndo() || pending);
  EditRedoItem->setEnabled(History.CanRedo() && !pending);
}

// Undo and Redo on the 半紙: frames off and the running step committed,
// then the step's tiles swapped back into the sheet.
void TMainForm::StepSheetHistory(bool back) {
  EndPendingTail();
  WipeSelectionFrames();
  ClearSelectionRect();
  CommitSheetStep();
  TCanvas& canvas = Hanshi->Canvas();
  TBitmap& sheet = canvas.MarkedBitmap();  // each tile swapped is marked below
  const std::uint64_t before = History.State();
  const std::vector<TRect> changed = back ? History.Undo(sheet) : History.Redo(sheet);
  // 添削 judges what the sheet shows: the strokes of the step go or come back.
  if (History.State() != before) {
    if (back)
      Tehon->StepUndone(before);
    else
      Tehon->StepRedone(History.State());
  }
  for (const TRect& r : changed) canvas.MarkChanged(r);
  StepBase = canvas.MarkedBitmap().LazyCopy(std::move(StepBase));
  canvas.StartStep();
  UpdateUndoItems();
}

void TMainForm::EditRedo() {
  if (OnHanshi()) StepSheetHistory(false);
}
