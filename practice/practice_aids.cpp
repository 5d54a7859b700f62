#include "practice/practice_aids.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

TPracticeAids::TPracticeAids(QWidget* paper) : QObject(paper), paper_(paper) {}

void TPracticeAids::SetGuide(TGuide guide) {
  if (guide == guide_) return;
  guide_ = guide;
  Changed();
}

void TPracticeAids::SetModel(QImage model) {
  model_ = std::move(model);
  shown_ = QImage();
  shown_for_ = QSize();
  Changed();
}

void TPracticeAids::Changed() {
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

const QImage& TPracticeAids::ShownModel(const QRect& paper, QPoint& at) {
  if (shown_for_ != paper.size()) {
    const QRect fit = FitCentred(model_.size(), QRect(QPoint(0, 0), paper.size()));
    shown_for_ = paper.size();
    shown_at_ = fit.topLeft();
    shown_ = fit.isEmpty()
                 ? QImage()
                 : model_.scaled(fit.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
    // A quarter of each channel's distance from white: 255 - (255 - c) / 4.
    for (int y = 0; y < shown_.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(shown_.scanLine(y));
      for (int x = 0; x < shown_.width(); ++x) {
        const QRgb c = row[x];
        auto fade = [](int v) { return 255 - ((255 - v) * kModelStrength >> 8); };
        row[x] = qRgb(fade(qRed(c)), fade(qGreen(c)), fade(qBlue(c)));
      }
    }
  }
  at = paper.topLeft() + shown_at_;
  return shown_;
}

void TPracticeAids::Paint(QPainter& painter, const QRect& clip, const QRect& paper) {
  if (guide_ == TGuide::None && model_.isNull()) return;
  const QRect area = clip.intersected(paper);
  if (area.isEmpty()) return;
  painter.save();
  painter.setClipRect(area);
  if (!model_.isNull()) {
    QPoint at;
    const QImage& shown = ShownModel(paper, at);
    const QRect part = area.intersected(QRect(at, shown.size()));
    if (!part.isEmpty()) {
      painter.setCompositionMode(QPainter::CompositionMode_Multiply);
      painter.drawImage(part.topLeft(), shown, part.translated(-at));
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
  }
  if (guide_ != TGuide::None) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(kGuideColor), 0));
    for (const QLine& line : GuideLines(guide_, paper)) PaintDashedLine(painter, line, area);
  }
  painter.restore();
}
