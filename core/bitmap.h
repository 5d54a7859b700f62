// The pixel store of the paper and of every other picture in the program.
//
// Pure C++: no GUI header may be included here. Pixels are 32 bits, laid out
// as 0xFFRRGGBB in memory order of a uint32_t, which is what a screen image of
// format "RGB32" shows without conversion. The top byte is always kept 0xFF.
//
// Colours are passed around as TColor, 0x00BBGGRR (red in the low byte), the
// colour value the rest of the program speaks; ToPixel/ToColor convert.
//
// Copy-on-write: copying a TBitmap shares its pixel store (O(1)); the first
// write through either copy gives that copy a store of its own.
//
// A lazy copy (LazyCopy) has a store of its own from the start but takes its
// pixels from its source a 32 x 32 tile at a time: a tile when the source
// first writes there through MutablePixelsFor, or when the copy reads it
// through PixelsFor; all the rest at once when either is read or written
// any other way, or the source lets its store go. So an undo snapshot costs
// what the stroke after it touches, not the paper's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

// 0x00BBGGRR -> 0xFFRRGGBB
constexpr std::uint32_t ToPixel(TColor c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
// 0xFFRRGGBB -> 0x00BBGGRR
constexpr TColor ToColor(std::uint32_t pixel) {
  return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
}
constexpr TColor RGB(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}

// Rectangle: left column and top row inside, right column and bottom row
// outside.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool operator==(const TRect&) const = default;
};

// Union of two rectangles; an empty one contributes nothing.
TRect UnionRect(const TRect& a, const TRect& b);

class TBitmap {
 public:
  // The largest pixel count a bitmap may hold (2^28, 1 GiB of pixels).
  static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

  TBitmap() = default;
  // A bitmap of the given size, every pixel white. Negative sizes count as 0.
  // Throws std::length_error("ﾋﾞｯﾄﾏｯﾌﾟが大きすぎます") beyond kMaxPixels.
  TBitmap(int width, int height, TColor fill = clWhite);

  // A bitmap of the given size whose pixels are left unset: for one that is
  // written in full at once. Throws as the constructor above. `white`, when
  // given, says whether its pixels happen to be white already (the store
  // made ready below): a caller may then skip writing white.
  static TBitmap Unfilled(int width, int height, bool* white = nullptr);

  // Makes one large store of at least `pixels` pixels ready, its pages
  // touched and white, for the next bitmap of about that size: writing
  // fresh memory costs a page fault per page, which a paper first growing to
  // the screen's size would pay in one event. Replaces any store made ready
  // before; 0 lets it go. Without the memory there is none, and no error.
  static void MakeStoreReady(std::size_t pixels);

  // Copies share the store; a moved-from bitmap is left empty.
  TBitmap(const TBitmap& other)
      : width_(other.width_), height_(other.height_), store_(other.store_), lazy_(other.lazy_) {}
  TBitmap& operator=(const TBitmap& other);
  TBitmap(TBitmap&& other) noexcept { *this = std::move(other); }
  TBitmap& operator=(TBitmap&& other) noexcept;
  ~TBitmap() { LeaveStore(); }

  // A copy of this bitmap as it is now that shares no store with it, made
  // without copying pixels now (see above). `recycle`'s store is taken for
  // it when no other bitmap holds it and it has this size, which spares the
  // page faults of a fresh store. Without memory for a store the copy
  // shares this one's, as a plain copy does.
  TBitmap LazyCopy(TBitmap recycle);
  TBitmap LazyCopy();
  // Has the kernel put in place now the pages of the store that nothing has
  // written yet, leaving every pixel as it is: a lazy copy's fresh store
  // otherwise pays a page fault (on a large one, a huge page cleared) with
  // each tile its stroke first takes. For idle moments; where the kernel
  // cannot, nothing happens.
  void PrepareStore() const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  // Read access never copies, except that a lazy copy takes all its tiles.
  const std::uint32_t* Pixels() const {
    if (lazy_) Complete();
    return store_ ? store_.get() : nullptr;
  }
  // The pixels, to be read within r only: a lazy copy takes r's tiles.
  const std::uint32_t* PixelsFor(const TRect& r) const;
  const std::uint32_t* Row(int y) const { return Pixels() + std::size_t(y) * std::size_t(width_); }
  std::uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
  TColor ColorAt(int x, int y) const { return ToColor(Pixel(x, y)); }

  // Write access: makes the store this bitmap's own first (copy on write).
  std::uint32_t* MutablePixels();
  // The same, to be written within r only: lazy copies of this bitmap take
  // r's tiles first, and no more.
  std::uint32_t* MutablePixelsFor(const TRect& r);
  std::uint32_t* MutableRow(int y) {
    return MutablePixels() + std::size_t(y) * std::size_t(width_);
  }
  void SetPixel(int x, int y, TColor c) { MutableRow(y)[x] = ToPixel(c); }

  // Fills every pixel with one colour.
  void Fill(TColor c);

  // True when another bitmap shares this one's pixel store.
  bool Shared() const { return store_ && store_.use_count() > 1; }
  // True when both bitmaps currently share one pixel store.
  bool SharesStoreWith(const TBitmap& other) const { return store_ && store_ == other.store_; }

  // Names a pixel store without keeping its pixels: Is(b) holds only while
  // that very store lives and b holds it, so a later store at the same
  // address is never taken for it.
  class TStoreId {
   public:
    bool Is(const TBitmap& b) const {
      return b.store_ && !store_.expired() && !store_.owner_before(b.store_) &&
             !b.store_.owner_before(store_);
    }

   private:
    friend class TBitmap;
    std::weak_ptr<std::uint32_t[]> store_;
  };
  TStoreId StoreId() const {
    TStoreId id;
    id.store_ = store_;
    return id;
  }

 private:
  struct TLazyLink;

  void Detach();
  // A lazy copy takes every tile it has not taken yet.
  void Complete() const;
  // Every lazy copy of this bitmap takes r's tiles, or all of them.
  void GiveTiles(const TRect& r);
  void CompleteDependents() noexcept;
  // The store is about to be let go or replaced.
  void LeaveStore() noexcept {
    if (!dependents_.empty()) CompleteDependents();
  }

  int width_ = 0;
  int height_ = 0;
  std::shared_ptr<std::uint32_t[]> store_;
  // On a lazy copy while it takes tiles: its link to the source.
  mutable std::shared_ptr<TLazyLink> lazy_;
  // On a source: its lazy copies (gone when they are).
  std::vector<std::weak_ptr<TLazyLink>> dependents_;
};
