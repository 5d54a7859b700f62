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
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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
  TBitmap(const TBitmap&) = default;
  TBitmap& operator=(const TBitmap&) = default;
  TBitmap(TBitmap&& other) noexcept { *this = std::move(other); }
  TBitmap& operator=(TBitmap&& other) noexcept;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  // Read access never copies.
  const std::uint32_t* Pixels() const { return store_ ? store_.get() : nullptr; }
  const std::uint32_t* Row(int y) const { return Pixels() + std::size_t(y) * std::size_t(width_); }
  std::uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
  TColor ColorAt(int x, int y) const { return ToColor(Pixel(x, y)); }

  // Write access: makes the store this bitmap's own first (copy on write).
  std::uint32_t* MutablePixels();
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
  void Detach();

  int width_ = 0;
  int height_ = 0;
  std::shared_ptr<std::uint32_t[]> store_;
};
