// The main window driven as a user drives it, for the tests of the sheet's
// kept strokes: mouse events on the paper with their times, menu items and
// tool buttons triggered, dialogs answered from the script.
#pragma once

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QRegularExpression>

#include "app/main_form.h"
#include "core/bmp_format.h"
#include "form_fixture.h"
#include "practice/stroke_playback.h"
#include "selection/clipboard.h"
#include "tests/support/pixels.h"

// An RLE8 picture of width x height pixels in 60 bytes: one palette entry
// and an end-of-picture mark, every pixel left at that colour.
inline QByteArray RlePicture(std::int32_t width, std::int32_t height) {
  QByteArray bmp(60, '\0');
  auto put = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = char(v >> (8 * i));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  put(2, 60);
  put(10, 58);
  put(14, 40);
  put(18, std::uint32_t(width));
  put(22, std::uint32_t(height));
  bmp[26] = 1, bmp[28] = 8;
  put(30, 1);  // RLE8
  put(34, 2);
  put(46, 1);   // one colour
  bmp[59] = 1;  // end of picture
  return bmp;
}

class StrokesTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    form_->SetClientSize(400, 300);
  }

  void Mouse(QEvent::Type type, int x, int y) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease || (type == QEvent::MouseMove && !held_)
            ? Qt::NoButton
            : Qt::LeftButton;
    if (type == QEvent::MouseButtonPress) held_ = true;
    if (type == QEvent::MouseButtonRelease) held_ = false;
    QMouseEvent event(type, QPointF(x, y), QPointF(x, y), button, held, Qt::NoModifier);
    event.setTimestamp(time_ += step_ms_);
    QApplication::sendEvent(form_->Hanshi, &event);
  }
  // A stroke from (x1, y1) to (x2, y2) in `steps` movements.
  void Stroke(int x1, int y1, int x2, int y2, int steps = 12) {
    Mouse(QEvent::MouseButtonPress, x1, y1);
    for (int i = 1; i <= steps; ++i)
      Mouse(QEvent::MouseMove, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
    Mouse(QEvent::MouseButtonRelease, x2, y2);
  }
  void Trigger(QAction* item, std::optional<QString> answer = std::nullopt) {
    TDialogScript::Clear();
    TDialogScript::Push(answer);
    item->trigger();
    TDialogScript::Clear();
  }
  void SaveStrokes(const QString& path) { Trigger(form_->FileSaveStrokesItem, path); }
  void OpenStrokes(const QString& path) {
    Trigger(form_->FileOpenStrokesItem, path);
    form_->StopPlayback();
  }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  std::string Name(const QString& name) const {
    return QFile::encodeName(Path(name)).toStdString();
  }
  void WriteText(const QString& name, const QByteArray& text) {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  QByteArray ReadText(const QString& name) {
    QFile file(Path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The picture a saved script's line "<command> <file>.pictures-XXXXXXXX/N.bmp"
  // names, for the script `file`: empty when there is no such line.
  static QString PictureLine(const QByteArray& text, const QString& command, const QString& file,
                             int number) {
    const QRegularExpression line(QStringLiteral("\n%1 (%2\\.pictures-[0-9a-f]{8}/%3\\.bmp)\n")
                                      .arg(command, QRegularExpression::escape(file))
                                      .arg(number));
    return line.match(QString::fromUtf8(text)).captured(1);
  }

  // The sheet's strokes saved and opened again on a new sheet: the pixels
  // the screen showed come back.
  void ExpectStrokesRedrawTheSheet(const char* what) {
    SCOPED_TRACE(what);
    const TBitmap before = Paper();
    SaveStrokes(Path("round.txt"));
    Trigger(form_->FileNewItem);
    OpenStrokes(Path("round.txt"));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    EXPECT_TRUE(SamePixels(Paper(), before));
  }

  std::uint64_t time_ = 10'000;
  int step_ms_ = 8;
  bool held_ = false;
};
