// Rectangle selection: the mode switch, the rubber-band frame that the
// pointer handlers hand each movement and the release to, and select all.
//
// The frames are drawn straight into the paper. How they come off again:
// - Frames of the drag and release steps are counted in SelFrameCount, and
//   while the mode is on and the count is above 0 the undo snapshot is the
//   paper without them: the press that starts a selection takes it, and the
//   drag step draws it back before every new frame. Two things would break
//   that and are dealt with when the mode is entered: a count left over from
//   a mode that New or Open cut short (New whitened those frames away, so the
//   count drops to 0), and a tail still running, whose movements reach the
//   drag step with no press before them (the snapshot is taken then).
// - Select all draws its frame with no snapshot, in the mode or not, so it
//   keeps what lay under its hatch pixels instead; wiping gives those back
//   wherever the paper still shows the frame's black. That record belongs to
//   the sheet it was taken from: whatever draws on the paper takes the frame
//   off first (a press, ink, Copy, Cut, Paste, leaving the mode), and
//   whatever replaces the paper under it forgets it (New, Undo within the
//   snapshot's area); a shrink takes it off what falls beyond the new edges,
//   which the paper keeps for a later growth. So a position already
//   kept still lies under the frame, and a second select all keeps it.
#include <algorithm>
#include <map>
#include <utility>

#include "app/main_form.h"

// Keeps the pixels that a hatched frame along the edges of the paper is
// about to paint. Positions already kept lie under an earlier such frame.
void TMainForm::RememberUnderEdgeFrame(const TBitmap& paper) {
  auto& under = SelectAllUnder;
  const int w = paper.Width(), h = paper.Height();
  auto keep = [&](int x, int y) {
    if (OnDiagCross(x, y)) under.try_emplace({x, y}, paper.Pixel(x, y));
  };
  for (int x = 0; x < w; ++x) keep(x, 0), keep(x, h - 1);
  for (int y = 0; y < h; ++y) keep(0, y), keep(w - 1, y);
}

void TMainForm::RestoreUnderEdgeFrame() {
  auto& under = SelectAllUnder;
  if (under.empty()) return;
  TBitmap& paper = Hanshi->Picture();
  for (const auto& [at, pixel] : under) {
    const auto [x, y] = at;
    if (x < paper.Width() && y < paper.Height() && paper.Pixel(x, y) == ToPixel(clBlack))
      paper.MutableRow(y)[x] = pixel;
  }
  under.clear();
  Hanshi->update();  // written past the canvas: repaint the whole paper
}

void TMainForm::WipeSelectionFrames() {
  if (SelectMode && SelFrameCount > 0) Hanshi->Canvas().Draw(0, 0, *UndoBitmap);
  RestoreUnderEdgeFrame();
  SelFrameCount = 0;
}

void TMainForm::RemoveSelectAllFrame() {
  RestoreUnderEdgeFrame();
}

void TMainForm::ForgetSelectAllFrameWithin(int width, int height) {
  std::erase_if(SelectAllUnder, [&](const auto& entry) {
    return entry.first.first < width && entry.first.second < height;
  });
}

void TMainForm::ForgetSelectAllFrame() {
  SelectAllUnder.clear();
}

void TMainForm::WipeSelectionFramesBeyond(int width, int height) {
  TCanvas& canvas = Hanshi->Canvas();
  TBitmap& paper = canvas.Bitmap();
  if (SelectMode && SelFrameCount > 0) {
    const TRect right{width, 0, paper.Width(), paper.Height()};
    const TRect below{0, height, std::min(width, paper.Width()), paper.Height()};
    canvas.CopyRect(right, *UndoBitmap, right);
    canvas.CopyRect(below, *UndoBitmap, below);
  }
  std::erase_if(SelectAllUnder, [&](const auto& entry) {
    const auto [x, y] = entry.first;
    if (x < width && y < height) return false;
    if (x < paper.Width() && y < paper.Height() && paper.Pixel(x, y) == ToPixel(clBlack))
      paper.MutableRow(y)[x] = entry.second;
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

void TMainForm::SpeedButton8Click() {
  if (!SelectMode) {
    SpeedButton8->AllowAllUp = false;
    SpeedButton8->SetDown(true);
    StatusBar1->SetPanelText(2, QStringLiteral("矩形選択"));
    SelectMode = true;
    Hanshi->SetCursorNumber(TScreenCursors::crDefault);
    SelFrameCount = 0;  // frames counted before a New or Open are gone
    if (StrokeState != ssIdle)
      *UndoBitmap = Hanshi->Picture();  // a tail: drag steps without a press
  } else {
    WipeSelectionFrames();
    SelectionReset();
  }
}

void TMainForm::SelectionDragStep(int X, int Y) {
  TCanvas& canvas = Hanshi->Canvas();
  canvas.Draw(0, 0, *UndoBitmap);  // wipes the previous frame
  NormaliseSelection(X, Y);
  ++SelFrameCount;
  DrawSelectionFrame();
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = clWhite;
}

void TMainForm::SelectionReleaseStep(int X, int Y) {
  NormaliseSelection(X, Y);
  ++SelFrameCount;
  DrawSelectionFrame();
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
  const TBitmap& paper = Hanshi->Picture();
  SelLeft = 0, SelTop = 0, SelRight = paper.Width(), SelBottom = paper.Height();
  RememberUnderEdgeFrame(paper);
  DrawSelectionFrame();
}
