// Rectangle selection: the mode switch, the rubber-band frame that the
// pointer handlers hand each movement and the release to, and select all.
//
// The frames are drawn straight into the paper. How they come off again:
// - Frames of the drag and release steps are counted in SelFrameCount, and
//   while the mode is on and the count is above 0 the undo snapshot is the
//   paper without them: the press that starts a selection takes it, and the
//   drag step draws it back before every new frame. Whatever turns the mode
//   off takes them off first (leaving the mode, Copy, Cut, Open) or replaces
//   the whole sheet (New), so outside the mode no counted frame is on the
//   paper. Two things would break the snapshot's part and are dealt with
//   when the mode is entered: a count left over from a mode that New or Open
//   cut short (those frames are gone, so the count drops to 0), and a stroke
//   or tail still running, whose movements reach the drag step with no press
//   before them (the snapshot is taken then). Where the window has grown
//   since the snapshot was taken, the snapshot cannot wipe a frame: there
//   the frame is kept as select all's is.
// - Select all draws its frame with no snapshot, in the mode or not, so it
//   keeps what lay under its hatch pixels instead (UnderFrames); wiping gives
//   those back wherever the paper still shows the frame's black. The undo
//   snapshot never holds that frame: wherever the snapshot is drawn back,
//   the frame is gone and its record there is forgotten. The record belongs
//   to the sheet it was taken from: whatever else draws on the paper takes
//   the frame off first (a press, ink, Copy, Cut, Paste, leaving the mode),
//   and whatever replaces the paper under it forgets it (New); a shrink takes
//   every frame off what falls beyond the new edges, which the paper keeps
//   for a later growth. So a position already kept still lies under the
//   frame, and a second select all keeps it.
#include <algorithm>
#include <map>
#include <utility>

#include "app/main_form.h"

// Keeps what lies under the hatch pixels that the frame of `r` is about to
// paint on `paper`, except inside `skip`. Positions already kept lie under
// an earlier frame.
void TMainForm::KeepUnderFrame(const TBitmap& paper, const TRect& r, const TRect& skip) {
  if (r.IsEmpty()) return;
  const int w = paper.Width(), h = paper.Height();
  auto keep = [&](int x, int y) {
    const bool skipped = x >= skip.Left && x < skip.Right && y >= skip.Top && y < skip.Bottom;
    if (x >= 0 && y >= 0 && x < w && y < h && !skipped && OnDiagCross(x, y))
      UnderFrames.try_emplace({x, y}, paper.Pixel(x, y));
  };
  const int right = r.Right - 1, bottom = r.Bottom - 1;
  for (int x = std::max(r.Left, 0); x <= std::min(right, w - 1); ++x)
    keep(x, r.Top), keep(x, bottom);
  for (int y = std::max(r.Top, 0); y <= std::min(bottom, h - 1); ++y)
    keep(r.Left, y), keep(right, y);
}

// Gives back, in `paper`, the kept pixels wherever it still shows the
// frames' black.
void TMainForm::GiveBackUnderFrames(TBitmap& paper) const {
  for (const auto& [at, pixel] : UnderFrames) {
    const auto [x, y] = at;
    if (x < paper.Width() && y < paper.Height() && paper.Pixel(x, y) == ToPixel(clBlack))
      paper.MutableRow(y)[x] = pixel;
  }
}

void TMainForm::RestoreUnderFrames() {
  if (UnderFrames.empty()) return;
  TCanvas& canvas = Hanshi->Canvas();
  GiveBackUnderFrames(canvas.MarkedBitmap());
  // Written past the canvas's drawing: the canvas is told which pixels, so
  // that Undo and New know them changed and the repaint after the handler
  // shows them.
  for (const auto& entry : UnderFrames) {
    const auto [x, y] = entry.first;
    canvas.MarkChanged({x, y, x + 1, y + 1});
  }
  UnderFrames.clear();
}

TBitmap TMainForm::PaperWithoutSelectAllFrame() const {
  TBitmap paper = Hanshi->Sheet();  // shares the pixels until one is given back
  GiveBackUnderFrames(paper);
  return paper;
}

void TMainForm::DrawSnapshotBack() {
  Hanshi->Canvas().DrawSnapshot(*UndoBitmap);  // only what the frames changed
  ForgetSelectAllFrameWithin(UndoBitmap->Width(), UndoBitmap->Height());
}

void TMainForm::TakeSelectionFramesOff() {
  if (SelectMode && SelFrameCount > 0) DrawSnapshotBack();
  RestoreUnderFrames();  // what the snapshot does not reach
}

void TMainForm::WipeSelectionFrames() {
  TakeSelectionFramesOff();
  SelFrameCount = 0;
}

void TMainForm::RemoveSelectAllFrame() {
  RestoreUnderFrames();
}

void TMainForm::ForgetSelectAllFrameWithin(int width, int height) {
  std::erase_if(UnderFrames, [&](const auto& entry) {
    return entry.first.first < width && entry.first.second < height;
  });
}

void TMainForm::ForgetSelectAllFrame() {
  UnderFrames.clear();
}

void TMainForm::WipeSelectionFramesBeyond(int width, int height) {
  TCanvas& canvas = Hanshi->Canvas();
  TBitmap& paper = canvas.MarkedBitmap();  // each pixel given back is marked
  if (SelectMode && SelFrameCount > 0) {
    const TRect right{width, 0, paper.Width(), paper.Height()};
    const TRect below{0, height, std::min(width, paper.Width()), paper.Height()};
    canvas.CopyRect(right, *UndoBitmap, right);
    canvas.CopyRect(below, *UndoBitmap, below);
  }
  std::erase_if(UnderFrames, [&](const auto& entry) {
    const auto [x, y] = entry.first;
    if (x < width && y < height) return false;
    if (x < paper.Width() && y < paper.Height() && paper.Pixel(x, y) == ToPixel(clBlack)) {
      paper.MutableRow(y)[x] = entry.second;
      canvas.MarkChanged({x, y, x + 1, y + 1});
    }
    return true;
  });
}

// The rectangle between the anchor (LastX, LastY) and the pointer.
void TMainForm::NormaliseSelection(int X, int Y) {
  if (X < LastX)
    SelLeft = X, SelRight = LastX;
  else
    SelLeft = LastX, SelRight = X;
  if (Y < LastY)
    SelTop = Y, SelBottom = LastY;
  else
    SelTop = LastY, SelBottom = Y;
}

// A one-pixel border along the rectangle in the black diagonal-cross hatch.
void TMainForm::DrawSelectionFrame() {
  TCanvas& canvas = Hanshi->Canvas();
  canvas.Brush.Style = bsDiagCross;
  canvas.Brush.Color = clBlack;
  canvas.FrameRect({SelLeft, SelTop, SelRight, SelBottom});
}

// The frame of a selection step. Where the paper has grown beyond the
// snapshot since it was taken, drawing the snapshot back cannot wipe the
// frame: what lies under it there is kept as under select all's frame.
void TMainForm::DrawCountedFrame() {
  KeepUnderFrame(Hanshi->Sheet(), {SelLeft, SelTop, SelRight, SelBottom},
                 {0, 0, UndoBitmap->Width(), UndoBitmap->Height()});
  DrawSelectionFrame();
}

void TMainForm::SpeedButton8Click() {
  if (!SelectMode) {
    SpeedButton8->AllowAllUp = false;
    SpeedButton8->SetDown(true);
    StatusBar1->SetPanelText(2, QStringLiteral("矩形選択"));
    SelectMode = true;
    Hanshi->SetCursorNumber(TScreenCursors::crDefault);
    SelFrameCount = 0;          // frames counted before a New or Open are gone
    if (StrokeState != ssIdle)  // drag steps without a press: the snapshot is taken now
      *UndoBitmap = PaperWithoutSelectAllFrame();
  } else {
    WipeSelectionFrames();
    SelectionReset();
  }
}

void TMainForm::SelectionDragStep(int X, int Y) {
  DrawSnapshotBack();    // wipes the previous frame
  RestoreUnderFrames();  // and what of it lies beyond the snapshot
  NormaliseSelection(X, Y);
  ++SelFrameCount;
  DrawCountedFrame();
  TCanvas& canvas = Hanshi->Canvas();
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = clWhite;
}

void TMainForm::SelectionReleaseStep(int X, int Y) {
  NormaliseSelection(X, Y);
  ++SelFrameCount;
  DrawCountedFrame();
  Hanshi->Canvas().Brush.Color = clWhite;
}

void TMainForm::SelectionReset() {
  SpeedButton8->AllowAllUp = true;
  SpeedButton8->SetDown(false);
  StatusBar1->SetPanelText(2, QString());
  SelectMode = false;
  Hanshi->SetCursorNumber(crBrush);
  SelFrameCount = 0;
  ClearSelectionRect();
}

void TMainForm::N6Click() {
  const TBitmap& paper = Hanshi->Sheet();
  SelLeft = 0, SelTop = 0, SelRight = paper.Width(), SelBottom = paper.Height();
  KeepUnderFrame(paper, {SelLeft, SelTop, SelRight, SelBottom}, {});
  DrawSelectionFrame();
}
