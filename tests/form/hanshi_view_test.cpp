// A sheet of 1458 x 2004 pixels shown through the paper's view on the real
// main window: fitted on the surround, zoomed and scrolled by the menu, the
// wheel and scripts, pointer events drawn in sheet pixels at every zoom, the
// guide and the model on the sheet, and what the window shows written out.
#include <QAction>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabletEvent>
#include <QWheelEvent>
#include <optional>
#include <set>

#include "app/paper_view.h"
#include "app/script_runner.h"
#include "core/bmp_format.h"
#include "core/replay_script.h"
#include "form_fixture.h"
#include "practice/guides.h"
#include "practice/practice_aids.h"
#include "tests/support/pixels.h"

namespace {

constexpr int kSheetW = 1458, kSheetH = 2004;

class HanshiViewTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    form_->show();
    QCoreApplication::processEvents();
    RunHandler([&] { form_->SetPaperMode(TPaperMode::Hanshi); });
    QCoreApplication::processEvents();
  }
  void NewSheet() { form_->Hanshi->SetPicture(TBitmap(kSheetW, kSheetH)); }
  const TSheetView& View() const { return *form_->Hanshi->SheetView(); }

  // A mouse event on the paper control at window pixel (x, y), time t ms.
  void Mouse(QEvent::Type type, int x, int y, std::uint64_t t) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(x, y), form_->Hanshi->mapToGlobal(QPointF(x, y)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    event.setTimestamp(t);
    QApplication::sendEvent(form_->Hanshi, &event);
  }
  void Wheel(int x, int y, QPoint angle, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(QPointF(x, y), form_->Hanshi->mapToGlobal(QPointF(x, y)), QPoint(), angle,
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form_->Hanshi, &event);
  }
  void RunLine(const std::string& text) {
    TScriptParser parser;
    const auto line = parser.Parse(text);
    ASSERT_TRUE(line);
    EXPECT_TRUE(RunViewLine(*form_, *line));
  }
  TBitmap Shown() { return form_->Hanshi->ShownPicture(); }
  // The sheet rectangle on the window as a QRect.
  QRect SheetOnWindow() const {
    const TRect r = View().SheetOnWindow();
    return {r.Left, r.Top, r.Width(), r.Height()};
  }
};

TEST_F(HanshiViewTest, OpensFittedOnTheSurroundAndTheWindowNeverResizesTheSheet) {
  struct Case {
    const char* name;
    int w, h;
  };
  const Case sizes[] = {{"the first window", 561, 366},
                        {"a large one", 1600, 1200},
                        {"a wide, low one", 1900, 300},
                        {"back to small", 561, 366}};
  for (const Case& c : sizes) {
    SCOPED_TRACE(c.name);
    form_->SetClientSize(c.w, c.h);
    QCoreApplication::processEvents();
    EXPECT_EQ(Paper().Width(), kSheetW);
    EXPECT_EQ(Paper().Height(), kSheetH);
    EXPECT_TRUE(View().Fitted());
    // The whole sheet in the paper control, its proportions kept, the
    // surround around it.
    const QRect on = SheetOnWindow();
    EXPECT_TRUE(form_->Hanshi->rect().contains(on));
    EXPECT_NEAR(double(on.width()) / on.height(), double(kSheetW) / kSheetH, 0.02);
    const TBitmap shown = Shown();
    EXPECT_EQ(shown.Pixel(0, 0), kSurroundPixel);
    EXPECT_EQ(shown.Pixel(shown.Width() - 1, shown.Height() - 1), kSurroundPixel);
    EXPECT_EQ(shown.ColorAt(on.center().x(), on.center().y()), clWhite);
    EXPECT_EQ(shown.ColorAt(on.left(), on.top()), clWhite);
    EXPECT_EQ(shown.Pixel(on.left() - 1, on.top()), kSurroundPixel);
    EXPECT_EQ(shown.Pixel(on.right() + 1, on.bottom()), kSurroundPixel);
  }
  // The zoom items work on the view.
  EXPECT_TRUE(form_->ViewZoomInItem->isEnabled());
  EXPECT_TRUE(form_->ViewZoomFitItem->isEnabled());
  EXPECT_TRUE(form_->ViewZoomActualItem->isEnabled());
}

TEST_F(HanshiViewTest, TheWindowPaperStaysOneToOne) {
  form_->Hanshi->SetSheetView(false);
  Paper();  // as the window paper is used
  form_->SetClientSize(400, 300);
  QCoreApplication::processEvents();
  for (QAction* item : {form_->ViewZoomInItem, form_->ViewZoomOutItem, form_->ViewZoomFitItem,
                        form_->ViewZoomActualItem})
    EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
  Mouse(QEvent::MouseButtonPress, 50, 60, 1000);
  Mouse(QEvent::MouseMove, 80, 60, 1008);
  Mouse(QEvent::MouseButtonRelease, 80, 60, 1016);
  EXPECT_EQ(Paper().ColorAt(65, 60), clBlack);  // window pixels are paper pixels
  // Zoom lines and the wheel change nothing; what shows is the paper.
  RunLine("zoom 400");
  Wheel(60, 60, {0, 120}, Qt::ControlModifier);
  EXPECT_EQ(form_->Hanshi->SheetView(), nullptr);
  const TBitmap shown = Shown();
  for (int y = 0; y < shown.Height(); y += 7)
    for (int x = 0; x < shown.Width(); x += 7) ASSERT_EQ(shown.Pixel(x, y), Paper().Pixel(x, y));
}

// A stroke through the view lands on the sheet pixels the window shows under
// the pointer, and at every zoom it is the stroke the same sheet path
// draws: the brush's sizes and speed rules are the sheet's.
TEST_F(HanshiViewTest, PointerEventsDrawInSheetPixelsAtEveryZoom) {
  form_->SetClientSize(900, 700);
  QCoreApplication::processEvents();
  const int percents[] = {0, 25, 100, 400};  // 0: fitted
  for (int percent : percents) {
    SCOPED_TRACE(percent);
    RunLine(percent ? "zoom " + std::to_string(percent) : "zoom fit");
    form_->Hanshi->ScrollViewTo(View().ScrollMaxX() / 2, View().ScrollMaxY() / 2);
    // A path in window pixels about the control's middle, and the sheet
    // pixels under it.
    std::vector<QPoint> window, sheet;
    for (int i = 0; i <= 12; ++i) {
      window.push_back({300 + 9 * i, 250 + 4 * i});
      sheet.push_back({View().SheetX(window.back().x()), View().SheetY(window.back().y())});
    }
    // Drawn by the pointer through the view...
    NewSheet();
    form_->BrushClock = TBrushClock();
    std::uint64_t t = 5000 + 10000 * std::uint64_t(percent);
    Mouse(QEvent::MouseButtonPress, window[0].x(), window[0].y(), t);
    for (std::size_t i = 1; i < window.size(); ++i)
      Mouse(QEvent::MouseMove, window[i].x(), window[i].y(), t += 8);
    Mouse(QEvent::MouseButtonRelease, window.back().x(), window.back().y(), t += 8);
    const TBitmap drawn = Paper();
    const TBitmap shown = Shown();
    // ... and by the handlers with the sheet's own coordinates.
    NewSheet();
    form_->BrushClock = TBrushClock();
    t = 5000;
    RunHandler([&] {
      form_->HanshiMouseDown(mbLeft, sheet[0].x(), sheet[0].y(), {t, kPressureOne});
    });
    for (std::size_t i = 1; i < sheet.size(); ++i)
      RunHandler([&] {
        form_->HanshiMouseMove(sheet[i].x(), sheet[i].y(), {t += 8, kPressureOne});
      });
    RunHandler([&] {
      form_->HanshiMouseUp(mbLeft, sheet.back().x(), sheet.back().y(), {t += 8, kPressureOne});
    });
    EXPECT_TRUE(SamePixels(drawn, Paper()));
    EXPECT_EQ(drawn.ColorAt(sheet[6].x(), sheet[6].y()), clBlack);
    // The window shows the ink under the pointer.
    EXPECT_EQ(shown.ColorAt(window[6].x(), window[6].y()), clBlack);
    form_->BrushClock = TBrushClock();
  }
}

// A pen's events go through the view as the mouse's do: at 400 % its
// fractional positions fall to the window pixel, and so to the sheet pixel
// the window shows there.
TEST_F(HanshiViewTest, PenEventsDrawInSheetPixels) {
  static const QPointingDevice* pen = new QPointingDevice(
      "view test pen", 4712, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
  const auto send = [&](QEvent::Type type, double x, double y, std::uint64_t t) {
    const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
    QTabletEvent event(type, pen, QPointF(x, y), form_->Hanshi->mapToGlobal(QPointF(x, y)), 0.5, 0,
                       0, 0, 0, 0, Qt::NoModifier, button,
                       type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
    event.setTimestamp(t);
    QApplication::sendEvent(form_->Hanshi, &event);
  };
  RunLine("zoom 400");
  form_->Hanshi->ScrollViewTo(View().ScrollMaxX() / 2, View().ScrollMaxY() / 2);
  send(QEvent::TabletPress, 100.7, 120.2, 3000);
  for (int i = 1; i <= 10; ++i) send(QEvent::TabletMove, 100.7 + 8 * i, 120.2, 3000 + 8 * i);
  send(QEvent::TabletRelease, 180.7, 120.2, 3090);
  const int y = View().SheetY(120);
  EXPECT_EQ(Paper().ColorAt(View().SheetX(140), y), clBlack);
  EXPECT_EQ(Shown().ColorAt(140, 120), clBlack);
  // Nothing lands where the window paper's pixel (140, 120) would be.
  EXPECT_EQ(Paper().ColorAt(140, 120), clWhite);
  EXPECT_EQ(form_->StatusBar1->PanelText(1), " Y = " + QString::number(y));
}

TEST_F(HanshiViewTest, ZoomStepsAndLimitsFromTheMenu) {
  // The first window is small: the sheet fits below the least step.
  EXPECT_LT(View().Percent(), TSheetView::kMinPercent);
  EXPECT_FALSE(form_->ViewZoomOutItem->isEnabled());
  const int in[] = {25, 33, 50, 67, 100, 150, 200, 300, 400};
  for (int expected : in) {
    form_->ViewZoomInItem->trigger();
    EXPECT_EQ(View().Percent(), expected);
  }
  EXPECT_FALSE(form_->ViewZoomInItem->isEnabled());
  form_->ViewZoomInItem->trigger();  // also as a shortcut that gets through
  RunHandler([&] { form_->ViewZoomIn(); });
  EXPECT_EQ(View().Percent(), 400);
  form_->ViewZoomOutItem->trigger();
  EXPECT_EQ(View().Percent(), 300);
  form_->ViewZoomActualItem->trigger();
  EXPECT_EQ(View().Percent(), 100);
  form_->ViewZoomFitItem->trigger();
  EXPECT_TRUE(View().Fitted());
  // Script lines: a percent or fit.
  RunLine("zoom 250");
  EXPECT_EQ(View().Percent(), 250);
  RunLine("zoom fit");
  EXPECT_TRUE(View().Fitted());
  // A zoom changes nothing on the sheet.
  EXPECT_EQ(Paper().Width(), kSheetW);
}

TEST_F(HanshiViewTest, WheelScrollsAndCtrlWheelZoomsAboutThePointer) {
  form_->SetClientSize(900, 700);
  QCoreApplication::processEvents();
  RunLine("zoom 200");
  form_->Hanshi->ScrollViewTo(1000, 1500);
  const int x = 300, y = 200;
  // A notch down scrolls 60 pixels down; with Shift, across.
  Wheel(x, y, {0, -120}, Qt::NoModifier);
  EXPECT_EQ(View().ScrollY(), 1560);
  EXPECT_EQ(View().ScrollX(), 1000);
  Wheel(x, y, {0, -120}, Qt::ShiftModifier);
  EXPECT_EQ(View().ScrollX(), 1060);
  Wheel(x, y, {0, 120}, Qt::NoModifier);
  EXPECT_EQ(View().ScrollY(), 1500);
  // The scroll bars follow, and scroll too.
  QList<QScrollBar*> bars;
  for (QScrollBar* bar :
       form_->Hanshi->parentWidget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
    if (bar->isVisible()) bars << bar;
  ASSERT_EQ(bars.size(), 2);
  for (QScrollBar* bar : bars) {
    EXPECT_EQ(bar->value(), bar->orientation() == Qt::Horizontal ? 1060 : 1500);
    bar->setValue(bar->value() + 10);
  }
  EXPECT_EQ(View().ScrollX(), 1070);
  EXPECT_EQ(View().ScrollY(), 1510);
  // Ctrl+wheel: a step in or out per notch, the sheet pixel under the
  // pointer kept there; half notches add up.
  const int sx = View().SheetX(x), sy = View().SheetY(y);
  Wheel(x, y, {0, 120}, Qt::ControlModifier);
  EXPECT_EQ(View().Percent(), 300);
  EXPECT_NEAR(View().SheetX(x), sx, 1);
  EXPECT_NEAR(View().SheetY(y), sy, 1);
  Wheel(x, y, {0, -60}, Qt::ControlModifier);
  EXPECT_EQ(View().Percent(), 300);
  Wheel(x, y, {0, -60}, Qt::ControlModifier);
  EXPECT_EQ(View().Percent(), 200);
  EXPECT_NEAR(View().SheetX(x), sx, 1);
  EXPECT_NEAR(View().SheetY(y), sy, 1);
  // Off the view the bars go.
  form_->Hanshi->SetSheetView(false);
  for (QScrollBar* bar : bars) EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(form_->Hanshi->width(), form_->ClientWidth());
}

// The guides divide the sheet, not the window: 九宮's lines at a third and
// two thirds of the sheet's width and height wherever the view shows it,
// 米字's diagonals from corner to corner of the sheet.
TEST_F(HanshiViewTest, GuidesLieOnTheSheetAtEveryZoom) {
  form_->SetClientSize(1000, 800);
  QCoreApplication::processEvents();
  struct Case {
    const char* zoom;
    int scrollX, scrollY;
  };
  const Case cases[] = {{"zoom fit", 0, 0}, {"zoom 100", 300, 900}, {"zoom 400", 1700, 2500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    RunLine(c.zoom);
    form_->Hanshi->ScrollViewTo(c.scrollX, c.scrollY);
    form_->SetGuide(TGuide::Nine);
    const TBitmap shown = Shown();
    const QRect on = SheetOnWindow();
    const QRect visible = on.intersected(form_->Hanshi->rect());
    // The columns holding guide pixels are the thirds of the sheet.
    std::set<int> columns, rows;
    for (int y = visible.top(); y <= visible.bottom(); ++y)
      for (int x = visible.left(); x <= visible.right(); ++x)
        if (shown.Pixel(x, y) == (kGuideColor | 0xFF000000u)) {
          const bool onColumn =
              x == on.left() + on.width() / 3 || x == on.left() + 2 * on.width() / 3;
          const bool onRow = y == on.top() + on.height() / 3 || y == on.top() + 2 * on.height() / 3;
          ASSERT_TRUE(onColumn || onRow) << x << "," << y;
          if (onColumn) columns.insert(x);
          if (onRow) rows.insert(y);
        }
    // Those are the window pixels of the sheet's thirds, within a window
    // pixel's worth of sheet pixels.
    const int slack = 3 * (200 / View().Percent() + 1);
    for (int x : columns) {
      const int third = View().SheetX(x) * 3;
      EXPECT_TRUE(std::abs(third - kSheetW) <= slack || std::abs(third - 2 * kSheetW) <= slack)
          << x;
    }
    for (int y : rows) {
      const int third = View().SheetY(y) * 3;
      EXPECT_TRUE(std::abs(third - kSheetH) <= slack || std::abs(third - 2 * kSheetH) <= slack)
          << y;
    }
    EXPECT_FALSE(columns.empty() && rows.empty());
    // The surround shows no guide.
    if (!on.contains(0, 0)) {
      EXPECT_EQ(shown.Pixel(0, 0), kSurroundPixel);
    }
  }
  // 米字 on the sheet's diagonals, fitted: the dash pixels near the sheet's
  // centre lie on the line from its corner to its corner.
  RunLine("zoom fit");
  form_->SetGuide(TGuide::Star);
  const TBitmap shown = Shown();
  const QRect on = SheetOnWindow();
  int onDiagonal = 0;
  for (int y = on.top() + on.height() / 4; y < on.top() + on.height() / 3; ++y)
    for (int x = on.left(); x < on.left() + on.width() / 2 - 2; ++x)
      if (shown.Pixel(x, y) == (kGuideColor | 0xFF000000u)) {
        const double along = double(y - on.top()) / (on.height() - 1);
        EXPECT_NEAR(x, on.left() + along * (on.width() - 1), 1.5) << y;
        ++onDiagonal;
      }
  EXPECT_GT(onDiagonal, 5);
}

// The model is fitted to the sheet when it is set and shows on the same
// sheet pixels at every zoom and window size: aligned with the ink.
TEST_F(HanshiViewTest, ModelStaysOnTheSheetWhateverTheViewDoes) {
  // A square model: fitted to the sheet's width, centred on its height.
  QImage model(100, 100, QImage::Format_RGB32);
  model.fill(Qt::white);
  QPainter(&model).fillRect(40, 40, 20, 20, Qt::black);
  const QString path = dir_.filePath("model.png");
  ASSERT_TRUE(model.save(path));
  form_->OpenModelFile(path);
  // Sheet pixels inside the black square, just outside it, and far away.
  const int top = (kSheetH - kSheetW) / 2;
  const QPoint inside(50 * kSheetW / 100, top + 50 * kSheetW / 100);
  const QPoint outside(36 * kSheetW / 100, top + 50 * kSheetW / 100);
  struct Case {
    const char* zoom;
    int w, h;
  };
  const Case cases[] = {{"zoom fit", 561, 366},
                        {"zoom 100", 900, 700},
                        {"zoom 400", 1200, 900},
                        {"zoom 25", 1600, 1000}};
  std::optional<std::uint32_t> tint;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    form_->SetClientSize(c.w, c.h);
    QCoreApplication::processEvents();
    RunLine(c.zoom);
    // The inside point at the viewport's centre, as far as the scroll goes.
    const TSheetView& v = View();
    form_->Hanshi->ScrollViewTo(v.ScrollX() + v.WindowX(inside.x()) - v.ViewportWidth() / 2,
                                v.ScrollY() + v.WindowY(inside.y()) - v.ViewportHeight() / 2);
    const TBitmap shown = Shown();
    const std::uint32_t in = shown.Pixel(v.WindowX(inside.x()), v.WindowY(inside.y()));
    EXPECT_NE(in, ToPixel(clWhite));
    EXPECT_NE(in, ToPixel(clBlack));  // faint
    if (!tint) tint = in;
    EXPECT_EQ(in, *tint);
    const QPoint away(v.WindowX(outside.x()), v.WindowY(outside.y()));
    if (form_->Hanshi->rect().contains(away)) {
      EXPECT_EQ(shown.Pixel(away.x(), away.y()), ToPixel(clWhite));
    }
  }
  // The sheet holds none of it.
  EXPECT_EQ(Paper().ColorAt(inside.x(), inside.y()), clWhite);
}

// `view PATH` writes what the window shows: the sheet at its zoom, its guide
// and the surround, as a BMP of the paper control's size.
TEST_F(HanshiViewTest, ViewLineWritesWhatTheWindowShows) {
  Down(700, 1000);
  Move(760, 1000);
  Up(760, 1000);
  form_->SetGuide(TGuide::Cross);
  RunLine("zoom 100");
  const QString path = dir_.filePath("view.bmp");
  RunLine("view " + path.toStdString());
  const TBitmap written = LoadBmpFile(path.toStdString());
  EXPECT_EQ(written.Width(), form_->Hanshi->width());
  EXPECT_EQ(written.Height(), form_->Hanshi->height());
  EXPECT_TRUE(SamePixels(written, Shown()));
  // The paper control paints the same pixels.
  const QImage grabbed = form_->Hanshi->grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < written.Height(); y += 3)
    for (int x = 0; x < written.Width(); x += 3)
      ASSERT_EQ(grabbed.pixel(x, y) | 0xFF000000u, written.Pixel(x, y)) << x << "," << y;
  // The ink at the centre of the view: 100 % about the sheet's middle.
  EXPECT_EQ(written.ColorAt(View().WindowX(730), View().WindowY(1000)), clBlack);
  // A path that cannot be written gives the error box and no file.
  RunLine("view " + dir_.filePath("no/such/folder/view.bmp").toStdString());
  EXPECT_FALSE(errors_.isEmpty());
}

}  // namespace
