#include "core/sheet_view.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

constexpr std::array<int, 9> kSteps = {25, 33, 50, 67, 100, 150, 200, 300, 400};

// A zoomed-out window pixel's channel sums lie in lanes of 21 bits of one
// word: room for the mean of 8224 pixels (2^21 / 255); a window pixel of
// more (a view below 1/90) shows the sheet pixel at its corner instead.
constexpr std::uint64_t kLane = (std::uint64_t{1} << 21) - 1;
constexpr std::int64_t kMostMeanPixels = 8224;

// Division rounding towards minus infinity and plus infinity, b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
  return -FloorDiv(-a, b);
}

int ToInt(std::int64_t v) {
  return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

TSheetView::TScale Reduced(std::int64_t num, std::int64_t den) {
  const std::int64_t g = std::gcd(num, den);
  return {num / g, den / g};
}

TSheetView::TScale OfPercent(int percent) {
  return Reduced(percent, 100);
}

// a < b for scales.
bool Less(const TSheetView::TScale& a, const TSheetView::TScale& b) {
  return a.Num * b.Den < b.Num * a.Den;
}

}  // namespace

TSheetView::TSheetView(int sheetWidth, int sheetHeight, int viewportWidth, int viewportHeight)
    : sheet_w_(std::max(sheetWidth, 1)),
      sheet_h_(std::max(sheetHeight, 1)),
      view_w_(std::max(viewportWidth, 0)),
      view_h_(std::max(viewportHeight, 0)) {
  Fit();
}

void TSheetView::SetSheet(int width, int height) {
  sheet_w_ = std::max(width, 1);
  sheet_h_ = std::max(height, 1);
  if (fitted_) Fit();
  ScrollTo(scroll_x_, scroll_y_);
}

void TSheetView::SetViewport(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (fitted_) {
    view_w_ = width, view_h_ = height;
    Fit();
    return;
  }
  // The sheet point at the old centre, in sheet pixels times 2 * Num.
  const std::int64_t px = (2 * (view_w_ / 2 - OriginX()) + 1) * scale_.Den;
  const std::int64_t py = (2 * (view_h_ / 2 - OriginY()) + 1) * scale_.Den;
  view_w_ = width, view_h_ = height;
  // The scroll that brings it to the new centre.
  const int sx = ToInt(kMargin - (view_w_ / 2 - FloorDiv(px - scale_.Den, 2 * scale_.Den)));
  const int sy = ToInt(kMargin - (view_h_ / 2 - FloorDiv(py - scale_.Den, 2 * scale_.Den)));
  ScrollTo(sx, sy);
}

int TSheetView::Percent() const {
  return ToInt((scale_.Num * 200 + scale_.Den) / (2 * scale_.Den));
}

void TSheetView::Fit() {
  fitted_ = true;
  const std::int64_t w = std::max(view_w_ - 2 * kMargin, 1);
  const std::int64_t h = std::max(view_h_ - 2 * kMargin, 1);
  // The axis that limits the fit, by cross-multiplication.
  TScale fit = w * sheet_h_ <= h * sheet_w_ ? Reduced(w, sheet_w_) : Reduced(h, sheet_h_);
  if (Less(OfPercent(kMaxPercent), fit)) fit = OfPercent(kMaxPercent);
  scale_ = fit;
  scroll_x_ = 0, scroll_y_ = 0;
  ScrollTo(0, 0);
}

void TSheetView::ZoomTo(int percent, int x, int y) {
  ZoomAbout(OfPercent(std::clamp(percent, kMinPercent, kMaxPercent)), x, y);
}

void TSheetView::ZoomIn(int x, int y) {
  for (int step : kSteps) {
    if (Less(scale_, OfPercent(step))) {
      ZoomAbout(OfPercent(step), x, y);
      return;
    }
  }
}

void TSheetView::ZoomOut(int x, int y) {
  for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it) {
    if (Less(OfPercent(*it), scale_)) {
      ZoomAbout(OfPercent(*it), x, y);
      return;
    }
  }
}

bool TSheetView::CanZoomIn() const {
  return Less(scale_, OfPercent(kSteps.back()));
}

bool TSheetView::CanZoomOut() const {
  return Less(OfPercent(kSteps.front()), scale_);
}

void TSheetView::ZoomAbout(TScale scale, int x, int y) {
  // The sheet point under the centre of window pixel (x, y), as a fraction
  // of sheet pixels: (2 (x - origin) + 1) Den / (2 Num).
  const double ox = double(OriginX()), oy = double(OriginY());
  const double sheetX = (2.0 * (x - ox) + 1) * double(scale_.Den) / (2.0 * double(scale_.Num));
  const double sheetY = (2.0 * (y - oy) + 1) * double(scale_.Den) / (2.0 * double(scale_.Num));
  scale_ = scale;
  fitted_ = false;
  // The new origin that puts that point back under the pixel's centre.
  const double k = double(scale_.Num) / double(scale_.Den);
  const std::int64_t nx = std::llround(x + 0.5 - sheetX * k);
  const std::int64_t ny = std::llround(y + 0.5 - sheetY * k);
  ScrollTo(ToInt(kMargin - nx), ToInt(kMargin - ny));
}

std::int64_t TSheetView::Zoomed(int sheet) const {
  // The count of window pixels k >= 0 whose left edge, at sheet pixel
  // floor(k Den / Num), lies on the sheet.
  return std::max<std::int64_t>(CeilDiv(scale_.Num * sheet, scale_.Den), 0);
}

int TSheetView::ScrollMax(int sheet, int view) const {
  return ToInt(std::max<std::int64_t>(Zoomed(sheet) + 2 * kMargin - view, 0));
}
int TSheetView::ScrollMaxX() const {
  return ScrollMax(sheet_w_, view_w_);
}
int TSheetView::ScrollMaxY() const {
  return ScrollMax(sheet_h_, view_h_);
}

void TSheetView::ScrollTo(int x, int y) {
  scroll_x_ = std::clamp(x, 0, ScrollMaxX());
  scroll_y_ = std::clamp(y, 0, ScrollMaxY());
}

std::int64_t TSheetView::Origin(int sheet, int view, int scroll) const {
  if (ScrollMax(sheet, view) == 0) return (view - Zoomed(sheet)) / 2;  // centred
  return kMargin - scroll;
}
std::int64_t TSheetView::OriginX() const {
  return Origin(sheet_w_, view_w_, scroll_x_);
}
std::int64_t TSheetView::OriginY() const {
  return Origin(sheet_h_, view_h_, scroll_y_);
}

int TSheetView::SheetX(int x) const {
  return ToInt(FloorDiv((x - OriginX()) * scale_.Den, scale_.Num));
}
int TSheetView::SheetY(int y) const {
  return ToInt(FloorDiv((y - OriginY()) * scale_.Den, scale_.Num));
}

int TSheetView::WindowX(int x) const {
  // The least k with floor(k Den / Num) >= x.
  return ToInt(OriginX() + CeilDiv(scale_.Num * std::int64_t{x}, scale_.Den));
}
int TSheetView::WindowY(int y) const {
  return ToInt(OriginY() + CeilDiv(scale_.Num * std::int64_t{y}, scale_.Den));
}

TRect TSheetView::WindowRect(const TRect& sheet) const {
  if (sheet.IsEmpty()) return {};
  TRect r{WindowX(sheet.Left), WindowY(sheet.Top), WindowX(sheet.Right), WindowY(sheet.Bottom)};
  if (ZoomedOut()) {
    // Window pixel k shows sheet pixels SheetX(k) .. SheetX(k + 1) - 1: the
    // first one reaching past the left edge is the one before the first
    // that starts past it.
    r.Left = WindowX(sheet.Left + 1) - 1;
    r.Top = WindowY(sheet.Top + 1) - 1;
  }
  return r.IsEmpty() ? TRect{} : r;
}

TRect TSheetView::SheetRect(const TRect& window) const {
  if (window.IsEmpty()) return {};
  if (ZoomedOut())
    return {SheetX(window.Left), SheetY(window.Top), SheetX(window.Right), SheetY(window.Bottom)};
  return {SheetX(window.Left), SheetY(window.Top), SheetX(window.Right - 1) + 1,
          SheetY(window.Bottom - 1) + 1};
}

// --- TViewRows ---------------------------------------------------------------

TViewRows::TViewRows(const TSheetView& view, int left, int width)
    : width_(std::max(width, 0)), columns_(std::size_t(width_) + 1) {
  for (int i = 0; i <= width_; ++i) columns_[std::size_t(i)] = view.SheetX(left + i);
  one_to_one_ = view.Scale() == TSheetView::TScale{1, 1};
  // The most sheet pixels a window pixel spans: ceil(Den / Num) each way.
  const TSheetView::TScale scale = view.Scale();
  const std::int64_t side = (scale.Den + scale.Num - 1) / scale.Num;
  mean_ = view.ZoomedOut() && side * side <= kMostMeanPixels;
}

void TViewRows::Compose(const TSheetView& view, const TBitmap& sheet, int y, std::uint32_t surround,
                        std::uint32_t* out) const {
  const int row = view.SheetY(y);
  if (row < 0 || row >= sheet.Height()) {
    std::fill_n(out, width_, surround);
    return;
  }
  const int end = mean_ ? std::clamp(view.SheetY(y + 1), row + 1, sheet.Height()) : row + 1;
  std::vector<const std::uint32_t*> rows;
  for (int r = row; r < end; ++r) rows.push_back(sheet.Row(r));
  ComposeFrom(rows.data(), int(rows.size()), 0, sheet.Width(), surround, out);
}

void TViewRows::ComposeFrom(const std::uint32_t* const* pixels, int rows, int first, int count,
                            std::uint32_t surround, std::uint32_t* out) const {
  // The area's columns whose sheet column lies on the given pixels are one
  // run, since the sheet columns grow with the window's.
  const auto starts = columns_.begin(), startsEnd = columns_.end() - 1;
  const auto begin = std::lower_bound(starts, startsEnd, first);
  const auto end = std::lower_bound(begin, startsEnd, first + count);
  const int from = int(begin - starts), to = int(end - starts);
  std::fill_n(out, from, surround);
  const int* column = columns_.data();
  if (one_to_one_) {
    if (to > from)
      std::memcpy(out + from, pixels[0] + (column[from] - first),
                  std::size_t(to - from) * sizeof(std::uint32_t));
  } else if (!mean_) {
    const std::uint32_t* row = pixels[0];
    for (int i = from; i < to; ++i) out[i] = row[column[i] - first];
  } else if (to > from) {
    // The rows summed column by column first, in one pass along each row
    // that the compiler makes wide, the three channels in lanes of one
    // word; then each window column's share of those sums.
    const int lo = column[from] - first, hi = std::min(column[to], first + count) - first;
    const std::size_t span = std::size_t(hi - lo);
    sums_.assign(span, 0);
    std::uint64_t* __restrict sums = sums_.data();
    for (int r = 0; r < rows; ++r) {
      const std::uint32_t* __restrict row = pixels[r] + lo;
      for (std::size_t x = 0; x < span; ++x) {
        const std::uint64_t p = row[x];
        sums[x] += (p & 0xFF) | (p & 0xFF00) << 13 | (p & 0xFF0000) << 26;
      }
    }
    for (int i = from; i < to; ++i) {
      const int a = column[i] - first - lo, b = std::min(column[i + 1], first + count) - first - lo;
      std::uint64_t sum = 0;
      for (int x = a; x < b; ++x) sum += sums[x];
      const std::uint64_t n = std::uint64_t(rows) * std::uint64_t(b - a), half = n / 2;
      const auto mean = [&](int shift) { return ((sum >> shift & kLane) + half) / n; };
      out[i] = std::uint32_t(0xFF000000u | mean(42) << 16 | mean(21) << 8 | mean(0));
    }
  }
  std::fill(out + to, out + width_, surround);
}
