// What the paper shows besides the sheet for a learner: a guide over the ink
// and a faint model (お手本) under it. Both live on the screen only: the
// paper control paints them around the sheet's pixels, and nothing that
// reads the sheet (save, copy, cut, print, undo, the selection's frames)
// ever sees them.
#pragma once

#include <QColor>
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
  // The model as a picture in full colour, laid on the sheet once: scaled
  // to fit a paper of `paper`'s size (the paper as the window shows it
  // now), its proportions kept, centred, and tinted (ModelTint). It stays
  // at that place of the sheet, as the ink does, however the window is
  // resized later. A null image takes it away.
  // A model `onSheet` lies on the sheet's pixels unscaled from the top-left
  // corner (one written for the sheet's cells), tinted as any other.
  void SetModel(QImage model, QSize paper, bool onSheet = false);
  void ClearModel() { SetModel(QImage(), QSize()); }

  // How many characters the sheet holds: with more than one, the guide is
  // drawn in each cell of the paper's layout. Cells given here (the model's)
  // are used instead of the layout, for any count; none given: the layout.
  int CellCount() const { return cell_count_; }
  void SetCellCount(int count);
  void SetCells(std::optional<std::vector<QRect>> cells);
  // Where the guide is drawn on `paper`: the whole paper, or each cell.
  // `paper` shows a sheet of `sheet` pixels (none given: the paper is the
  // sheet, 1:1); the cells are laid out on the sheet and placed on `paper`
  // where the sheet's pixels show, so that at any zoom they are the cells
  // the model is written in.
  std::vector<QRect> GuideAreas(const QRect& paper, QSize sheet = {}) const;

  // Painted last, over the guide, while set (the stroke order and the marks).
  void SetOver(std::function<void(QPainter&, const QRect&)> over);

  // Paints over the sheet's pixels already on `painter`, within `clip`: the
  // model multiplied with the sheet's pixels, so that white paper shows its
  // tint and ink stays as dark as it is, then the guide fitted to the sheet
  // as the paper control shows it, then what SetOver gave. Nothing is
  // painted when none is on.
  void Paint(QPainter& painter, const QRect& clip, const QImage& sheet);
  // Its two parts: the model fitted to `paper`, multiplied with the pixels
  // of `sheet` (in the painter's coordinates); the guide's lines across
  // `paper`. A sheet shown through a view has its model painted on the
  // sheet's pixels and its guide over the view, across the sheet as the
  // window shows it. What SetOver gave is painted by neither: once, after.
  void PaintModel(QPainter& painter, const QRect& clip, const QImage& sheet, const QRect& paper);
  void PaintGuide(QPainter& painter, const QRect& clip, const QRect& paper, QSize sheet = {});

  // The model as it is shown, and its top-left corner on the sheet.
  const QImage& ShownModel() const { return shown_; }
  QPoint ShownModelAt() const { return shown_at_; }

 private:
  void Changed();

  QWidget* paper_;
  THanshi* hanshi_ = nullptr;
  TGuide guide_ = TGuide::None;
  QImage model_;
  int cell_count_ = 1;
  std::optional<std::vector<QRect>> cells_;
  std::function<void(QPainter&, const QRect&)> over_;
  QImage shown_;     // the tinted, fitted model
  QPoint shown_at_;  // its top-left corner on the sheet
  // Kept from one repaint to the next, so that a repaint allocates nothing:
  std::vector<QRgb> blend_;     // the model multiplied with the sheet
  std::vector<QPoint> dashes_;  // the guide's pixels
};

// What a black model pixel shows on white paper: a faint vermilion, as a
// teacher's red model, that no density of black ink looks like (ink is
// grey, the tint is far from it in hue). Lighter model pixels show lighter,
// white not at all.
inline constexpr QRgb kModelTint = qRgb(248, 184, 166);
// A model pixel as it shows on white paper: its darkness (255 less its
// luminance) as that share of the tint.
QRgb ModelTint(QRgb model);

// Where a picture of `size` lies on `paper` scaled to fit, proportions kept,
// centred: never larger than the paper, at least one pixel each way.
QRect FitCentred(const QSize& size, const QRect& paper);
