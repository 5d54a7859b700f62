#include "core/bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// The store made ready ahead of need, and how many pixels it holds.
struct TReadyStore {
  std::shared_ptr<std::uint32_t[]> Store;
  std::size_t Pixels = 0;
};
TReadyStore& ReadyStore() {
  static TReadyStore ready;
  return ready;
}

// A store of n pixels, left uninitialised. A large one is aligned to 2 MiB
// and offered to the kernel as huge pages: a stroke on a big paper touches a
// new 4 KiB page with nearly every row, and huge pages spare those TLB misses.
std::shared_ptr<std::uint32_t[]> AllocateStore(std::size_t n) {
#if defined(__linux__)
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const std::size_t bytes = n * sizeof(std::uint32_t);
  if (bytes >= 2 * kHugePage) {
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p) throw std::bad_alloc();
    madvise(p, rounded, MADV_HUGEPAGE);  // only a hint: failure changes nothing
    return {static_cast<std::uint32_t*>(p), [](std::uint32_t* q) { std::free(q); }};
  }
#endif
  return std::shared_ptr<std::uint32_t[]>(new std::uint32_t[n]);
}

// A store of n pixels, left uninitialised: the one made ready (all white,
// which *white then says) when it is large enough and not more than twice as
// large, else a new one.
std::shared_ptr<std::uint32_t[]> NewStore(std::size_t n, bool* white = nullptr) {
  TReadyStore& ready = ReadyStore();
  if (ready.Store && n <= ready.Pixels && ready.Pixels / 2 <= n) {
    ready.Pixels = 0;
    if (white) *white = true;
    return std::move(ready.Store);
  }
  if (white) *white = false;
  return AllocateStore(n);
}

}  // namespace

void TBitmap::MakeStoreReady(std::size_t pixels) {
  TReadyStore& ready = ReadyStore();
  ready = {};
  if (pixels == 0 || pixels > std::size_t(kMaxPixels)) return;
  try {
    ready.Store = AllocateStore(pixels);
  } catch (const std::bad_alloc&) {
    return;  // only ahead of need: the bitmap that needs it will say so
  }
  std::fill_n(ready.Store.get(), pixels, ToPixel(clWhite));  // every page touched
  ready.Pixels = pixels;
}

TRect UnionRect(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

TBitmap::TBitmap(int width, int height, TColor fill) {
  bool white = false;
  *this = Unfilled(width, height, &white);
  if (!white || ToPixel(fill) != ToPixel(clWhite)) Fill(fill);
}

TBitmap TBitmap::Unfilled(int width, int height, bool* white) {
  bool storeWhite = false;
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (std::int64_t(width) * height > kMaxPixels) throw std::length_error("ﾋﾞｯﾄﾏｯﾌﾟが大きすぎます");
  TBitmap bitmap;
  bitmap.width_ = width;
  bitmap.height_ = height;
  if (!bitmap.Empty()) bitmap.store_ = NewStore(std::size_t(width) * height, &storeWhite);
  if (white) *white = storeWhite;
  return bitmap;
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  if (this == &other) return *this;
  store_ = std::move(other.store_);
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  return *this;
}

std::uint32_t* TBitmap::MutablePixels() {
  Detach();
  return store_.get();
}

void TBitmap::Fill(TColor c) {
  if (Empty()) return;
  const std::size_t n = std::size_t(width_) * height_;
  // A shared store is about to be overwritten entirely: take a fresh one
  // rather than copying pixels that are replaced at once.
  if (store_.use_count() > 1) {
    bool white = false;
    store_ = NewStore(n, &white);
    if (white && ToPixel(c) == ToPixel(clWhite)) return;
  }
  std::fill_n(store_.get(), n, ToPixel(c));
}

void TBitmap::Detach() {
  if (!store_ || store_.use_count() == 1) return;
  const std::size_t n = std::size_t(width_) * height_;
  std::shared_ptr<std::uint32_t[]> own = NewStore(n);
  std::memcpy(own.get(), store_.get(), n * sizeof(std::uint32_t));
  store_ = std::move(own);
}
