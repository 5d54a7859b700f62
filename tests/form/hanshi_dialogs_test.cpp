// The 半紙's own dialogs as Qt shows them: the question before unsaved
// changes are discarded, and Save As with PNG first, whose chosen filter
// gives a name typed without an extension its extension before Qt asks
// whether to replace a file of that name.
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include "form_fixture.h"

namespace {

class HanshiDialogsTest : public ModalDialogTest {
 protected:
  void ToHanshiWithInk() {
    TDialogScript::SetActive(true);
    form_->PaperHanshiItem->trigger();
    Down(100, 100);
    for (int i = 1; i <= 10; ++i) Move(100 + 5 * i, 100);
    Up(150, 100);
    TDialogScript::SetActive(false);
  }
};

TEST_F(HanshiDialogsTest, TheQuestionOffersSaveDiscardAndCancel) {
  ToHanshiWithInk();
  QString text;
  QStringList buttons;
  WhenShown<QMessageBox>([&](QMessageBox& box) {
    text = box.text();
    for (const QAbstractButton* button : box.buttons()) buttons << button->text();
    for (QAbstractButton* button : box.buttons())
      if (button->text() == QStringLiteral("保存しない")) button->click();
  });
  Run(&TMainForm::FileNew);
  EXPECT_EQ(text, QStringLiteral("変更を保存しますか?"));
  buttons.sort();
  QStringList expected{QStringLiteral("キャンセル"), QStringLiteral("保存"),
                       QStringLiteral("保存しない")};
  expected.sort();
  EXPECT_EQ(buttons, expected);
  EXPECT_EQ(form_->Hanshi->Sheet().ColorAt(120, 100), clWhite) << "保存しない gave a new sheet";

  // Escape is キャンセル: the sheet stays.
  ToHanshiWithInk();
  WhenShown<QMessageBox>([&](QMessageBox& box) { box.reject(); });
  Run(&TMainForm::FileNew);
  EXPECT_EQ(form_->Hanshi->Sheet().ColorAt(120, 100), clBlack);
}

TEST_F(HanshiDialogsTest, SaveAsTakesTheChosenFiltersExtensionBeforeAskingToReplace) {
  TDialogScript::SetActive(true);
  form_->PaperHanshiItem->trigger();
  TDialogScript::SetActive(false);
  QTemporaryDir files;
  const QString existing = files.filePath("old.BMP");
  {
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  form_->SaveDialog->FileName = files.filePath("x");

  QStringList filters;
  QString pngSuffix, bmpSuffix, question;
  WhenShown<QFileDialog>([&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    pngSuffix = dialog.defaultSuffix();
    dialog.selectNameFilter(filters.value(1));
    emit dialog.filterSelected(filters.value(1));  // as the user's choice
    bmpSuffix = dialog.defaultSuffix();
    WhenShown<QMessageBox>([&](QMessageBox& box) {
      question = box.text();
      box.button(QMessageBox::No)->click();
    });
    dialog.selectFile(files.filePath("old"));
    static_cast<QDialog&>(dialog).accept();  // the question runs modally inside
    dialog.reject();
  });
  Run(&TMainForm::FileSaveAs);

  EXPECT_EQ(filters, (QStringList{"PNG (*.PNG)", "Bitmap (*.BMP)"}));
  EXPECT_EQ(pngSuffix, QStringLiteral("PNG"));
  EXPECT_EQ(bmpSuffix, QStringLiteral("BMP"));
  EXPECT_EQ(question, QStringLiteral("old.BMP は既に存在します。\n置き換えますか?"));
  EXPECT_EQ(QFile(existing).size(), 0) << "the file was replaced without asking";
}

}  // namespace
