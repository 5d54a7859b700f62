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

// A lazy copy's link to its source: the two stores, and which tiles the copy
// holds already. A tile not taken holds in the source what the copy holds,
// as the source gives a tile before it writes there.
struct TBitmap::TLazyLink {
  static constexpr int kShift = 5;  // 32 x 32 tiles, as the canvas marks them
  std::uint32_t* copy;
  const std::uint32_t* source;
  int width, height, columns, rows;
  std::vector<std::uint8_t> taken;  // one per tile, row by row
  bool active = true;

  TLazyLink(std::uint32_t* copyStore, const std::uint32_t* sourceStore, int w, int h)
      : copy(copyStore),
        source(sourceStore),
        width(w),
        height(h),
        columns((w + (1 << kShift) - 1) >> kShift),
        rows((h + (1 << kShift) - 1) >> kShift),
        taken(std::size_t(columns) * std::size_t(rows), 0) {}

  // Copies the rows of tile row `row` within columns [c0, c1).
  void CopyColumns(int row, int c0, int c1) {
    const int left = c0 << kShift, right = std::min(c1 << kShift, width);
    const int top = row << kShift, bottom = std::min(top + (1 << kShift), height);
    const std::size_t bytes = std::size_t(right - left) * sizeof(std::uint32_t);
    for (int y = top; y < bottom; ++y) {
      const std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(left);
      std::memcpy(copy + at, source + at, bytes);
    }
  }

  // Takes the tiles of r (clipped) not taken yet, runs of them at a time.
  void Take(const TRect& r) {
    const int left = std::max(r.Left, 0), top = std::max(r.Top, 0);
    const int right = std::min(r.Right, width), bottom = std::min(r.Bottom, height);
    if (left >= right || top >= bottom) return;
    const int c0 = left >> kShift, c1 = ((right - 1) >> kShift) + 1;
    const int r0 = top >> kShift, r1 = ((bottom - 1) >> kShift) + 1;
    for (int row = r0; row < r1; ++row) {
      std::uint8_t* cell = taken.data() + std::size_t(row) * std::size_t(columns);
      for (int c = c0; c < c1;) {
        if (cell[c]) {
          ++c;
          continue;
        }
        const int start = c;
        while (c < c1 && !cell[c]) cell[c++] = 1;
        CopyColumns(row, start, c);
      }
    }
  }

  void TakeAll() {
    if (!active) return;
    Take({0, 0, width, height});
    active = false;
  }
};

TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this == &other) return *this;
  LeaveStore();
  dependents_.clear();
  store_ = other.store_;
  lazy_ = other.lazy_;
  width_ = other.width_;
  height_ = other.height_;
  return *this;
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  if (this == &other) return *this;
  LeaveStore();
  store_ = std::move(other.store_);
  lazy_ = std::move(other.lazy_);
  dependents_ = std::move(other.dependents_);
  other.dependents_.clear();
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  return *this;
}

TBitmap TBitmap::LazyCopy(TBitmap recycle) {
  if (lazy_) Complete();  // a copy of a lazy copy: this one first
  if (Empty()) return TBitmap(width_, height_);
  TBitmap copy;
  copy.width_ = width_, copy.height_ = height_;
  const bool reusable = recycle.width_ == width_ && recycle.height_ == height_ && recycle.store_ &&
                        recycle.store_.use_count() == 1 && recycle.dependents_.empty();
  if (reusable) {
    recycle.lazy_.reset();  // its pixels are given up, not completed
    copy.store_ = std::move(recycle.store_);
  } else {
    try {
      copy.store_ = NewStore(std::size_t(width_) * std::size_t(height_));
    } catch (const std::bad_alloc&) {
      // No room for a store of its own: a copy that shares this one, as a
      // copy does, which the first write then asks to part from.
      return *this;
    }
  }
  auto link = std::make_shared<TLazyLink>(copy.store_.get(), store_.get(), width_, height_);
  std::erase_if(dependents_, [](const std::weak_ptr<TLazyLink>& each) {
    const auto live = each.lock();
    return !live || !live->active;
  });
  dependents_.push_back(link);
  copy.lazy_ = std::move(link);
  return copy;
}

TBitmap TBitmap::LazyCopy() {
  return LazyCopy(TBitmap());
}

void TBitmap::PrepareStore() const {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (!store_) return;
  // The whole pages within the store: the advice takes page-aligned ranges.
  const std::size_t page = 4096;
  const auto begin = reinterpret_cast<std::uintptr_t>(store_.get());
  const std::uintptr_t end = begin + std::size_t(width_) * std::size_t(height_) * 4;
  const std::uintptr_t first = (begin + page - 1) / page * page, last = end / page * page;
  // Populating writes no byte: pixels already there stay. A kernel without
  // the advice refuses it, which changes nothing.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
}

void TBitmap::Complete() const {
  lazy_->TakeAll();
  lazy_.reset();
}

const std::uint32_t* TBitmap::PixelsFor(const TRect& r) const {
  if (lazy_) {
    if (lazy_->active)
      lazy_->Take(r);
    else
      lazy_.reset();
  }
  return store_ ? store_.get() : nullptr;
}

void TBitmap::GiveTiles(const TRect& r) {
  for (std::size_t i = 0; i < dependents_.size();) {
    const std::shared_ptr<TLazyLink> link = dependents_[i].lock();
    if (!link || !link->active) {
      dependents_.erase(dependents_.begin() + std::ptrdiff_t(i));
      continue;
    }
    link->Take(r);
    ++i;
  }
}

void TBitmap::CompleteDependents() noexcept {
  for (const std::weak_ptr<TLazyLink>& each : dependents_)
    if (const std::shared_ptr<TLazyLink> link = each.lock()) link->TakeAll();
  dependents_.clear();
}

std::uint32_t* TBitmap::MutablePixels() {
  if (lazy_) Complete();
  LeaveStore();  // written anywhere: the lazy copies take everything first
  Detach();
  return store_.get();
}

std::uint32_t* TBitmap::MutablePixelsFor(const TRect& r) {
  if (lazy_) Complete();
  if (store_ && store_.use_count() > 1) {
    LeaveStore();  // this bitmap moves to a store of its own
    Detach();
  } else {
    GiveTiles(r);
  }
  return store_.get();
}

void TBitmap::Fill(TColor c) {
  if (Empty()) return;
  lazy_.reset();  // every pixel is replaced: nothing to take
  LeaveStore();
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
