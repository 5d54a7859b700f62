// Qt's own dialogs as the program shows them: Japanese texts, the file
// filter's matching, and custom colours that last for one run only. The
// dialogs really open here (no answer script); a timer inspects the modal
// dialog and closes it.
#include <QAbstractItemModel>
#include <QApplication>
#include <QColorDialog>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "form_fixture.h"

namespace {

class StockDialogsTest : public ModalDialogTest {
 protected:
  static QString ButtonText(const QWidget& dialog, QDialogButtonBox::StandardButton which) {
    const auto* box = dialog.findChild<QDialogButtonBox*>();
    return box && box->button(which) ? box->button(which)->text() : QString();
  }
};

// The names the file dialog lists, once its directory has been read (it is
// read on a thread); waits for `expected` entries, then a little longer for
// any that should not be there.
QStringList ListedNames(const QFileDialog& dialog, int expected) {
  const auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
  if (!view) return {"<no list view>"};
  auto rows = [&] { return view->model()->rowCount(view->rootIndex()); };
  QDeadlineTimer deadline(5000);
  while (rows() < expected && !deadline.hasExpired())
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 20);
  QStringList names;
  for (int row = 0; row < rows(); ++row)
    names << view->model()->index(row, 0, view->rootIndex()).data().toString();
  names.sort();
  return names;
}

TEST_F(StockDialogsTest, OpenDialogFilterListsBmpAndPngFilesOfAnyCaseInJapanese) {
  QTemporaryDir files;
  for (const char* name : {"a.bmp", "B.BMP", "c.Bmp", "d.txt", "e.bmpx", "bmp", "f.png", "G.PNG"}) {
    QFile file(files.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  form_->OpenDialog->FileName = files.filePath("a.bmp");  // opens in that directory

  QStringList filters, listed;
  QString title, fileNameLabel, cancel;
  WhenShown<QFileDialog>([&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    listed = ListedNames(dialog, 5);
    title = dialog.windowTitle();
    if (const auto* label = dialog.findChild<QWidget*>(QStringLiteral("fileNameLabel")))
      fileNameLabel = label->property("text").toString();
    cancel = ButtonText(dialog, QDialogButtonBox::Cancel);
    dialog.reject();
  });
  Run(&TMainForm::FileOpen);

  EXPECT_EQ(filters, QStringList{"Picture (*.BMP *.PNG)"});
  EXPECT_EQ(listed, (QStringList{"B.BMP", "G.PNG", "a.bmp", "c.Bmp", "f.png"}));
  EXPECT_EQ(title, QStringLiteral("開く"));
  EXPECT_EQ(fileNameLabel, QStringLiteral("ファイル名(&N):"));
  EXPECT_EQ(cancel, QStringLiteral("キャンセル"));
}

// Saving over an existing file asks first, with Japanese Yes and No; No
// returns to the file dialog.
TEST_F(StockDialogsTest, OverwriteQuestionAsksInJapanese) {
  QTemporaryDir files;
  const QString existing = files.filePath("old.BMP");
  {
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  form_->SaveDialog->FileName = existing;

  QString question, yes, no;
  bool fileDialogStillOpen = false;
  WhenShown<QFileDialog>([&](QFileDialog& dialog) {
    WhenShown<QMessageBox>([&](QMessageBox& box) {
      question = box.text();
      yes = box.button(QMessageBox::Yes) ? box.button(QMessageBox::Yes)->text() : QString();
      no = box.button(QMessageBox::No) ? box.button(QMessageBox::No)->text() : QString();
      box.button(QMessageBox::No)->click();
    });
    dialog.selectFile(existing);
    static_cast<QDialog&>(dialog).accept();  // the question runs modally inside
    fileDialogStillOpen = dialog.isVisible();
    dialog.reject();
  });
  Run(&TMainForm::FileSaveAs);

  EXPECT_EQ(question, QStringLiteral("old.BMP は既に存在します。\n置き換えますか?"));
  EXPECT_EQ(yes, QStringLiteral("はい(&Y)"));
  EXPECT_EQ(no, QStringLiteral("いいえ(&N)"));
  EXPECT_TRUE(fileDialogStillOpen);
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("TALVEN　Ver 1.4")) << "nothing was saved";
}

TEST_F(StockDialogsTest, ColourDialogSpeaksJapanese) {
  QString title, addCustom, cancel;
  WhenShown<QColorDialog>([&](QColorDialog& dialog) {
    title = dialog.windowTitle();
    for (const auto* button : dialog.findChildren<QPushButton*>())
      if (button->text().contains("(&A)")) addCustom = button->text();
    cancel = ButtonText(dialog, QDialogButtonBox::Cancel);
    dialog.reject();
  });
  Run(&TMainForm::SpeedButton9Click);

  EXPECT_EQ(title, QStringLiteral("色を選択"));
  EXPECT_EQ(addCustom, QStringLiteral("カスタムカラーに追加(&A)"));
  EXPECT_EQ(cancel, QStringLiteral("キャンセル"));
  EXPECT_EQ(form_->InkColor, clBlack);
}

// Start-up undoes what a previous run or the platform left: custom colours
// (Qt reads them from its own settings file) and event compression (the X11
// plugin switches it on while the application object is built).
TEST_F(StockDialogsTest, StartUpClearsCustomColoursAndEventCompression) {
  QColorDialog::setCustomColor(0, QColor(Qt::red));
  QColorDialog::setCustomColor(15, QColor(0x12, 0x34, 0x56));
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, true);

  SetUpApplication();

  ASSERT_EQ(QColorDialog::customCount(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(QColorDialog::customColor(i), QColor(Qt::white)) << i;
  EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
}

}  // namespace
