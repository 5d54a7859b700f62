// The paper control's pointer events as Qt delivers them: mouse events with
// the window system's timestamps, pen tablet events with pressure, tilt and
// rotation (taken, so Qt makes no mouse events of them), and the event
// record written from them.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QRegularExpression>
#include <QTabletEvent>
#include <QWindow>
#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "app/event_record.h"
#include "app/script_runner.h"
#include "core/replay_script.h"
#include "form_fixture.h"
#include "tests/support/pixels.h"

namespace {

// One pen for all tests, never destroyed: a device must not outlive the
// application object, whose end comes first at exit.
const QPointingDevice& TestPen() {
  static const QPointingDevice* pen = new QPointingDevice(
      "test pen", 4711, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
  return *pen;
}

// A pen that reports its tilt and its rotation (an art pen).
const QPointingDevice& TiltPen() {
  static const QPointingDevice* pen = new QPointingDevice(
      "test tilt pen", 4712, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure |
          QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt |
          QInputDevice::Capability::Rotation,
      1, 3);
  return *pen;
}

class PointerDevicesTest : public FormTest {
 protected:
  // Sends a mouse event to the paper at time t; returns whether it was taken.
  void Mouse(QEvent::Type type, int x, int y, std::uint64_t t) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(x, y), QPointF(x, y), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    event.setTimestamp(t);
    QApplication::sendEvent(form_->Hanshi, &event);
  }
  bool Pen(QEvent::Type type, int x, int y, double pressure, std::uint64_t t) {
    return AnglesPen(TestPen(), type, x, y, pressure, t, 0, 0, 0);
  }
  // An event of `pen` with its tilt and rotation in degrees.
  bool AnglesPen(const QPointingDevice& pen, QEvent::Type type, int x, int y, double pressure,
                 std::uint64_t t, double xTilt, double yTilt, double rotation) {
    const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
    QTabletEvent event(
        type, &pen, QPointF(x, y), QPointF(x, y), pressure, float(xTilt), float(yTilt), 0, rotation,
        0, Qt::NoModifier, button,
        type == QEvent::TabletRelease || pressure == 0 ? Qt::NoButton : Qt::LeftButton);
    event.setTimestamp(t);
    event.ignore();
    QApplication::sendEvent(form_->Hanshi, &event);
    return event.isAccepted();
  }
  // A pen stroke 4 px per 8 ms at one pressure, then the pen lifted and
  // hovering on; the pen widths of the segments (the tail's included).
  std::vector<int> PenStroke(double pressure, std::uint64_t t, int y) {
    std::vector<int> widths;
    EXPECT_TRUE(Pen(QEvent::TabletPress, 100, y, pressure, t));
    for (int i = 1; i <= 20; ++i) {
      EXPECT_TRUE(Pen(QEvent::TabletMove, 100 + 4 * i, y, pressure, t += 8));
      widths.push_back(Canvas().Pen.Width);
    }
    EXPECT_TRUE(Pen(QEvent::TabletRelease, 180, y, 0, t += 8));
    for (int i = 1; i <= 3; ++i) {
      EXPECT_TRUE(Pen(QEvent::TabletMove, 180 + 2 * i, y, 0, t += 8));  // hovering: no pressure
      widths.push_back(Canvas().Pen.Width);
    }
    return widths;
  }
};

// Mouse events 16 ms apart: two ramp steps each, so the ramp is complete
// after five movements instead of ten.
TEST_F(PointerDevicesTest, MouseEventsCarryTheirTimestamps) {
  for (int i = 0; i < 8; ++i) Mouse(QEvent::MouseMove, 20 + i, 100, 4872 + 16 * i);
  Mouse(QEvent::MouseButtonPress, 100, 100, 5000);
  std::vector<int> widths;
  for (int i = 1; i <= 6; ++i) {
    Mouse(QEvent::MouseMove, 100 + 8 * i, 100, 5000 + 16 * i);
    widths.push_back(Canvas().Pen.Width);
  }
  EXPECT_EQ(widths, (std::vector<int>{0, 6, 12, 18, 24, 33}));
  EXPECT_EQ(form_->StrokeWidth, 30);
}

TEST_F(PointerDevicesTest, PenPressureScalesTheMouseWidth) {
  form_->CheckBox1->setChecked(true);
  const std::vector<int> full = PenStroke(1.0, 1000, 60);
  std::vector<int> mouse;
  for (int w = 0; w < 30; w += 3) mouse.push_back(w);
  for (int i = 0; i < 10; ++i) mouse.push_back(33);
  for (int w : {30, 29, 28}) mouse.push_back(w);
  EXPECT_EQ(full, mouse) << "full pressure draws the mouse's stroke";

  const std::vector<int> half = PenStroke(0.5, 3000, 160);
  const std::vector<int> faint = PenStroke(0.05, 5000, 260);
  for (std::size_t i = 0; i < full.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(half[i], full[i]);
    EXPECT_LE(faint[i], 3);
  }
  EXPECT_LT(half[15], full[15]);
  EXPECT_GT(half[15], full[15] / 2);
  EXPECT_LT(half.back(), full.back()) << "the tail keeps the pressure of the stroke";
  EXPECT_GT(half.back(), 0);
  // The faint stroke is a thread on the paper: no column of it is inked more
  // than 3 px deep.
  for (int x = 110; x < 180; x += 10) {
    int inked = 0;
    for (int y = 240; y < 280; ++y) inked += Paper().ColorAt(x, y) != clWhite;
    EXPECT_LE(inked, 3) << x;
    EXPECT_GE(inked, 1) << x;
  }
}

// The pen's own events never tell Qt that the paper was entered, so no
// leave comes from Qt when the pen moves on: the paper sees it itself. A
// pending tail ends when the pen's next event goes to another widget, when
// the window reports the pointer gone, or when the pen leaves the tablet's
// range; while the pen stays on the paper the tail goes on.
TEST_F(PointerDevicesTest, PenLeavingThePaperEndsThePendingTail) {
  form_->CheckBox1->setChecked(true);
  auto strokeThenHover = [&](std::uint64_t t) {
    PenStroke(1.0, t, 100);
    EXPECT_EQ(form_->StrokeState, ssTail) << "the pen still hovers on the paper";
  };
  auto penEventFor = [](QObject* receiver, QEvent::Type type) {
    const QPointingDevice& pen = TestPen();
    QTabletEvent event(type, &pen, QPointF(5, 5), QPointF(5, 5), 0, 0, 0, 0, 0, 0, Qt::NoModifier,
                       Qt::NoButton, Qt::NoButton);
    QApplication::sendEvent(receiver, &event);
  };
  struct Case {
    const char* what;
    std::function<void()> leave;
  };
  const std::vector<Case> cases = {
      {"a pen movement over the tool bar",
       [&] { penEventFor(form_->SpeedBar, QEvent::TabletMove); }},
      {"the window's leave",
       [&] {
         QEvent leave(QEvent::Leave);
         QApplication::sendEvent(form_->windowHandle(), &leave);
       }},
      {"the pen out of range", [&] { penEventFor(qApp, QEvent::TabletLeaveProximity); }},
  };
  form_->winId();  // the window's native side, which reports the leave
  std::uint64_t t = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    strokeThenHover(t += 1000);
    c.leave();
    EXPECT_EQ(form_->StrokeState, ssIdle);
  }
  // Another widget's event while the pen is not on the paper ends nothing.
  strokeThenHover(t += 1000);
  Mouse(QEvent::MouseMove, 190, 100, t + 300);  // the mouse takes over on the paper
  form_->StrokeState = ssTail;
  penEventFor(form_->SpeedBar, QEvent::TabletMove);
  EXPECT_EQ(form_->StrokeState, ssTail);
}

// With TALVEN_RECORD set, the program writes what it handles as a replay
// script, line by line; a save is a comment, never run again.
TEST_F(PointerDevicesTest, EventRecordWritesEveryEventAndCommand) {
  const QString path = dir_.filePath("record.txt");
  form_->show();  // a hidden window gets its resize events only when shown
  const QString size =
      QStringLiteral("size %1 %2").arg(form_->ClientWidth()).arg(form_->ClientHeight());
  qputenv("TALVEN_RECORD", QFile::encodeName(path));
  StartEventRecord(form_);
  qunsetenv("TALVEN_RECORD");
  Mouse(QEvent::MouseMove, 50, 60, 700);
  Mouse(QEvent::MouseButtonPress, 50, 60, 710);
  Pen(QEvent::TabletMove, 54, 61, 0.25, 718);
  Mouse(QEvent::MouseButtonRelease, 54, 61, 726);
  Mouse(QEvent::MouseMove, 55, 61, 0);  // a synthetic event stamped 0
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(form_->Hanshi, &leave);
  form_->ComboBox1->setCurrentIndex(3);
  emit form_->ComboBox1->activated(3);
  form_->CheckBox1->click();
  TDialogScript::Push(dir_.filePath("a b.bmp"));
  form_->FileSaveAsItem->trigger();
  TDialogScript::Push(std::nullopt);
  form_->FileOpenItem->trigger();
  form_->EditUndoItem->trigger();
  form_->SetClientSize(300, 200);
  StopEventRecord();

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  lines.removeFirst();  // the heading comment
  const QStringList expected = {size,
                                "hane off",
                                "brush classic",
                                "density 100",
                                "ComboBox1Change 2",
                                "SpeedButton9Click 000000",
                                "move 50 60 @700",
                                "down 50 60 @710",
                                "move 54 61 @718 p=0.25",
                                "up 54 61 @726",
                                "move 55 61 @726",
                                "leave",
                                "ComboBox1Change 3",
                                "hane on",
                                "# FileSaveAs: not run again on replay",
                                "FileOpen cancel",
                                "EditUndo",
                                "size 300 200",
                                ""};
  EXPECT_EQ(lines.join('|').toStdString(), expected.join('|').toStdString());
}

// A pen that leans and turns as it writes a hooked stroke: the angles it
// reports go with each of its lines into the event record, quantised as the
// brush takes them.
std::vector<std::pair<QEvent::Type, std::array<double, 6>>> LeaningStroke() {
  std::vector<std::pair<QEvent::Type, std::array<double, 6>>> events;
  // x, y, pressure, xTilt, yTilt, rotation
  events.push_back({QEvent::TabletPress, {60, 80, 0.6, 35.04, 42.5, 12.25}});
  double t = 0;
  for (int i = 1; i <= 24; ++i, t += 1) {
    const bool down = i > 12;
    events.push_back({QEvent::TabletMove,
                      {down ? 132.0 : 60.0 + 6 * i, down ? 80.0 + 6 * (i - 12) : 80.0,
                       0.6 + 0.015 * i, 35.04 - 2.5 * t, 42.5 - 3 * t, 12.25 + 4 * t}});
  }
  events.push_back({QEvent::TabletRelease, {132, 152, 0, -25, -30, 108}});
  return events;
}

// The ink brush takes a pen's tilt and rotation; the event record keeps them
// and replays to the same pixels, which the same lines without the angles
// do not give.
TEST_F(PointerDevicesTest, ATiltedPensRecordReplaysToTheSamePixels) {
  const QString path = dir_.filePath("tilt.txt");
  form_->show();
  qputenv("TALVEN_RECORD", QFile::encodeName(path));
  StartEventRecord(form_);
  qunsetenv("TALVEN_RECORD");
  form_->BrushSumiItem->trigger();
  std::uint64_t t = 2000;
  for (const auto& [type, e] : LeaningStroke())
    EXPECT_TRUE(AnglesPen(TiltPen(), type, int(e[0]), int(e[1]), e[2], t += 8, e[3], e[4], e[5]));
  // Hovering on, upright, turned three quarters: a quarter back.
  EXPECT_TRUE(AnglesPen(TiltPen(), QEvent::TabletMove, 140, 160, 0, t += 8, 0, 0, 270));
  StopEventRecord();
  const TBitmap screen = Paper();

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains("\ndown 60 80 @2008 p=0.599609375 tx=35 ty=42.5 r=12.3\n"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("\nup 132 152 @2208 p=0 tx=-25 ty=-30 r=108\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nmove 140 160 @2216 p=0 tx=0 ty=0 r=-90\n")) << text.toStdString();

  // The kept strokes hold the angles too: their file redraws the sheet.
  auto trigger = [](QAction* item, const QString& answer) {
    TDialogScript::Clear();
    TDialogScript::Push(answer);
    item->trigger();
    TDialogScript::Clear();
  };
  trigger(form_->FileSaveStrokesItem, dir_.filePath("kept.txt"));
  trigger(form_->FileNewItem, {});
  EXPECT_FALSE(SamePixels(Paper(), screen));
  trigger(form_->FileOpenStrokesItem, dir_.filePath("kept.txt"));
  form_->StopPlayback();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
  EXPECT_TRUE(SamePixels(Paper(), screen)) << "the strokes file draws what the pen drew";

  // Run line by line on a fresh window, as talven-replay runs it; then
  // once more with the angle fields taken out.
  auto replay = [&](const QByteArray& script) {
    DestroyProgramWindows();
    form_ = CreateProgramWindows();
    form_->show();
    TScriptParser parser;
    for (const QByteArray& line : script.split('\n')) {
      const auto parsed = parser.Parse(line.toStdString());
      if (!parsed) continue;
      EXPECT_TRUE(IsSheetLine(*parsed)) << line.toStdString();
      RunSheetLine(*form_, *parsed, [](const TScriptLine&) { return TBitmap(); });
    }
    return Paper();
  };
  EXPECT_TRUE(SamePixels(replay(text), screen)) << "the record draws what the pen drew";
  QString plain = QString::fromUtf8(text);
  plain.remove(QRegularExpression(" (tx|ty|r)=[-0-9.]+"));
  EXPECT_FALSE(SamePixels(replay(plain.toUtf8()), screen)) << "the angles are what made it";
}

// The classic brush has no tip: a pen's angles leave its strokes as they
// are.
TEST_F(PointerDevicesTest, TheClassicBrushIgnoresAPensAngles) {
  form_->CheckBox1->setChecked(true);
  auto draw = [&](const QPointingDevice& pen) {
    std::uint64_t t = 5000;
    for (const auto& [type, e] : LeaningStroke())
      AnglesPen(pen, type, int(e[0]), int(e[1]), e[2], t += 8, e[3], e[4], e[5]);
    for (int i = 1; i <= 3; ++i)  // hovering on: the tail
      AnglesPen(pen, QEvent::TabletMove, 132, 152 + 2 * i, 0, t += 8, -25, -30, 108);
    return Paper();
  };
  const TBitmap tilted = draw(TiltPen());
  DestroyProgramWindows();
  form_ = CreateProgramWindows();
  form_->CheckBox1->setChecked(true);
  const TBitmap flat = draw(TestPen());
  EXPECT_TRUE(SamePixels(tilted, flat));
  EXPECT_NE(
      std::count(flat.Pixels(), flat.Pixels() + flat.Width() * flat.Height(), flat.Pixel(0, 0)),
      flat.Width() * flat.Height())
      << "the stroke was drawn";
}

TEST_F(PointerDevicesTest, UnwritableRecordIsReportedAndTheProgramGoesOn) {
  qputenv("TALVEN_RECORD", QFile::encodeName(dir_.filePath("no/such/dir/record.txt")));
  testing::internal::CaptureStderr();
  StartEventRecord(form_);
  const std::string said = testing::internal::GetCapturedStderr();
  qunsetenv("TALVEN_RECORD");
  EXPECT_NE(said.find("cannot write the event record"), std::string::npos) << said;
  Mouse(QEvent::MouseButtonPress, 50, 60, 710);
  Mouse(QEvent::MouseMove, 54, 60, 718);
  EXPECT_EQ(form_->LastX, 54);
  StopEventRecord();
}

}  // namespace
