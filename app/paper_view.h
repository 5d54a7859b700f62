// The pixels the paper shows of a sheet seen through a view (TSheetView):
// the sheet scaled, the model painted on the sheet's own pixels before they
// are scaled, the guide over the scaled view, and the surround around the
// sheet. One composer for the screen, Qt's painting and the picture of the
// window a script writes.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/bitmap.h"
#include "core/sheet_view.h"

class QPainter;

// The quiet desk the sheet lies on.
inline constexpr std::uint32_t kSurroundPixel = 0xFF78726A;

struct TViewAids {
  // Paints on the sheet's pixels, in sheet coordinates, within the clip; the
  // image is the whole sheet, to read.
  std::function<void(QPainter&, const QRect& clip, const QImage& sheet)> Sheet;
  // Paints over the view, in window coordinates, within the clip, given the
  // window rectangle the sheet lies in.
  std::function<void(QPainter&, const QRect& clip, const QRect& sheetOnWindow)> View;
};

class TViewComposer {
 public:
  // For the window area `area` (window coordinates) of `view`.
  TViewComposer(const TSheetView& view, const TBitmap& sheet, const QRect& area,
                std::uint32_t surround, const TViewAids& aids);
  // Rows top..top+count-1 of the area into `out`, which holds the whole
  // area row after row; rows before `top` are composed already.
  void Rows(int top, int count, std::uint32_t* out);
  // The guide over the whole composed area.
  void Over(std::uint32_t* out) const;
  bool HasOver() const { return bool(aids_.View); }

 private:
  const TSheetView& view_;
  const TBitmap& sheet_;
  QRect area_;
  std::uint32_t surround_;
  TViewAids aids_;  // a copy: callers pass temporaries
  TViewRows rows_;
  // With a model: the sheet's pixels the area shows, with the model on them.
  QImage under_;
  QRect under_rect_;
  int last_row_ = INT32_MIN;  // the sheet row the area's last composed row showed
  std::vector<const std::uint32_t*> sheet_rows_;  // the sheet rows of one window row
};

// The whole window of `view` as it shows, `width` x `height` pixels.
TBitmap ComposeWholeView(const TSheetView& view, const TBitmap& sheet, const TViewAids& aids);
