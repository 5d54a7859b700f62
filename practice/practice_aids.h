// What the paper shows besides the sheet for a learner: a guide over the ink
// and a faint model (お手本) under it. Both live on the screen only: the
// paper control paints them around the sheet's pixels, and nothing that
// reads the sheet (save, copy, cut, print, undo, the selection's frames)
// ever sees them.
#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>
#include <vector>

#include "practice/guides.h"

class QPainter;
class QWidget;
class THanshi;

class TPracticeAids : public QObject {
 public:
  // `paper` is the control that shows the sheet; it is repainted whenever
  // the guide or the model changes.
  explicit TPracticeAids(QWidget* paper);

  // Paints over the paper control's sheet from now on, while a guide or a
  // model is on (a sheet alone is put on the screen as it is).
  void AttachTo(THanshi* hanshi);

  TGuide Guide() const { return guide_; }
  void SetGuide(TGuide guide);

  bool HasModel() const { return !model_.isNull(); }
  const QImage& Model() const { return model_; }
  // The model as a picture in full colour; a null image takes it away. A
  // model `onSheet` lies on the sheet's pixels as they are, unscaled from the
  // top-left corner (one written for the sheet's cells); any other is fitted
  // to the paper.
  void SetModel(QImage model, bool onSheet = false);
  void ClearModel() { SetModel(QImage()); }

  // How many characters the sheet holds: with more than one, the guide is
  // drawn in each cell of the paper's layout. Cells given here (the model's)
  // are used instead of the layout, for any count; none given: the layout.
  int CellCount() const { return cell_count_; }
  void SetCellCount(int count);
  void SetCells(std::optional<std::vector<QRect>> cells);
  // Where the guide is drawn on `paper`: the whole paper, or each cell.
  std::vector<QRect> GuideAreas(const QRect& paper) const;

  // Painted last, over the guide, while set (the stroke order and the marks).
  void SetOver(std::function<void(QPainter&, const QRect&)> over);

  // Paints over the sheet's pixels already on `painter`, within `clip`: the
  // model multiplied with the sheet's pixels, so that white paper shows it
  // faintly and ink stays as dark as it is, then the guide, then what
  // SetOver gave. The model and the guide are fitted to the sheet as the
  // paper control shows it. Nothing is painted when none is on.
  void Paint(QPainter& painter, const QRect& clip, const QImage& sheet);

  // The model as it is shown within `paper`: scaled to fit with its
  // proportions kept, centred, and faded to a quarter of its strength. Kept
  // until the paper's size or the model changes.
  const QImage& ShownModel(const QRect& paper, QPoint& at);

 private:
  void Changed();

  QWidget* paper_;
  THanshi* hanshi_ = nullptr;
  TGuide guide_ = TGuide::None;
  QImage model_;
  bool model_on_sheet_ = false;
  int cell_count_ = 1;
  std::optional<std::vector<QRect>> cells_;
  std::function<void(QPainter&, const QRect&)> over_;
  QImage shown_;     // the faded, fitted model for shown_for_
  QSize shown_for_;  // the paper size shown_ was made for
  QPoint shown_at_;  // its top-left corner on that paper
  // Kept from one repaint to the next, so that a repaint allocates nothing:
  std::vector<QRgb> blend_;     // the model multiplied with the sheet
  std::vector<QPoint> dashes_;  // the guide's pixels
};

// How much of the model's darkness shows on white paper, in 1/256.
inline constexpr int kModelStrength = 64;

// Where a picture of `size` lies on `paper` scaled to fit, proportions kept,
// centred: never larger than the paper, at least one pixel each way.
QRect FitCentred(const QSize& size, const QRect& paper);
