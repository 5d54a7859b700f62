// What the stroke order and 添削 paint over the paper, in 朱.
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "practice/practice_aids.h"
#include "practice/tehon.h"

namespace {

// Paints over the sheet in two ways: PaintKakijun lays the writing's picture on it and numbers the
// strokes begun so far, and PaintMarks chooses a mark for each judged stroke by its verdict. Sizes
// follow the side of the stroke's cell, so marks scale with the cells. PaintKakijun needs kakijun_
// set and PaintMarks needs marks_, as neither tests it. Both restore the painter's state when
// done.
QPointF ToPoint(TPaperPoint p) {
  return {p.X, p.Y};
}

// The middle of a line along its points (the point halfway through them).
QPointF Middle(const std::vector<TPaperPoint>& points) {
  return points.empty() ? QPointF() : ToPoint(points[points.size() / 2]);
}

// `stroke` counts from 1, hence the index stroke - 1.
std::vector<QPointF> ModelLine(const TGlyph& glyph, const TCell& cell, int stroke) {
  std::vector<QPointF> line;
  for (const TGlyphPoint& p : glyph.Strokes[std::size_t(stroke - 1)].Points)
    line.push_back(ToPoint(cell.ToPaper(p)));
  return line;
}

QRectF NumberBox(QPointF at, double side) {
  return {at.x() - side * 0.1, at.y() - side * 0.1, side * 0.2, side * 0.2};
}

void DrawNumber(QPainter& painter, QPointF at, int number, double side) {
  QFont font = painter.font();
  // A side of 250 gives 17 pixels; a side of 100 would give 7 and is raised to 9.
  font.setPixelSize(std::max(9, int(side * 0.07)));
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(NumberBox(at, side), Qt::AlignCenter, QString::number(number));
}

// An arrow along the first half of the model's line: the way it is written.
void DrawArrow(QPainter& painter, const std::vector<QPointF>& line, double side) {
  if (line.size() < 2) return;
  // Two points give end 1 and nine give 4, so line[end - 1] exists.
  const std::size_t end = std::max<std::size_t>(1, line.size() / 2);
  QPainterPath path(line.front());
  for (std::size_t i = 1; i <= end; ++i) path.lineTo(line[i]);
  painter.drawPath(path);
  const QPointF tip = line[end], from = line[end - 1];
  const double angle = std::atan2(tip.y() - from.y(), tip.x() - from.x());
  const double head = side * 0.05;
  // 2.6 radians is about 149 degrees, so both strokes of the head point back from the tip, some 31
  // degrees off the shaft.
  for (double turn : {2.6, -2.6})
    painter.drawLine(tip, tip + QPointF(std::cos(angle + turn), std::sin(angle + turn)) * head);
}

}  // namespace

QRectF KakijunNumberBox(const TModelStroke& stroke, double side) {
  // For a start at (50, 50) and side 100 the centre moves to (44, 44), and the box runs from (34,
  // 34) to (54, 54).
  return NumberBox(ToPoint(stroke.Start) - QPointF(side * 0.06, side * 0.06), side);
}

void TTehon::PaintKakijun(QPainter& painter, const QRect& area) {
  const TBitmap& picture = kakijun_->Picture;
  // A view without a copy: the picture's pixels must stay in place until it is drawn.
  const QImage view(reinterpret_cast<const uchar*>(picture.Pixels()), picture.Width(),
                    picture.Height(), picture.Width() * 4, QImage::Format_RGB32);
  const QRect part = area.intersected(view.rect());
  painter.save();
  // The writing darkens the paper as ink does; the sheet itself is untouched.
  painter.setCompositionMode(QPainter::CompositionMode_Multiply);
  if (!part.isEmpty()) painter.drawImage(part.topLeft(), view, part);
  // The numbers need plain painting; multiplied, their colour would mix with what lies beneath.
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setPen(QColor::fromRgb(kShuColor));
  for (const TModelStroke& stroke : model_.Strokes) {
    // Stopping here relies on the strokes being sorted by FirstEvent. With FirstEvent 10, the
    // number appears once Next is 11.
    if (stroke.FirstEvent >= kakijun_->Next) break;
    const double side = cells_[std::size_t(stroke.Cell)].Side;
    DrawNumber(painter, KakijunNumberBox(stroke, side).center(), stroke.Stroke, side);
  }
  painter.restore();
}

void TTehon::PaintMarks(QPainter& painter) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setBrush(Qt::NoBrush);
  const QColor shu = QColor::fromRgb(kShuColor);
  for (const TStrokeJudgement& j : marks_->Strokes) {
    const TCell& cell = cells_[std::size_t(j.Cell)];
    const double side = cell.Side;
    painter.setPen(
        QPen(shu, std::max(2.0, side * 0.01), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const std::vector<QPointF> model = ModelLine(glyphs_[std::size_t(j.Cell)], cell, j.Stroke);
    // Only Ok and Order use this point; a negative Written gives (0, 0).
    const QPointF written =
        j.Written >= 0 ? Middle(written_[std::size_t(j.Written)].Points) : QPointF();
    switch (j.Verdict) {
      case TStrokeVerdict::Ok: {
        const double r = side * 0.045;
        painter.drawEllipse(written, r, r);
        break;
      }
      case TStrokeVerdict::Order:
        DrawNumber(painter, written, j.Stroke, side);
        break;
      case TStrokeVerdict::Backwards:
        DrawArrow(painter, model, side);
        break;
      case TStrokeVerdict::Missing:
      case TStrokeVerdict::Far:
        painter.drawPolyline(model.data(), int(model.size()));
        break;
    }
  }
  painter.restore();
}
