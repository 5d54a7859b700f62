// The paper control's view of a sheet that is not the window's size: turned
// on and off, laid out with its scroll bars, zoomed and scrolled by the
// commands, the wheel and the bars, and what it shows as a picture.
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/controls.h"
#include "app/paper_view.h"

void THanshi::SetSheetView(bool on) {
  if (on == view_.has_value()) return;
  if (on) {
    const TBitmap* sheet = picture_.get();
    view_.emplace(sheet ? sheet->Width() : 1, sheet ? sheet->Height() : 1, width(), height());
    if (!horizontal_bar_ && parentWidget()) {
      horizontal_bar_ = new QScrollBar(Qt::Horizontal, parentWidget());
      vertical_bar_ = new QScrollBar(Qt::Vertical, parentWidget());
      for (QScrollBar* bar : {horizontal_bar_, vertical_bar_}) {
        bar->setFocusPolicy(Qt::NoFocus);
        QObject::connect(bar, &QScrollBar::valueChanged, this, [this] {
          RunHandler([this] {
            if (setting_bars_ || !view_) return;
            view_->ScrollTo(horizontal_bar_->value(), vertical_bar_->value());
            ViewChanged();
          });
        });
      }
    }
  } else {
    view_.reset();
  }
  if (placed_.isValid()) Place(placed_);
  if (view_) view_->SetViewport(width(), height());
  ViewChanged();
}

void THanshi::Place(const QRect& area) {
  placed_ = area;
  const bool bars = view_ && horizontal_bar_;
  if (horizontal_bar_) {
    horizontal_bar_->setVisible(bars);
    vertical_bar_->setVisible(bars);
  }
  if (!bars) {
    setGeometry(area);
    return;
  }
  const int extent = std::min(
      {style()->pixelMetric(QStyle::PM_ScrollBarExtent), area.width() / 2, area.height() / 2});
  const QRect paper = area.adjusted(0, 0, -extent, -extent);
  horizontal_bar_->setGeometry(area.left(), paper.bottom() + 1, paper.width(), extent);
  vertical_bar_->setGeometry(paper.right() + 1, area.top(), extent, paper.height());
  setGeometry(paper);
}

void THanshi::resizeEvent(QResizeEvent*) {
  RunHandler([this] {
    if (!view_) return;
    view_->SetViewport(width(), height());
    SetBars();
    update();  // a fitted sheet is shown at a new scale
    if (OnViewChange) OnViewChange();
  });
}

void THanshi::SyncViewSheet() {
  if (!view_ || !picture_) return;
  if (view_->SheetWidth() == picture_->Width() && view_->SheetHeight() == picture_->Height())
    return;
  view_->SetSheet(picture_->Width(), picture_->Height());
  SetBars();
  update();
}

void THanshi::SetBars() {
  if (!view_ || !horizontal_bar_) return;
  setting_bars_ = true;
  horizontal_bar_->setRange(0, view_->ScrollMaxX());
  horizontal_bar_->setPageStep(std::max(view_->ViewportWidth(), 1));
  horizontal_bar_->setSingleStep(20);
  horizontal_bar_->setValue(view_->ScrollX());
  vertical_bar_->setRange(0, view_->ScrollMaxY());
  vertical_bar_->setPageStep(std::max(view_->ViewportHeight(), 1));
  vertical_bar_->setSingleStep(20);
  vertical_bar_->setValue(view_->ScrollY());
  setting_bars_ = false;
}

void THanshi::ViewChanged() {
  SyncViewSheet();
  SetBars();
  repaint();  // on the screen before the next event
  if (OnViewChange) OnViewChange();
}

TViewAids THanshi::ViewAids() const {
  return {OnPaintSheet, OnPaintView};
}

void THanshi::ZoomIn() {
  if (!view_) return;
  view_->ZoomIn(width() / 2, height() / 2);
  ViewChanged();
}

void THanshi::ZoomOut() {
  if (!view_) return;
  view_->ZoomOut(width() / 2, height() / 2);
  ViewChanged();
}

void THanshi::ZoomFit() {
  if (!view_) return;
  view_->Fit();
  ViewChanged();
}

void THanshi::ZoomTo(int percent) {
  if (!view_) return;
  view_->ZoomTo(percent, width() / 2, height() / 2);
  ViewChanged();
}

void THanshi::ScrollViewTo(int x, int y) {
  if (!view_) return;
  view_->ScrollTo(x, y);
  ViewChanged();
}

// The wheel scrolls the view (with Shift, or a sideways wheel, across);
// with Ctrl it zooms about the pointer. Without a view it is the window's.
void THanshi::wheelEvent(QWheelEvent* e) {
  RunHandler([&] {
    if (!view_) {
      e->ignore();
      return;
    }
    e->accept();
    if (e->modifiers() & Qt::ControlModifier) {
      WheelZoom(e);
      return;
    }
    // A notch of a wheel (15 degrees) scrolls 60 pixels.
    QPoint delta = e->pixelDelta().isNull() ? e->angleDelta() / 2 : e->pixelDelta();
    if (e->modifiers() & Qt::ShiftModifier) delta = QPoint(delta.y(), delta.x());
    if (delta.isNull()) return;
    view_->ScrollTo(view_->ScrollX() - delta.x(), view_->ScrollY() - delta.y());
    ViewChanged();
  });
}

void THanshi::WheelZoom(QWheelEvent* e) {
  constexpr int kNotch = 120;
  wheel_zoom_ += e->angleDelta().y();
  const int x = int(std::floor(e->position().x())), y = int(std::floor(e->position().y()));
  bool zoomed = false;
  for (; wheel_zoom_ >= kNotch; wheel_zoom_ -= kNotch, zoomed = true) view_->ZoomIn(x, y);
  for (; wheel_zoom_ <= -kNotch; wheel_zoom_ += kNotch, zoomed = true) view_->ZoomOut(x, y);
  if (zoomed) ViewChanged();
}

TBitmap THanshi::ShownPicture() {
  const TBitmap& sheet = Sheet();
  if (view_) {
    SyncViewSheet();
    return ComposeWholeView(*view_, sheet, ViewAids());
  }
  // The paper 1:1 from its top-left corner, blank beyond it, the guide and
  // the model over it.
  TBitmap shown(width(), height());
  const std::uint32_t blank = palette().window().color().rgb() | 0xFF000000u;
  for (int y = 0; y < shown.Height(); ++y) {
    std::uint32_t* row = shown.MutableRow(y);
    std::fill_n(row, shown.Width(), blank);
    if (y < sheet.Height()) std::copy_n(sheet.Row(y), std::min(sheet.Width(), shown.Width()), row);
  }
  if (OnPaintOver && !shown.Empty()) {
    QImage image(reinterpret_cast<uchar*>(shown.MutablePixels()), shown.Width(), shown.Height(),
                 shown.Width() * 4, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setClipRect(image.rect());
    OnPaintOver(painter, image.rect());
  }
  return shown;
}
