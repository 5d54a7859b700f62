// The Open and Save dialogs' detail view at the size they first show with:
// every size, type and date the folder lists fits its column as the view
// would fit it to its contents, and the columns end inside the list, so a
// date is neither cut short nor pushed out of sight.
#include <utime.h>

#include <QAbstractItemView>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>

#include "form_fixture.h"

namespace {

class FileDialogColumnsTest : public ModalDialogTest {
 protected:
  // A folder with the longest texts of each column: a size just below a
  // unit's change (a sparse file), two-digit months, days and hours.
  void SetUp() override {
    ModalDialogTest::SetUp();
    ASSERT_TRUE(files_.isValid());
    ASSERT_TRUE(QDir(files_.path()).mkdir("sub"));
    const struct {
      const char* name;
      qint64 bytes;
      QDateTime when;
    } entries[] = {
        {"large.bmp", (qint64(1) << 30) - 1, QDateTime(QDate(2026, 12, 28), QTime(23, 58))},
        {"small.bmp", 1023, QDateTime(QDate(2008, 10, 18), QTime(18, 8))},
    };
    for (const auto& entry : entries) {
      QFile file(files_.filePath(entry.name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      ASSERT_TRUE(file.resize(entry.bytes));
      file.close();
      const utimbuf times{entry.when.toSecsSinceEpoch(), entry.when.toSecsSinceEpoch()};
      ASSERT_EQ(utime(QFile::encodeName(file.fileName()).constData(), &times), 0);
    }
  }

  QTemporaryDir files_;
};

// Waits until the view lists `expected` entries (read on a thread) and their
// sizes and dates (which come a little later).
void WaitForEntries(const QTreeView& view, int expected) {
  QDeadlineTimer deadline(5000);
  while (view.model()->rowCount(view.rootIndex()) < expected && !deadline.hasExpired())
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct Layout {
  int rows = 0;
  QStringList tooNarrow;  // "column: needs N, has M"
  int columnsEnd = 0;     // right edge of the last column, in the viewport
  int viewportWidth = 0;
  QString dates;
};

Layout LayoutOf(QFileDialog& dialog) {
  Layout layout;
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!view) return layout;
  dialog.setViewMode(QFileDialog::Detail);
  WaitForEntries(*view, 3);
  layout.rows = view->model()->rowCount(view->rootIndex());
  const QHeaderView& header = *view->header();
  for (int column = 1; column < header.count(); ++column) {
    // What a double click on the heading's edge would give the column.
    const int needed = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(column);
    if (needed > header.sectionSize(column))
      layout.tooNarrow << QStringLiteral("%1: needs %2, has %3")
                              .arg(header.model()->headerData(column, Qt::Horizontal).toString())
                              .arg(needed)
                              .arg(header.sectionSize(column));
  }
  const int last = header.logicalIndex(header.count() - 1);
  layout.columnsEnd = header.sectionViewportPosition(last) + header.sectionSize(last);
  layout.viewportWidth = view->viewport()->width();
  for (int row = 0; row < layout.rows; ++row)
    layout.dates += view->model()->index(row, 3, view->rootIndex()).data().toString() + " ";
  return layout;
}

TEST_F(FileDialogColumnsTest, OpenAndSaveShowWholeSizesTypesAndDates) {
  const struct {
    const char* what;
    void (TMainForm::*command)();
    TFileDialog* TMainForm::*dialog;
  } cases[] = {{"Open", &TMainForm::FileOpen, &TMainForm::OpenDialog},
               {"Save", &TMainForm::FileSaveAs, &TMainForm::SaveDialog}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    (form_->*c.dialog)->FileName = files_.filePath("small.bmp");  // opens in that folder
    Layout layout;
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
      layout = LayoutOf(dialog);
      dialog.reject();
    });
    Run(c.command);

    ASSERT_EQ(layout.rows, 3) << "the folder was not listed";
    EXPECT_TRUE(layout.dates.contains("2026/12/28 23:58")) << qPrintable(layout.dates);
    EXPECT_EQ(layout.tooNarrow.join("; ").toStdString(), "");
    EXPECT_LE(layout.columnsEnd, layout.viewportWidth) << "the last column runs out of sight";
  }
}

}  // namespace
