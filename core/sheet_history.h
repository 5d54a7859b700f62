// The undo and redo history of a sheet that behaves like a document: each
// step keeps only the tiles it changed, as the pixels they held on the other
// side of the step. Undoing a step swaps those pixels with the sheet's, so
// the step then holds what redoing it puts back; no step keeps a copy of the
// whole sheet. The history is bounded in bytes: past the bound the oldest
// steps go first. Pure C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/bitmap.h"

class TSheetHistory {
 public:
  // 64 MB of kept pixels.
  static constexpr std::size_t kDefaultBound = std::size_t{64} << 20;

  explicit TSheetHistory(std::size_t boundBytes = kDefaultBound) : bound_(boundBytes) {}

  // No steps: the sheet as it is now is where undo stops.
  void Clear();

  // A step from `before` to `after` (two bitmaps of one size), which differ
  // at most inside `rects`. Only the pixels of rects that really differ are
  // kept; false when none does (the step changed nothing and is not kept).
  // Any undone steps are dropped, and then the oldest steps until the kept
  // pixels fit the bound (a step larger than the bound is not kept either,
  // and nothing before it can be undone).
  bool Push(const TBitmap& before, const TBitmap& after, const std::vector<TRect>& rects);

  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }

  // Swaps the last done step's pixels into `sheet` (which must be as the
  // step left it) and gives the rectangles changed; nothing when there is
  // no step to undo, or `sheet` is not of the history's size.
  std::vector<TRect> Undo(TBitmap& sheet);
  // The same for the first undone step.
  std::vector<TRect> Redo(TBitmap& sheet);

  // A number naming the sheet's state as the history knows it: it changes
  // with every step pushed, undone or redone, and comes back to an earlier
  // value only when the sheet is back at that state. 0 for the state at
  // Clear().
  std::uint64_t State() const { return done_ > 0 ? steps_[done_ - 1].Id : base_id_; }

  std::size_t UndoCount() const { return done_; }
  std::size_t RedoCount() const { return steps_.size() - done_; }
  // The pixels kept, in bytes.
  std::size_t Bytes() const { return bytes_; }

 private:
  struct TTile {
    TRect Rect;
    std::vector<std::uint32_t> Pixels;  // row by row, Rect.Width() a row
  };
  struct TStep {
    std::uint64_t Id = 0;
    std::vector<TTile> Tiles;
    std::size_t Bytes = 0;
  };

  static void Swap(TStep& step, TBitmap& sheet);
  // Drops the oldest steps until the kept pixels fit the bound.
  void Bound();

  std::size_t bound_;
  std::deque<TStep> steps_;
  std::size_t done_ = 0;  // steps_[0, done_) are done, the rest undone
  std::size_t bytes_ = 0;
  int width_ = 0, height_ = 0;
  std::uint64_t next_id_ = 1;
  // The state the oldest kept step started from.
  std::uint64_t base_id_ = 0;
};
