/*
 * Pixel storage shared copy-on-write: several bitmaps can hold one counted array, and a writer
 * first gets an array of its own, through Detach or, when Fill replaces everything, a fresh one.
 */
#include "drawing/bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

// An empty side is skipped, not merged: {0,0,0,0} with {5,5,9,9} gives {5,5,9,9}, not a box
// stretched to the origin.
TRect UnionRect(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

TBitmap::TBitmap(int width, int height, TColor fill) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Multiplied in 64 bits: 65536 x 65536 would overflow an int before the check.
  if (std::int64_t(width) * height > kMaxPixels) throw std::length_error("bitmap too large");
  width_ = width;
  height_ = height;
  if (Empty()) return;
  // Default-initialised: the fill below writes every pixel once.
  store_ = std::shared_ptr<std::uint32_t[]>(new std::uint32_t[std::size_t(width) * height]);
  Fill(fill);
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  if (this == &other) return *this;
  store_ = std::move(other.store_);
  // The source becomes 0 x 0 to match the store it lost.
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  return *this;
}

// Fetch this pointer again after copying the bitmap; writes through an older one would show in the
// copy too.
std::uint32_t* TBitmap::MutablePixels() {
  Detach();
  return store_.get();
}

void TBitmap::Fill(TColor c) {
  if (Empty()) return;
  const std::size_t n = std::size_t(width_) * height_;
  // A shared store is about to be overwritten entirely: take a fresh one
  // rather than copying pixels that are replaced at once.
  if (store_.use_count() > 1) store_ = std::shared_ptr<std::uint32_t[]>(new std::uint32_t[n]);
  std::fill_n(store_.get(), n, ToPixel(c));
}

void TBitmap::Detach() {
  if (!store_ || store_.use_count() == 1) return;
  const std::size_t n = std::size_t(width_) * height_;
  std::shared_ptr<std::uint32_t[]> own(new std::uint32_t[n]);
  std::memcpy(own.get(), store_.get(), n * sizeof(std::uint32_t));
  // Gives up only this bitmap's share; the other holders keep the old pixels.
  store_ = std::move(own);
}
