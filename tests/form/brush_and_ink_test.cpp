/*
 * Drives the brush size box, the ink dialog and the density box of a live window and checks the
 * size and colour fields they set. Strokes then show that later segments, a tail's included, take
 * up the new values.
 */
#include <QComboBox>
#include <QLineEdit>

#include "form_fixture.h"

namespace {

using BrushAndInkTest = FormTest;

// Arrow keys pick items and raise the change; editing the text leaves no
// item selected, so the size stays.
TEST_F(BrushAndInkTest, KeyboardPicksAndTextEdits) {
  form_->ComboBox1->setCurrentIndex(1);
  Run(&TMainForm::ComboBox1Change);
  Key(form_->ComboBox1, Qt::Key_Down);
  EXPECT_EQ(form_->ComboBox1->currentIndex(), 2);
  EXPECT_EQ(form_->BrushSize, 30);
  Key(form_->ComboBox1, Qt::Key_Down);
  EXPECT_EQ(form_->BrushSize, 40);

  Key(form_->ComboBox1->lineEdit(), Qt::Key_X, "x");
  EXPECT_EQ(form_->ComboBox1->currentText(), QStringLiteral("太筆x"));
  EXPECT_EQ(form_->BrushSize, 40);
  // The last picked item also gives 40, so 15 is what tells the cases apart: an edit that applied
  // that item again would bring 40 back.
  form_->BrushSize = 15;
  Key(form_->ComboBox1->lineEdit(), Qt::Key_Y, "y");
  EXPECT_EQ(form_->BrushSize, 15) << "an edited text selects no item";
}

TEST_F(BrushAndInkTest, InkColourFromTheDialog) {
  RunAnswering(&TMainForm::SpeedButton9Click, QStringLiteral("1a2b3c"));
  EXPECT_EQ(form_->InkColor, RGB(0x1a, 0x2b, 0x3c));
  EXPECT_EQ(form_->ColorDialog1->Color, form_->InkColor);
  // No answer stands for a cancelled dialog, which must leave the ink alone.
  RunAnswering(&TMainForm::SpeedButton9Click, std::nullopt);
  EXPECT_EQ(form_->InkColor, RGB(0x1a, 0x2b, 0x3c));

  // The next stroke uses the new size and colour.
  form_->ComboBox1->setCurrentIndex(0);
  Run(&TMainForm::ComboBox1Change);
  Down(100, 100);
  // Size 10 ramps 1 px a movement, so ten movements fill it and the last two draw at the speed
  // width, 14.
  for (int i = 1; i <= 12; ++i) Move(100 + 4 * i, 100);
  EXPECT_EQ(Canvas().Pen.Width, 14);
  EXPECT_EQ(Paper().ColorAt(146, 100), RGB(0x1a, 0x2b, 0x3c));
}

TEST_F(BrushAndInkTest, ColourChosenDuringATailColoursItsRest) {
  form_->CheckBox1->setChecked(true);
  Down(50, 200);
  int x = 50;
  for (int i = 0; i < 12; ++i) Move(x += 4, 200);
  Up(x, 200);
  // The tail thins 1 px a movement from 30, so five movements leave it running.
  for (int i = 0; i < 5; ++i) Move(x += 3, 200);
  RunAnswering(&TMainForm::SpeedButton9Click, QStringLiteral("ff0000"));
  Move(x += 3, 200);
  EXPECT_EQ(form_->StrokeState, 2);
  EXPECT_EQ(Paper().ColorAt(x - 1, 200), RGB(255, 0, 0));
}

TEST_F(BrushAndInkTest, HiddenDensityBoxSetsGreys) {
  form_->ComboBox2->setCurrentIndex(3);
  Run(&TMainForm::ComboBox2Change);
  EXPECT_EQ(form_->InkColor, RGB(153, 153, 153));
}

}  // namespace
