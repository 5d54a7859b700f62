// The brush's set-up on the tool bar: brush size, ink colour, and the hidden
// ink-density box.
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <iterator>

#include "app/main_form.h"
#include "core/stroke_width.h"

namespace {

constexpr TColor kInkGreys[] = {RGB(0, 0, 0), RGB(51, 51, 51), RGB(102, 102, 102),
                                RGB(153, 153, 153), RGB(204, 204, 204)};

// The index of the item the box shows as selected; -1 once the user has
// edited the text away from it (or before any item was picked).
int SelectedItemIndex(const QComboBox* box) {
  const int index = box->currentIndex();
  if (index < 0 || box->currentText() != box->itemText(index)) return -1;
  return index;
}

}  // namespace

int BrushSizeItem(int size) {
  const auto* found = std::find(std::begin(kBrushSizes), std::end(kBrushSizes), size);
  return found == std::end(kBrushSizes) ? -1 : int(found - std::begin(kBrushSizes));
}

void TMainForm::ComboBox1Change() {
  const int index = SelectedItemIndex(ComboBox1);
  if (index >= 0 && index < int(std::size(kBrushSizes))) BrushSize = kBrushSizes[index];
}

void TMainForm::ComboBox2Change() {
  const int index = SelectedItemIndex(ComboBox2);
  if (index >= 0 && index < int(std::size(kInkGreys))) InkColor = kInkGreys[index];
}

void TMainForm::SpeedButton9Click() {
  if (ColorDialog1->Execute()) InkColor = ColorDialog1->Color;
}
