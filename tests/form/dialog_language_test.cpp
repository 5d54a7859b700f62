// Qt's own dialogs in one language: every text the file and print dialogs
// show is Japanese (or one of the few English names kept on purpose), and
// dates and sizes are formatted the Japanese way. The dialogs really open;
// a timer reads the modal dialog's widgets and closes it.
#include <utime.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "form_fixture.h"

namespace {

bool IsAscii(const QString& text) {
  for (QChar c : text)
    if (c.unicode() > 0x7F) return false;
  return true;
}

// Widgets that show names from outside the program: the printer system's
// printers (name, make and model, location) and the file dialog's side bar
// of places on disk.
const QStringList kOutsideNames = {"printers", "type", "location", "sidebar"};

// The texts a user can read in `top` and its children: window title, labels,
// buttons, group titles, tabs, list entries, tool tips, table cells and
// headers, context menu commands. With `hiddenToo`, also of the widgets not
// shown at the moment (the print dialog's collapsed options). Shortcut marks
// are removed.
QStringList ReadableTexts(QWidget& top, bool hiddenToo) {
  QStringList texts{top.windowTitle()};
  QList<QWidget*> widgets = top.findChildren<QWidget*>();
  widgets.prepend(&top);
  for (QWidget* w : widgets) {
    if (!hiddenToo && w != &top && !w->isVisibleTo(&top)) continue;
    if (kOutsideNames.contains(w->objectName())) continue;
    texts << w->toolTip();
    if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
    if (auto* group = qobject_cast<QGroupBox*>(w)) texts << group->title();
    if (auto* combo = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    if (auto* tabs = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
      const QAbstractItemModel& model = *view->model();
      const QModelIndex root = view->rootIndex();
      for (int column = 0; column < model.columnCount(root); ++column) {
        texts << model.headerData(column, Qt::Horizontal).toString();
        for (int row = 0; row < model.rowCount(root); ++row)
          texts << model.index(row, column, root).data().toString();
      }
    }
  }
  // Menu commands (the file list's context menu).
  for (const QAction* action : top.findChildren<QAction*>()) texts << action->text();
  QStringList readable;
  for (QString text : texts) {
    text.remove('&');
    if (!text.trimmed().isEmpty()) readable << text;
  }
  readable.removeDuplicates();
  readable.sort();
  return readable;
}

QStringList AsciiOnly(const QStringList& texts) {
  QStringList ascii;
  for (const QString& text : texts)
    if (IsAscii(text)) ascii << text;
  return ascii;
}

void Wait(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

class DialogLanguageTest : public ModalDialogTest {};

// The detail view's rows, one "name|size|type|date" text each, once the
// directory has been read (on a thread).
QStringList DetailRows(const QFileDialog& dialog, int expected) {
  const auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!view) return {"<no detail view>"};
  const QAbstractItemModel& model = *view->model();
  auto rows = [&] { return model.rowCount(view->rootIndex()); };
  QDeadlineTimer deadline(5000);
  while (rows() < expected && !deadline.hasExpired())
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  Wait(300);  // sizes and dates arrive after the names
  QStringList lines;
  for (int row = 0; row < rows(); ++row) {
    QStringList cells;
    for (int column = 0; column < model.columnCount(view->rootIndex()); ++column)
      cells << model.index(row, column, view->rootIndex()).data().toString();
    lines << cells.join('|');
  }
  lines.sort();
  return lines;
}

TEST_F(DialogLanguageTest, OpenDialogShowsJapaneseDatesSizesAndTypes) {
  QTemporaryDir files;
  ASSERT_TRUE(QDir(files.path()).mkdir("sub"));
  const QDateTime when(QDate(2026, 12, 16), QTime(13, 5));
  for (auto [name, bytes] : {std::pair{"a.bmp", 5000}, std::pair{"b.bmp", 50}}) {
    QFile file(files.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
  }
  for (const char* name : {"a.bmp", "b.bmp", "sub"}) {
    const utimbuf times{when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
    ASSERT_EQ(utime(QFile::encodeName(files.filePath(name)).constData(), &times), 0) << name;
  }
  form_->OpenDialog->FileName = files.filePath("a.bmp");

  QStringList rows, ascii;
  WhenShown<QFileDialog>([&](QFileDialog& dialog) {
    dialog.setViewMode(QFileDialog::Detail);
    rows = DetailRows(dialog, 3);
    ascii = AsciiOnly(ReadableTexts(dialog, false));
    dialog.reject();
  });
  Run(&TMainForm::FileOpen);

  EXPECT_EQ(rows.join('\n').toStdString(),
            "a.bmp|4.88 KiB|Windows BMP 画像|2026/12/16 13:05\n"
            "b.bmp|50 バイト|Windows BMP 画像|2026/12/16 13:05\n"
            "sub||フォルダ|2026/12/16 13:05");
  // Left in ASCII: the file filter's own label, the names on disk, the
  // date in figures and "KiB", which is the Japanese locale's own unit.
  ascii.removeAll(files.path());
  EXPECT_EQ(ascii.join(" / ").toStdString(),
            "2026/12/16 13:05 / 4.88 KiB / Picture (*.BMP *.PNG) / a.bmp / b.bmp / sub");
}

TEST_F(DialogLanguageTest, PrintDialogAndItsPropertiesSpeakJapanese) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, form_);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
  dialog.setOption(QAbstractPrintDialog::PrintShowPageSize, true);
  QStringList printTexts, propertiesTexts;
  QTimer::singleShot(0, [&] {
    printTexts = ReadableTexts(dialog, true);
    if (auto* properties = dialog.findChild<QPushButton*>(QStringLiteral("properties"))) {
      QTimer::singleShot(0, [&] {
        if (QWidget* open = QApplication::activeModalWidget(); open && open != &dialog) {
          propertiesTexts = ReadableTexts(*open, true);
          open->close();
        }
      });
      properties->click();
    }
    dialog.reject();
  });
  dialog.exec();

  ASSERT_FALSE(printTexts.isEmpty());
  ASSERT_FALSE(propertiesTexts.isEmpty()) << "the properties dialog did not open";
  // Left in English: "OK" (the program's own button text), the browse
  // button's "...", paper names (A4, JIS B5, ...) and sheet layouts.
  const QRegularExpression kept(QStringLiteral(
      R"(^(OK|\.\.\.|\d+ \(\d+x\d+\)|(JIS |PRC |ANSI |ARCH |Super )?[A-E]?\d*K?( Extra| Plus| Small)?)$)"));
  for (const QString& text : AsciiOnly(printTexts + propertiesTexts))
    EXPECT_TRUE(kept.match(text).hasMatch())
        << "English text in the print dialog: " << qPrintable(text);
}

}  // namespace
