// 表示's zoom of a sheet shown through a view. On the window's paper, which
// is shown 1:1, the items are disabled and the handlers do nothing.
#include <QAction>

#include "app/main_form.h"

void TMainForm::ViewZoomIn() {
  Hanshi->ZoomIn();
}

void TMainForm::ViewZoomOut() {
  Hanshi->ZoomOut();
}

void TMainForm::ViewZoomFit() {
  Hanshi->ZoomFit();
}

void TMainForm::ViewZoomActual() {
  Hanshi->ZoomTo(100);
}

void TMainForm::UpdateZoomItems() {
  const TSheetView* view = Hanshi->SheetView();
  ViewZoomInItem->setEnabled(view && view->CanZoomIn());
  ViewZoomOutItem->setEnabled(view && view->CanZoomOut());
  ViewZoomFitItem->setEnabled(view != nullptr);
  ViewZoomActualItem->setEnabled(view != nullptr);
}
