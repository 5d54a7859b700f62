/*
 * Records a sheet's changes as tiles of pixels and steps back and forth through them. Push
 * compares two bitmaps, stores the old pixels of the tiles that differ and numbers the step. Undo
 * and Redo move done_ along one deque and exchange pixels through the same Swap. The sheet's
 * pixels must change only through pushed steps, undo and redo, since only its size is checked
 * here.
 */
#include "core/sheet_history.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/changed_tiles.h"

namespace {

// Whether the two bitmaps hold the same pixels inside r.
// (A lazy copy takes only the tiles read.)
bool SamePixels(const TBitmap& a, const TBitmap& b, const TRect& r) {
  const std::size_t bytes = std::size_t(r.Width()) * sizeof(std::uint32_t);
  const std::uint32_t* pa = a.PixelsFor(r);
  const std::uint32_t* pb = b.PixelsFor(r);
  for (int y = r.Top; y < r.Bottom; ++y) {
    const std::size_t at = std::size_t(y) * std::size_t(a.Width()) + std::size_t(r.Left);
    if (std::memcmp(pa + at, pb + at, bytes) != 0) return false;
  }
  return true;
}

}  // namespace

// next_id_ runs on, so a number given to an earlier step is not given to a later one.
void TSheetHistory::Clear() {
  steps_.clear();
  done_ = 0;
  bytes_ = 0;
  width_ = height_ = 0;
  base_id_ = 0;
}

bool TSheetHistory::Push(const TBitmap& before, const TBitmap& after,
                         const std::vector<TRect>& rects) {
  if (before.Width() != after.Width() || before.Height() != after.Height() || after.Empty())
    return false;
  constexpr int kTile = TChangedTiles::kTile;
  TStep step;
  // Each rectangle is looked at tile by tile, so that a long run of marked
  // tiles keeps only those whose pixels changed.
  for (const TRect& marked : rects) {
    // A rectangle wholly off the sheet ends with Right <= Left or Bottom <= Top, so the loops
    // below skip it.
    const TRect r{std::max(marked.Left, 0), std::max(marked.Top, 0),
                  std::min(marked.Right, after.Width()), std::min(marked.Bottom, after.Height())};
    for (int top = r.Top; top < r.Bottom; top += kTile)
      for (int left = r.Left; left < r.Right; left += kTile) {
        const TRect tile{left, top, std::min(left + kTile, r.Right),
                         std::min(top + kTile, r.Bottom)};
        if (SamePixels(before, after, tile)) continue;
        TTile kept{tile, std::vector<std::uint32_t>(std::size_t(tile.Width()) * tile.Height())};
        std::uint32_t* out = kept.Pixels.data();
        const std::uint32_t* from = before.PixelsFor(tile);
        for (int y = tile.Top; y < tile.Bottom; ++y, out += tile.Width())
          std::memcpy(out, from + std::size_t(y) * std::size_t(before.Width()) + tile.Left,
                      std::size_t(tile.Width()) * 4);
        step.Bytes += kept.Pixels.size() * sizeof(std::uint32_t);
        step.Tiles.push_back(std::move(kept));
      }
  }
  // Leaving before any member changes keeps the undone steps redoable.
  if (step.Tiles.empty()) return false;
  if (after.Width() != width_ || after.Height() != height_) {
    // Steps of another size cannot be drawn on this sheet.
    const std::uint64_t state = State();
    // Clear() zeroes base_id_, so the state is read before it and put back after: undoing the
    // first step at the new size returns to that number.
    Clear();
    base_id_ = state;
    width_ = after.Width(), height_ = after.Height();
  }
  // What was undone cannot be redone after a new step.
  for (std::size_t i = done_; i < steps_.size(); ++i) bytes_ -= steps_[i].Bytes;
  steps_.erase(steps_.begin() + std::ptrdiff_t(done_), steps_.end());
  step.Id = next_id_++;
  bytes_ += step.Bytes;
  steps_.push_back(std::move(step));
  done_ = steps_.size();
  Bound();
  return true;
}

// With a bound of 100, steps of 60 and 50 bytes make 110: the first goes, its Id becomes base_id_,
// and done_ falls from 2 to 1 to match the shifted indexes.
void TSheetHistory::Bound() {
  while (!steps_.empty() && bytes_ > bound_) {
    bytes_ -= steps_.front().Bytes;
    base_id_ = steps_.front().Id;
    steps_.pop_front();
    if (done_ > 0) --done_;
  }
}

// A step's tiles must not overlap: redo swaps in the same order as undo, so a shared pixel would
// end with the wrong side's value.
void TSheetHistory::Swap(TStep& step, TBitmap& sheet) {
  for (TTile& tile : step.Tiles) {
    const TRect& r = tile.Rect;
    std::uint32_t* kept = tile.Pixels.data();
    std::uint32_t* pixels = sheet.MutablePixelsFor(r);  // lazy copies of the sheet take r first
    for (int y = r.Top; y < r.Bottom; ++y, kept += r.Width()) {
      std::uint32_t* row = pixels + std::size_t(y) * std::size_t(sheet.Width()) + r.Left;
      std::swap_ranges(kept, kept + r.Width(), row);
    }
  }
}

std::vector<TRect> TSheetHistory::Undo(TBitmap& sheet) {
  if (!CanUndo() || sheet.Width() != width_ || sheet.Height() != height_) return {};
  TStep& step = steps_[--done_];
  Swap(step, sheet);
  std::vector<TRect> changed;
  for (const TTile& tile : step.Tiles) changed.push_back(tile.Rect);
  return changed;
}

std::vector<TRect> TSheetHistory::Redo(TBitmap& sheet) {
  if (!CanRedo() || sheet.Width() != width_ || sheet.Height() != height_) return {};
  // With done_ at 2 of 3 steps this takes steps_[2] and leaves 3; Undo would take steps_[1] and
  // leave 1.
  TStep& step = steps_[done_++];
  Swap(step, sheet);
  std::vector<TRect> changed;
  for (const TTile& tile : step.Tiles) changed.push_back(tile.Rect);
  return changed;
}
