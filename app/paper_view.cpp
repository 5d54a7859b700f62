/*
 * Composes a window area's pixels from a sheet seen through a view. The constructor copies the
 * sheet pixels the area needs and lets the sheet aid paint on that copy, so the sheet itself stays
 * unchanged. Rows then scales from the copy where it covers the rows needed, else from the sheet,
 * and Over paints last. The composer holds references to view and sheet, so both must outlive it.
 */
#include "app/paper_view.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstring>

namespace {

QRect ToQRect(const TRect& r) {
  return {r.Left, r.Top, r.Width(), r.Height()};
}

TRect ToTRect(const QRect& r) {
  // QRect::right() is the last column inside, so the exclusive edge is left plus width: left 10
  // and width 5 give 15, not 14.
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QImage ViewOf(const TBitmap& sheet) {
  // Wraps the sheet's pixels without copying them, so the image must not outlive them.
  return QImage(reinterpret_cast<const uchar*>(sheet.Pixels()), sheet.Width(), sheet.Height(),
                sheet.Width() * 4, QImage::Format_RGB32);
}

}  // namespace

TViewComposer::TViewComposer(const TSheetView& view, const TBitmap& sheet, const QRect& area,
                             std::uint32_t surround, const TViewAids& aids)
    : view_(view),
      sheet_(sheet),
      area_(area),
      surround_(surround),
      aids_(aids),
      rows_(view, area.left(), area.width()) {
  if (!aids_.Sheet || sheet.Empty()) return;
  under_rect_ = ToQRect(view.SheetRect(ToTRect(area)))
                    .intersected(QRect(0, 0, sheet.Width(), sheet.Height()));
  if (under_rect_.isEmpty()) return;
  under_ = QImage(under_rect_.size(), QImage::Format_RGB32);
  if (under_.isNull()) throw std::bad_alloc();
  for (int y = 0; y < under_rect_.height(); ++y)
    std::memcpy(under_.scanLine(y), sheet.Row(under_rect_.top() + y) + under_rect_.left(),
                std::size_t(under_rect_.width()) * 4);
  QPainter painter(&under_);
  painter.translate(-under_rect_.topLeft());
  painter.setClipRect(under_rect_);
  aids_.Sheet(painter, under_rect_, ViewOf(sheet));
}

void TViewComposer::Rows(int top, int count, std::uint32_t* out) {
  const int width = area_.width();
  for (int y = top; y < top + count; ++y) {
    std::uint32_t* row = out + std::size_t(y) * std::size_t(width);
    const int sheetRow = view_.SheetY(area_.top() + y);
    // A zoom-in shows each sheet row on several window rows in turn.
    if (y > 0 && sheetRow == last_row_) {
      // last_row_ is kept between calls, so a band's first row may repeat the last row of the band
      // before: bands must go in order into the same buffer.
      std::memcpy(row, row - width, std::size_t(width) * 4);
      continue;
    }
    last_row_ = sheetRow;
    // Past this check sheetRow + 1 is at most the height, so the clamp below gets its bounds in
    // order.
    if (sheetRow < 0 || sheetRow >= sheet_.Height()) {
      std::fill_n(row, width, surround_);
      continue;
    }
    // Zoomed out, the window row shows the sheet rows up to the next one's.
    const int end = view_.ZoomedOut() ? std::clamp(view_.SheetY(area_.top() + y + 1), sheetRow + 1,
                                                   sheet_.Height())
                                      : sheetRow + 1;
    // If this window row starts at sheet row 10 and the next at 12, end is 12 and rows 10 and 11
    // are used; bottom() is inclusive, hence end - 1.
    const bool under =
        !under_.isNull() && sheetRow >= under_rect_.top() && end - 1 <= under_rect_.bottom();
    sheet_rows_.clear();
    for (int r = sheetRow; r < end; ++r)
      sheet_rows_.push_back(under ? reinterpret_cast<const std::uint32_t*>(
                                        under_.constScanLine(r - under_rect_.top()))
                                  : sheet_.Row(r));
    if (under)
      rows_.ComposeFrom(sheet_rows_.data(), int(sheet_rows_.size()), under_rect_.left(),
                        under_rect_.width(), surround_, row);
    else
      rows_.ComposeFrom(sheet_rows_.data(), int(sheet_rows_.size()), 0, sheet_.Width(), surround_,
                        row);
  }
}

// Must follow the last Rows call: a repeated row is copied from the one above it and would carry
// the guide's paint along.
void TViewComposer::Over(std::uint32_t* out) const {
  if (!aids_.View) return;
  QImage image(reinterpret_cast<uchar*>(out), area_.width(), area_.height(), area_.width() * 4,
               QImage::Format_RGB32);
  QPainter painter(&image);
  painter.translate(-area_.topLeft());
  painter.setClipRect(area_);
  aids_.View(painter, area_, ToQRect(view_.SheetOnWindow()));
}

TBitmap ComposeWholeView(const TSheetView& view, const TBitmap& sheet, const TViewAids& aids) {
  TBitmap shown(view.ViewportWidth(), view.ViewportHeight());
  if (shown.Empty()) return shown;
  const QRect area(0, 0, shown.Width(), shown.Height());
  TViewComposer composer(view, sheet, area, kSurroundPixel, aids);
  std::uint32_t* out = shown.MutablePixels();
  composer.Rows(0, area.height(), out);
  composer.Over(out);
  return shown;
}
