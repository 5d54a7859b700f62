#include "practice/practice_aids.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/controls.h"
#include "core/practice_cells.h"

TPracticeAids::TPracticeAids(QWidget* paper) : QObject(paper), paper_(paper) {}

void TPracticeAids::SetGuide(TGuide guide) {
  if (guide == guide_) return;
  guide_ = guide;
  Changed();
}

QRgb ModelTint(QRgb model) {
  const int darkness = 255 - qGray(model);
  auto channel = [darkness](int tint) { return 255 - ((255 - tint) * darkness + 127) / 255; };
  return qRgb(channel(qRed(kModelTint)), channel(qGreen(kModelTint)), channel(qBlue(kModelTint)));
}

void TPracticeAids::SetModel(QImage model, QSize paper, bool onSheet) {
  const QRect fit = model.isNull() ? QRect()
                    : onSheet      ? QRect(QPoint(0, 0), model.size())
                                   : FitCentred(model.size(), QRect(QPoint(0, 0), paper));
  QImage shown;
  if (!fit.isEmpty()) {
    shown = model.scaled(fit.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
      for (int x = 0; x < shown.width(); ++x) row[x] = ModelTint(row[x]);
    }
  }
  model_ = std::move(model);
  shown_ = std::move(shown);
  shown_at_ = fit.topLeft();
  Changed();
}

void TPracticeAids::SetCellCount(int count) {
  if (count == cell_count_) return;
  cell_count_ = count;
  Changed();
}

void TPracticeAids::SetCells(std::optional<std::vector<QRect>> cells) {
  cells_ = std::move(cells);
  Changed();
}

std::vector<QRect> TPracticeAids::GuideAreas(const QRect& paper, QSize sheet) const {
  if (sheet.isEmpty()) sheet = paper.size();
  // The cells in sheet pixels: the model's, or the layout's on the sheet.
  std::vector<QRect> cells;
  if (cells_) {
    cells = *cells_;
  } else {
    if (cell_count_ <= 1) return {paper};
    for (const TCell& cell : LayOutCells(sheet.width(), sheet.height(), cell_count_))
      cells.emplace_back(cell.Left, cell.Top, cell.Side, cell.Side);
  }
  // Placed on `paper` as the sheet is: each edge where the sheet's shows
  // (1:1 on a paper of no size).
  const double sx = sheet.width() > 0 ? double(paper.width()) / sheet.width() : 1;
  const double sy = sheet.height() > 0 ? double(paper.height()) / sheet.height() : 1;
  const auto x = [&](int sheetX) { return paper.left() + int(std::lround(sheetX * sx)); };
  const auto y = [&](int sheetY) { return paper.top() + int(std::lround(sheetY * sy)); };
  std::vector<QRect> areas;
  for (const QRect& c : cells) {
    const int left = x(c.left()), top = y(c.top());
    areas.emplace_back(left, top, x(c.left() + c.width()) - left, y(c.top() + c.height()) - top);
  }
  return areas;
}

void TPracticeAids::SetOver(std::function<void(QPainter&, const QRect&)> over) {
  over_ = std::move(over);
  Changed();
}

void TPracticeAids::AttachTo(THanshi* hanshi) {
  hanshi_ = hanshi;
  Changed();
}

void TPracticeAids::Changed() {
  if (hanshi_) {
    if (guide_ == TGuide::None && model_.isNull() && !over_) {
      hanshi_->OnPaintOver = nullptr;
    } else {
      hanshi_->OnPaintOver = [this](QPainter& painter, const QRect& area) {
        if (!hanshi_->HasPicture()) return;
        // A view over the sheet's own pixels: the model is multiplied with them.
        const TBitmap& sheet = hanshi_->Sheet();
        const QImage view(reinterpret_cast<const uchar*>(sheet.Pixels()), sheet.Width(),
                          sheet.Height(), sheet.Width() * 4, QImage::Format_RGB32);
        Paint(painter, area, view);
      };
    }
    // Through a view: the model on the sheet, whose size it is fitted to
    // once, and the guide over the window's view of the sheet.
    hanshi_->OnPaintSheet = nullptr;
    hanshi_->OnPaintView = nullptr;
    if (!model_.isNull() || over_)
      hanshi_->OnPaintSheet = [this](QPainter& painter, const QRect& clip, const QImage& sheet) {
        PaintModel(painter, clip, sheet, sheet.rect());
        // The stroke order and the marks lie on the sheet as the model does.
        const QRect area = clip.intersected(sheet.rect());
        if (over_ && !area.isEmpty()) over_(painter, area);
      };
    if (guide_ != TGuide::None)
      hanshi_->OnPaintView = [this](QPainter& painter, const QRect& clip, const QRect& sheet) {
        const QSize size = hanshi_->HasPicture()
                               ? QSize(hanshi_->Sheet().Width(), hanshi_->Sheet().Height())
                               : QSize();
        PaintGuide(painter, clip, sheet, size);
      };
  }
  paper_->update();
}

QRect FitCentred(const QSize& size, const QRect& paper) {
  if (size.isEmpty() || paper.isEmpty()) return {};
  // Integer cross-multiplication: the side that limits the fit is exact.
  int w = paper.width(), h = paper.height();
  if (std::int64_t{size.width()} * paper.height() > std::int64_t{size.height()} * paper.width())
    h = std::max<int>(1, int(std::int64_t{size.height()} * paper.width() / size.width()));
  else
    w = std::max<int>(1, int(std::int64_t{size.width()} * paper.height() / size.height()));
  return {paper.left() + (paper.width() - w) / 2, paper.top() + (paper.height() - h) / 2, w, h};
}

namespace {

// out = a * b / 255, rounded, byte by byte over `bytes` bytes: each colour
// channel of two rows of pixels multiplied (white leaves the other as it is,
// black stays black). In 16 bits, so that the compiler does many at once.
void MultiplyRow(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                 std::uint8_t* __restrict out, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    const std::uint16_t t = std::uint16_t(a[i] * b[i] + 128);
    out[i] = std::uint8_t((t + (t >> 8)) >> 8);
  }
}

// The rows of the model's part of a repaint multiplied at a time.
constexpr int kBlendRows = 64;

}  // namespace

void TPracticeAids::Paint(QPainter& painter, const QRect& clip, const QImage& sheet) {
  if (guide_ == TGuide::None && model_.isNull() && !over_) return;
  const QRect paper = sheet.rect().intersected(paper_->rect());
  PaintModel(painter, clip, sheet, paper);
  PaintGuide(painter, clip, paper);
  const QRect area = clip.intersected(paper);
  if (over_ && !area.isEmpty()) over_(painter, area);
}

void TPracticeAids::PaintModel(QPainter& painter, const QRect& clip, const QImage& sheet,
                               const QRect& paper) {
  const QRect area = clip.intersected(paper).intersected(sheet.rect());
  if (shown_.isNull() || area.isEmpty()) return;
  const QImage& shown = shown_;
  const QPoint at = shown_at_;
  const QRect part = area.intersected(QRect(at, shown.size()));
  if (part.isEmpty()) return;
  // Multiplied here rather than by the painter's composition mode, whose
  // general path costs many times a plain copy of the pixels. The sheet's
  // and the model's pixels are both RGB32 with an opaque alpha byte, which
  // the product keeps opaque. In bands of a few rows, into a buffer as wide
  // as the part: it stays small and in the cache.
  const int band = std::min(part.height(), kBlendRows);
  blend_.resize(std::size_t(part.width()) * std::size_t(band));
  for (int top = part.top(); top <= part.bottom(); top += band) {
    const int rows = std::min(band, part.bottom() + 1 - top);
    for (int y = 0; y < rows; ++y)
      MultiplyRow(sheet.constScanLine(top + y) + part.left() * 4,
                  shown.constScanLine(top + y - at.y()) + (part.left() - at.x()) * 4,
                  reinterpret_cast<std::uint8_t*>(blend_.data() + std::size_t(y) * part.width()),
                  part.width() * 4);
    const QImage rows_view(reinterpret_cast<const uchar*>(blend_.data()), part.width(), rows,
                           part.width() * 4, QImage::Format_RGB32);
    painter.drawImage(QPoint(part.left(), top), rows_view);
  }
}

void TPracticeAids::PaintGuide(QPainter& painter, const QRect& clip, const QRect& paper,
                               QSize sheet) {
  const QRect area = clip.intersected(paper);
  if (guide_ == TGuide::None || area.isEmpty()) return;
  dashes_.clear();
  for (const QRect& where : GuideAreas(paper, sheet))
    for (const QLine& line : GuideLines(guide_, where)) AddDashPixels(line, area, dashes_);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(QColor(kGuideColor), 0));
  painter.drawPoints(dashes_.data(), int(dashes_.size()));
  painter.restore();
}
