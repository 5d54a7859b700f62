#include "app/file_dialog_columns.h"

#include <QAbstractFileIconProvider>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLayout>
#include <QLocale>
#include <QMimeDatabase>
#include <QMimeType>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTime>
#include <QTreeView>
#include <algorithm>
#include <cmath>

#include "app/application.h"

namespace {

enum Column { kName = 0, kSize = 1, kType = 2, kDate = 3 };

// `text` with every digit replaced by the font's widest digit: no text of
// the same pattern is wider.
QString WithWidestDigits(QString text, const QFontMetricsF& metrics) {
  QChar widest = '0';
  for (char digit = '1'; digit <= '9'; ++digit)
    if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
      widest = QChar(digit);
  for (QChar& c : text)
    if (c.isDigit()) c = widest;
  return text;
}

// The width a column needs for each of `texts` and for its heading. The
// view lays a cell's text out in fractions of a pixel and rounds up.
int ColumnWidth(const QTreeView& view, Column column, const QStringList& texts) {
  const QFontMetricsF metrics(view.font());
  // The item delegate leaves this margin on either side of a cell's text.
  const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
  qreal widest = 0;
  for (const QString& text : texts)
    widest = std::max(widest, metrics.horizontalAdvance(WithWidestDigits(text, metrics)));
  return std::max(int(std::ceil(widest)) + 2 * margin, view.header()->sectionSizeHint(column));
}

// The file list formats sizes and dates in the system locale (the one the
// program sets up at start), not the default one.
QStringList SizeTexts() {
  const QLocale locale = QLocale::system();
  QStringList texts;
  // The longest text of each unit: just below the next unit.
  for (qint64 bytes = 1023; bytes < (qint64(1) << 50); bytes = bytes * 1024 + 1023)
    texts << locale.formattedDataSize(bytes);
  return texts;
}

QStringList DateTexts() {
  // Two-digit month, day and hour: the longest date of the format.
  return {QLocale::system().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59)),
                                     QLocale::ShortFormat)};
}

QStringList TypeTexts() {
  // The pictures the program opens, and folders, as the file list names
  // their types.
  return {QMimeDatabase().mimeTypeForName(QStringLiteral("image/bmp")).comment(),
          QAbstractFileIconProvider().type(QFileInfo(QDir::tempPath()))};
}

// Room for a name of this many characters of average width.
constexpr int kNameCharacters = 24;

// Sizes the columns once the dialog's widgets have their first geometry:
// they get it as the dialog shows, just before the window appears.
void FitColumns(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!view) return;
  QHeaderView* header = view->header();
  header->resizeSection(kSize, ColumnWidth(*view, kSize, SizeTexts()));
  header->resizeSection(kType, ColumnWidth(*view, kType, TypeTexts()));
  header->resizeSection(kDate, ColumnWidth(*view, kDate, DateTexts()));
  const int others =
      header->sectionSize(kSize) + header->sectionSize(kType) + header->sectionSize(kDate);
  // Room for a vertical scroll bar, which a long folder brings: the dates
  // still show without scrolling sideways.
  const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  const int name = std::max(kNameCharacters * QFontMetrics(view->font()).averageCharWidth(),
                            header->sectionSizeHint(kName));

  // Where the list leaves the name too little room, the dialog grows, as
  // far as the screen allows, and stays centred where it was placed.
  const int missing = name + others + scrollBar - view->viewport()->width();
  if (missing > 0) {
    QRect area = dialog.geometry().adjusted(-missing / 2, 0, missing - missing / 2, 0);
    if (const QScreen* screen = dialog.screen()) {
      const QRect room = screen->availableGeometry();
      area.setWidth(std::min(area.width(), room.width()));
      area.moveLeft(std::clamp(area.left(), room.left(), room.right() + 1 - area.width()));
    }
    dialog.setGeometry(area);
    if (dialog.layout()) dialog.layout()->activate();
  }
  // The name takes what the others leave; the last column any width over.
  header->resizeSection(kName, std::max(view->viewport()->width() - others - scrollBar,
                                        header->sectionSizeHint(kName)));
}

// Fits the columns when the dialog is first shown.
class TColumnFitter : public QObject {
 public:
  explicit TColumnFitter(QFileDialog& dialog) : QObject(&dialog), dialog_(dialog) {
    dialog.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &dialog_ && event->type() == QEvent::Show) {
      dialog_.removeEventFilter(this);
      RunHandler([this] { FitColumns(dialog_); });
    }
    return false;
  }

 private:
  QFileDialog& dialog_;
};

}  // namespace

void FitFileListColumns(QFileDialog& dialog) {
  new TColumnFitter(dialog);  // owned by the dialog
}
