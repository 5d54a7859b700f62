// How the paper control shows a sheet whose size is not the window's: the
// sheet at a scale (window pixels per sheet pixel, kept as a fraction),
// placed in the viewport on a surround, centred along an axis where it is
// smaller than the viewport and scrolled along one where it is larger. A
// window pixel stands for the sheet pixel under its top-left corner: that
// is the pixel a pointer on it draws on and, zoomed in, the one it shows;
// zoomed out it shows the mean of the sheet pixels from there up to the
// next window pixel's, so the window pixels share the sheet out evenly and
// no hairline of ink falls between them. The mapping both ways is integer
// arithmetic, and a repaint of a sheet rectangle covers exactly the window
// pixels that show any of it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/bitmap.h"

class TSheetView {
 public:
  // The zoom a user steps through, in percent; a fitted view may lie below
  // the least of them when the viewport is small.
  static constexpr int kMinPercent = 25;
  static constexpr int kMaxPercent = 400;
  // Surround kept around a fitted sheet, and beyond its edges when it is
  // scrolled to them.
  static constexpr int kMargin = 12;

  // Window pixels per sheet pixel, Num / Den in lowest terms.
  struct TScale {
    std::int64_t Num = 1, Den = 1;
    bool operator==(const TScale&) const = default;
  };

  // A view of a sheet of this size in a viewport of that size, fitted.
  TSheetView(int sheetWidth, int sheetHeight, int viewportWidth, int viewportHeight);
  TSheetView() : TSheetView(1, 1, 1, 1) {}

  int SheetWidth() const { return sheet_w_; }
  int SheetHeight() const { return sheet_h_; }
  int ViewportWidth() const { return view_w_; }
  int ViewportHeight() const { return view_h_; }
  // A new sheet size keeps the scale (refitted when fitted) and the scroll,
  // as far as it still fits.
  void SetSheet(int width, int height);
  // A new viewport size refits a fitted view; otherwise the sheet point at
  // the viewport's centre stays at its centre.
  void SetViewport(int width, int height);

  TScale Scale() const { return scale_; }
  bool Fitted() const { return fitted_; }
  // The scale in whole percent, rounded to the nearest.
  int Percent() const;
  // The whole sheet in the viewport with the margin around it, at most 400 %.
  void Fit();
  // Zooms to `percent` (clamped to 25..400) so that the sheet point under
  // the centre of window pixel (x, y) stays there, to a window pixel.
  void ZoomTo(int percent, int x, int y);
  // To the next step of the zoom (25, 33, 50, 67, 100, 150, 200, 300, 400)
  // above or below the current scale, about window pixel (x, y); none past
  // the ends. Out stops at a fitted scale below the least step.
  void ZoomIn(int x, int y);
  void ZoomOut(int x, int y);
  // Whether they would change the scale.
  bool CanZoomIn() const;
  bool CanZoomOut() const;

  // The viewport's place over the zoomed sheet with its margins, from 0 to
  // the maximum (0 along an axis where the sheet is centred).
  int ScrollX() const { return scroll_x_; }
  int ScrollY() const { return scroll_y_; }
  int ScrollMaxX() const;
  int ScrollMaxY() const;
  // Clamped to 0..maximum.
  void ScrollTo(int x, int y);

  // The sheet column (row) window column (row) `x` stands for; outside
  // 0..width-1 where it shows the surround. Zoomed out, the window column
  // shows the sheet columns from it up to SheetX(x + 1).
  int SheetX(int x) const;
  int SheetY(int y) const;
  // The first window column (row) that shows sheet column (row) `x` or one
  // after it.
  int WindowX(int x) const;
  int WindowY(int y) const;
  // Whether the view shows many sheet pixels in one window pixel.
  bool ZoomedOut() const { return scale_.Num < scale_.Den; }
  // The window pixels that show sheet pixels within `sheet` (right and
  // bottom exclusive, as TRect is); empty where none does.
  TRect WindowRect(const TRect& sheet) const;
  // The sheet pixels the window pixels within `window` show, not clipped to
  // the sheet.
  TRect SheetRect(const TRect& window) const;
  // The window pixels that show the sheet, within the viewport or not.
  TRect SheetOnWindow() const { return WindowRect({0, 0, sheet_w_, sheet_h_}); }

 private:
  void ZoomAbout(TScale scale, int x, int y);
  // The zoomed sheet's extent along an axis.
  std::int64_t Zoomed(int sheet) const;
  // The window position of the sheet's left (top) edge.
  std::int64_t OriginX() const;
  std::int64_t OriginY() const;
  std::int64_t Origin(int sheet, int view, int scroll) const;
  int ScrollMax(int sheet, int view) const;

  int sheet_w_ = 1, sheet_h_ = 1, view_w_ = 1, view_h_ = 1;
  TScale scale_;
  bool fitted_ = true;
  int scroll_x_ = 0, scroll_y_ = 0;
};

// Composes window rows of a view: for the columns of one window area, the
// sheet column each shows, worked out once for all its rows.
class TViewRows {
 public:
  TViewRows(const TSheetView& view, int left, int width);
  // Window row `y` of the area into `out` (width pixels): the pixels of
  // `sheet` where the row shows it, `surround` elsewhere.
  void Compose(const TSheetView& view, const TBitmap& sheet, int y, std::uint32_t surround,
               std::uint32_t* out) const;
  // The same from `rows` sheet rows (the ones one window row shows, more
  // than one only zoomed out) whose pixels for sheet columns from `first`
  // on lie at `pixels[i]` (`count` of them). Columns whose sheet column
  // lies outside them show `surround`; zoomed out, each window column is
  // the mean of its sheet pixels within them.
  void ComposeFrom(const std::uint32_t* const* pixels, int rows, int first, int count,
                   std::uint32_t surround, std::uint32_t* out) const;

 private:
  int width_;
  // The sheet column of each window column, and one more: the next window
  // column's (where the last one's pixels end zoomed out).
  std::vector<int> columns_;
  bool one_to_one_ = false;  // 100 %: the sheet's columns in order
  bool mean_ = false;        // zoomed out: each window pixel the mean of its sheet pixels
  // Zoomed out: a window row's sheet rows summed by sheet column, kept from
  // one row to the next.
  mutable std::vector<std::uint64_t> sums_;
};
