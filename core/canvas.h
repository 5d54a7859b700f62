// The drawing surface of a bitmap: pen, brush, pen position and the few
// operations the program draws with. Pure C++.
//
// Semantics the handlers rely on:
// - Pixels are replaced, never blended; everything outside the bitmap is
//   clipped, whatever the coordinates (the full int range is safe).
// - Pen width: negative is ignored, 0 and 1 draw one-pixel lines (start
//   painted, end not), w >= 2 paints every pixel whose centre lies within w/2
//   of the segment (a band with round ends).
// - Brush: solid, or a diagonal cross-hatch fixed to the bitmap's origin and
//   drawn transparently (only hatch pixels are painted).
// - Every change is added to a dirty rectangle that the screen side collects
//   with TakeDirty(), so only what changed is repainted.
// - The canvas also knows which tiles changed since the last snapshot and
//   since the last fill of the whole bitmap: drawing a snapshot back and
//   filling it again touch only those tiles (and mark only them dirty).
#pragma once

#include <vector>

#include "core/bitmap.h"
#include "core/changed_tiles.h"

enum TBrushStyle { bsSolid, bsDiagCross };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  // A negative width is ignored and the pen keeps its width.
  void SetWidth(int w) {
    if (w >= 0) Width = w;
  }
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

struct TPoint {
  int X = 0, Y = 0;
  bool operator==(const TPoint&) const = default;
};

// True when pixel (x, y) lies on the 8-pixel diagonal cross-hatch.
inline bool OnDiagCross(int x, int y) {
  return ((x + y) & 7) == 0 || ((x - y) & 7) == 0;
}

class TCanvas {
 public:
  // The canvas draws on *target, which must outlive it. A new canvas has a
  // black pen one pixel wide, a solid white brush and the pen position (0, 0).
  explicit TCanvas(TBitmap* target) : bitmap_(target) {}

  TPen Pen;
  TBrush Brush;

  // Write access for anyone: the canvas no longer knows what changed since
  // a snapshot or a fill, and Undo or the next fill touch everything again.
  TBitmap& Bitmap() {
    ForgetChanges();
    return *bitmap_;
  }
  const TBitmap& Bitmap() const { return *bitmap_; }
  // Write access for a writer that reports every pixel it changes with
  // MarkChanged.
  TBitmap& MarkedBitmap() { return *bitmap_; }
  // The caller made every pixel `pixel` (a new white sheet): the next fill
  // in that colour touches only what changes from now on.
  void KnowFilled(std::uint32_t pixel) {
    Track();
    since_fill_.Start(bitmap_->Width(), bitmap_->Height());
    fill_pixel_ = pixel;
  }
  void ForgetChanges() {
    untracked_ = {};
    since_snapshot_.Forget();
    since_fill_.Forget();
    since_step_.Forget();
  }
  // The tiles changed since StartStep, as rectangles (the whole bitmap when
  // they are not known): what a step of the sheet's history may have changed.
  void StartStep();
  std::vector<TRect> StepTiles();

  TPoint PenPos() const { return pen_pos_; }
  void MoveTo(int x, int y) { pen_pos_ = {x, y}; }
  // One segment with the pen from the pen position to (x, y), which then
  // becomes the pen position.
  void LineTo(int x, int y);
  // A one-pixel frame just inside r, painted with the brush.
  void FrameRect(const TRect& r);
  // Interior filled with the brush, outline drawn with the pen.
  void Rectangle(int x1, int y1, int x2, int y2);
  // Copies the whole of src with its top-left pixel at (x, y).
  void Draw(int x, int y, const TBitmap& src);
  // The bitmap as it is now (an undo snapshot), as a lazy copy: no pixel
  // is copied now, a tile only when the canvas first draws there. Drawn
  // back later with DrawBack, only the tiles changed since are copied.
  // `recycle` (the snapshot before, say) lends its store when no one else
  // holds it.
  TBitmap Snapshot(TBitmap recycle = {});
  // Draws a snapshot over the bitmap at (0, 0), as Draw does; one that
  // Snapshot() gave, of the bitmap's size, by copying only the tiles
  // changed since.
  void DrawSnapshot(const TBitmap& snapshot);
  // Copies srcRect of src into dest; equal sizes copy pixel for pixel, other
  // sizes are scaled by nearest pixel. Parts of srcRect outside src leave the
  // destination pixels as they were.
  void CopyRect(const TRect& dest, const TBitmap& src, const TRect& srcRect);
  // Fills the whole bitmap with the current brush: a solid colour, or the
  // hatch in the brush colour on a white ground.
  void FillWithBrush();
  // Gives the bitmap a new size, the old pixels at the top-left corner. What
  // falls beyond the new edges is kept beside the bitmap and comes back when
  // it grows over that area again; area it never covered is white. Pen,
  // brush and pen position stay. Nothing happens when the size is unchanged;
  // a failure leaves the bitmap and what is kept as they were.
  void Resize(int width, int height);
  // Draws a snapshot of the bitmap back at (0, 0): over the bitmap, and over
  // what is kept beyond its edges as far as the snapshot reaches there.
  void DrawBack(const TBitmap& snapshot);
  // Drops what is kept beyond the edges: the picture starts afresh at the
  // bitmap's current size.
  void ForgetBeyond() { beyond_ = TBitmap(); }
  // Takes over what another canvas keeps beyond the edges of its bitmap, when
  // this canvas's bitmap has the same size (the same picture, reloaded).
  void AdoptBeyond(TCanvas& other);
  // What is kept: a bitmap whose pixels outside the current size are the
  // picture's there; empty when nothing lies beyond.
  const TBitmap& Beyond() const { return beyond_; }

  // The area changed since the last call, and forgets it.
  TRect TakeDirty();
  // The same as rectangles that do not overlap where a whole-sheet change
  // touched only some tiles; one rectangle otherwise.
  std::vector<TRect> TakeDirtyRects();
  // Whether TakeDirtyRects would give more than one rectangle.
  bool DirtyInPieces() const { return !dirty_rects_.empty(); }
  TRect Dirty() const;
  // Adds r to the dirty rectangle: for pixels written into the bitmap
  // directly rather than through the canvas.
  void MarkChanged(const TRect& r) { MarkDirty(r); }
  // Whether the pixels outside the tiles changed since the last fill of the
  // whole bitmap are known to hold that fill's pixel: then *pixel is it and
  // *changed those tiles (a screen shows the rest as one colour).
  bool KnownFill(std::uint32_t* pixel, std::vector<TRect>* changed);

 private:
  void MarkDirty(const TRect& r);
  // Adds what was marked since the last call to the changed tiles: once per
  // event rather than once per mark.
  void Track();
  // Resize's pixels: the new bitmap and what is kept beyond it.
  void ResizeBitmap(int width, int height);
  // Marks tile rectangles dirty one by one, not as their union.
  void MarkDirtyRects(const std::vector<TRect>& rects);
  // Every pixel of the bitmap becomes `pixel`.
  void FillAll(std::uint32_t pixel);
  // Whether the bitmap is this size and these tiles are known for it.
  bool Knows(const TChangedTiles& tiles) const {
    return tiles.KnownFor(bitmap_->Width(), bitmap_->Height());
  }
  void ThinLine(int x0, int y0, int x1, int y1, std::uint32_t pixel);
  void WideLine(int x0, int y0, int x1, int y1, int width, std::uint32_t pixel);
  void FillRect(TRect r, std::uint32_t pixel);
  const std::vector<int>& DiscHalfWidths(int width);

  TBitmap* bitmap_;
  // As large as the largest size since the picture began (or empty); only
  // its pixels outside the bitmap's current size mean anything.
  TBitmap beyond_;
  TPoint pen_pos_;
  TRect dirty_;
  std::vector<TRect> dirty_rects_;  // tile rectangles, besides dirty_
  TRect untracked_;                 // marked, not yet in the changed tiles
  // Tiles changed since Snapshot() shared the store named snapshot_.
  TChangedTiles since_snapshot_;
  TBitmap::TStoreId snapshot_;
  // Tiles changed since StartStep().
  TChangedTiles since_step_;
  // Tiles changed since the whole bitmap was filled with fill_pixel_.
  TChangedTiles since_fill_;
  std::uint32_t fill_pixel_ = 0;
  // since_fill_ and fill_pixel_ as they were at Snapshot(): true again of
  // the bitmap once the snapshot is drawn back.
  TChangedTiles snapshot_fill_;
  std::uint32_t snapshot_fill_pixel_ = 0;
  // Half-widths of a disc of diameter w per row offset, cached by w.
  std::vector<std::vector<int>> disc_cache_;
  // Left and right ends of the rows of the wide segment being drawn; kept to
  // spare an allocation per segment.
  std::vector<int> span_left_, span_right_;
};
