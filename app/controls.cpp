#include "app/controls.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <QTabletEvent>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <map>

#include "app/application.h"
#include "app/event_record.h"
#include "app/paper_screen.h"
#include "app/paper_view.h"

// --- TSpeedButton -----------------------------------------------------------

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);  // flat: the frame shows only under the pointer
  setFocusPolicy(Qt::NoFocus);
  setCheckable(true);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TSpeedButton::SetDown(bool down) {
  if (!down && down_ && !AllowAllUp) return;
  down_ = down;
  setChecked(down_);
}

void TSpeedButton::SetHint(const QString& hint) {
  setToolTip(hint.section('|', 0, 0));
}

// Runs on a click, before the click handler: grouped buttons go down, and up
// again only when AllowAllUp lets them; ungrouped buttons never stay down.
void TSpeedButton::nextCheckState() {
  RunHandler([this] {
    if (GroupIndex != 0) SetDown(!down_);
    setChecked(down_);
  });
}

// --- TStatusBar -------------------------------------------------------------

namespace {
// A hundred repaints a second are more than the eye reads in a number.
constexpr int kLateRepaintMs = 10;
}  // namespace

TStatusPanel::TStatusPanel(QWidget* parent) : QFrame(parent), late_repaint_(new QTimer(this)) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  late_repaint_->setSingleShot(true);
  late_repaint_->setInterval(kLateRepaintMs);
  QObject::connect(late_repaint_, &QTimer::timeout, this,
                   [this] { RunHandler([this] { repaint(); }); });
}

void TStatusPanel::SetText(const QString& text) {
  if (!prefix_ && text == text_) return;
  prefix_ = nullptr;
  text_ = text;
  update();
}

void TStatusPanel::SetNumber(const char* prefix, int value) {
  if (prefix_ == prefix && value_ == value) return;
  prefix_ = prefix;
  value_ = value;
  if (!late_repaint_->isActive()) late_repaint_->start();
}

QString TStatusPanel::Text() const {
  return prefix_ ? QString::fromUtf8(prefix_) + QString::number(value_) : text_;
}

void TStatusPanel::paintEvent(QPaintEvent* event) {
  RunHandler([&] {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawText(contentsRect().adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     Text());
  });
}

TStatusBar::TStatusBar(QWidget* parent, std::initializer_list<int> panelWidths)
    : QWidget(parent), widths_(panelWidths) {
  for (std::size_t i = 0; i < widths_.size(); ++i) {
    panels_.push_back(new TStatusPanel(this));
  }
  grip_ = new QSizeGrip(this);
}

void TStatusBar::SetPanelText(int index, const QString& text) {
  panels_.at(index)->SetText(text);
}
void TStatusBar::SetPanelNumber(int index, const char* prefix, int value) {
  panels_.at(index)->SetNumber(prefix, value);
}
QString TStatusBar::PanelText(int index) const {
  return panels_.at(index)->Text();
}

void TStatusBar::resizeEvent(QResizeEvent*) {
  RunHandler([this] { LayOutPanels(); });
}

void TStatusBar::LayOutPanels() {
  int x = 0;
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    const bool last = i + 1 == panels_.size();
    const int w = last ? std::max(width() - x, 0) : widths_[i];
    panels_[i]->setGeometry(x, 2, w - 2, height() - 2);
    x += w;
  }
  const QSize g = grip_->sizeHint();
  grip_->setGeometry(width() - g.width(), height() - g.height(), g.width(), g.height());
}

// --- TScreenCursors ---------------------------------------------------------

namespace {
std::map<int, QCursor>& CursorTable() {
  static std::map<int, QCursor> table;
  return table;
}
}  // namespace

void TScreenCursors::Set(int number, const QCursor& cursor) {
  CursorTable()[number] = cursor;
}
QCursor TScreenCursors::Get(int number) {
  auto it = CursorTable().find(number);
  return it == CursorTable().end() ? QCursor(Qt::ArrowCursor) : it->second;
}

// --- THanshi ----------------------------------------------------------------

THanshi::THanshi(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setTabletTracking(true);                // a pen hovering after a stroke draws its tail
  setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted each time
  setFocusPolicy(Qt::NoFocus);
  qApp->installEventFilter(this);  // the pen's leave (eventFilter)
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    // A window of its own whose paint events put the pixels there directly:
    // Qt's backing store holds no copy of the paper.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
  }
}

THanshi::~THanshi() = default;

TCanvas& THanshi::Canvas() {
  if (!picture_) {
    picture_ = std::make_unique<TBitmap>(width(), height(), clWhite);
    canvas_ = std::make_unique<TCanvas>(picture_.get());
    canvas_->KnowFilled(ToPixel(clWhite));  // a first New touches only what was drawn
    SyncViewSheet();
    update();
  }
  return *canvas_;
}

TBitmap& THanshi::Picture() {
  return Canvas().Bitmap();
}

void THanshi::SetPicture(TBitmap bitmap) {
  auto picture = std::make_unique<TBitmap>(std::move(bitmap));
  auto canvas = std::make_unique<TCanvas>(picture.get());
  if (canvas_) canvas->AdoptBeyond(*canvas_);  // the same picture, reloaded
  canvas_ = std::move(canvas);
  picture_ = std::move(picture);
  SyncViewSheet();
  update();
}

void THanshi::RepaintChanged() {
  if (!canvas_) return;
  if (view_) {
    // Where the view shows what changed; a sheet of a new size is shown
    // anew as a whole.
    SyncViewSheet();
    const auto shown = [&](const TRect& r) {
      const TRect w = view_->WindowRect(r);
      return QRect(w.Left, w.Top, w.Width(), w.Height()).intersected(rect());
    };
    if (!canvas_->DirtyInPieces()) {
      const QRect r = shown(canvas_->TakeDirty());
      if (!r.isEmpty()) repaint(r);
      return;
    }
    QRegion changed;
    for (const TRect& r : canvas_->TakeDirtyRects()) changed += shown(r);
    if (!changed.isEmpty()) repaint(changed);
    return;
  }
  if (!canvas_->DirtyInPieces()) {
    // One rectangle, as after every stroke's event: no region to build.
    const TRect r = canvas_->TakeDirty();
    if (!r.IsEmpty()) repaint(QRect(r.Left, r.Top, r.Width(), r.Height()));
    return;
  }
  QRegion changed;
  for (const TRect& r : canvas_->TakeDirtyRects())
    changed += QRect(r.Left, r.Top, r.Width(), r.Height());
  if (!changed.isEmpty()) repaint(changed);
}

void THanshi::SetCursorNumber(int number) {
  cursor_number_ = number;
  setCursor(TScreenCursors::Get(number));
}

void THanshi::paintEvent(QPaintEvent* event) {
  RunHandler([&] { PaintPaper(event->region()); });
}

QPaintEngine* THanshi::paintEngine() const {
  QPaintEngine* engine = nullptr;
  RunHandler([&] {
    if (!testAttribute(Qt::WA_PaintOnScreen)) engine = QWidget::paintEngine();
  });
  return engine;
}

void THanshi::PaintPaper(const QRegion& region) {
  if (testAttribute(Qt::WA_PaintOnScreen)) {
    PutOnScreen(region);
    return;
  }
  const QRect area = region.boundingRect();
  QPainter painter(this);
  if (view_) {
    SyncViewSheet();
    static const TBitmap noPaper;
    const TViewAids aids = ViewAids();
    QImage shown(area.size(), QImage::Format_RGB32);
    TViewComposer composer(*view_, picture_ ? *picture_ : noPaper, area, kSurroundPixel, aids);
    auto* out = reinterpret_cast<std::uint32_t*>(shown.bits());
    composer.Rows(0, area.height(), out);
    composer.Over(out);
    painter.drawImage(area.topLeft(), shown);
    return;
  }
  if (picture_ && !picture_->Empty()) {
    // A view over the paper's own pixels: no copy, no conversion.
    const TBitmap& paper = *picture_;
    const QImage view(reinterpret_cast<const uchar*>(paper.Pixels()), paper.Width(), paper.Height(),
                      paper.Width() * 4, QImage::Format_RGB32);
    const QRect shown = area.intersected(view.rect());
    if (!shown.isEmpty()) painter.drawImage(shown.topLeft(), view, shown);
    // Outside the paper (never the case once it follows the window): blank.
    const QRegion rest = QRegion(area).subtracted(QRegion(view.rect()));
    for (const QRect& r : rest) painter.fillRect(r, palette().window());
  } else {
    painter.fillRect(area, palette().window());
  }
  if (OnPaintOver) {
    painter.setClipRect(area);
    OnPaintOver(painter, area);
  }
}

void THanshi::PutOnScreen(const QRegion& region) {
  if (screen_ && !screen_->Shows(this)) screen_.reset();  // Qt made the window anew
  // The paper's pixels are the window's only where Qt does not scale.
  if (!screen_ && devicePixelRatioF() == 1.0) {
    screen_ = TPaperScreen::Create(this);
    if (screen_) PrepareScreenSoon();
  }
  if (screen_ && devicePixelRatioF() != 1.0) screen_.reset();
  if (!screen_) {
    // Qt paints the paper from now on, this area too, in a paint event of
    // its own: this one has no paint device.
    setAttribute(Qt::WA_PaintOnScreen, false);
    update();
    return;
  }
  static const TBitmap noPaper;
  const TBitmap& paper = picture_ ? *picture_ : noPaper;
  if (view_) {
    SyncViewSheet();
    screen_->PutView(*view_, paper, region, kSurroundPixel, ViewAids());
    return;
  }
  const std::uint32_t blank = palette().window().color().rgb() | 0xFF000000u;
  // For a large area, what the paper knows to be one colour (white, mostly)
  // the server fills itself.
  TPaperScreen::TKnownFill fill;
  std::vector<TRect> changed;
  const bool knowsFill = !OnPaintOver && canvas_ && TPaperScreen::IsLarge(region) &&
                         canvas_->KnownFill(&fill.Pixel, &changed);
  for (const TRect& r : changed) fill.Changed += QRect(r.Left, r.Top, r.Width(), r.Height());
  screen_->Put(paper, region, blank, OnPaintOver, knowsFill ? &fill : nullptr);
}

// The shared memory for the largest paper, the screen's size, is made ready
// once the window shows, not in the first maximise or whole-sheet change;
// so is the pixel store a paper growing to that size takes.
void THanshi::PrepareScreenSoon() {
  QTimer::singleShot(0, this, [this] {
    RunHandler([this] {
      if (!screen_ || !screen()) return;
      const int width = screen()->size().width(), height = screen()->size().height();
      screen_->Prepare(width, height);
      // Only for a paper far smaller than the screen: one near its size (a
      // maximised window) does not grow into a new store of that size.
      const std::int64_t screenPixels = std::int64_t(width) * height;
      if (picture_ && std::int64_t(picture_->Width()) * picture_->Height() * 2 < screenPixels)
        TBitmap::MakeStoreReady(std::size_t(screenPixels));
    });
  });
}

namespace {
TMouseButton ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton:
      return mbRight;
    case Qt::MiddleButton:
      return mbMiddle;
    default:
      return mbLeft;
  }
}
// Pointer position in paper pixels; fractional positions fall to the pixel
// they lie in.
int Coord(double v) {
  return static_cast<int>(std::floor(v));
}
}  // namespace

void THanshi::Dispatch(const std::function<void()>& handler) {
  RunHandler(handler);
  RepaintChanged();
}

QPoint THanshi::SheetPoint(const QPointF& position) const {
  const int x = Coord(position.x()), y = Coord(position.y());
  if (!view_) return {x, y};
  return {view_->SheetX(x), view_->SheetY(y)};
}

void THanshi::Press(QSinglePointEvent* e, TMouseButton button, int pressure) {
  const QPoint p = SheetPoint(e->position());
  const int x = p.x(), y = p.y();
  const TPointerInfo info{event_time_(e->timestamp()), pressure};
  RecordPointerEvent("down", x, y, info);
  if (OnMouseDown) OnMouseDown(button, x, y, info);
}

void THanshi::Move(QSinglePointEvent* e, int pressure) {
  const QPoint p = SheetPoint(e->position());
  const int x = p.x(), y = p.y();
  const TPointerInfo info{event_time_(e->timestamp()), pressure};
  RecordPointerEvent("move", x, y, info);
  if (OnMouseMove) OnMouseMove(x, y, info);
}

void THanshi::Release(QSinglePointEvent* e, TMouseButton button, int pressure) {
  const QPoint p = SheetPoint(e->position());
  const int x = p.x(), y = p.y();
  const TPointerInfo info{event_time_(e->timestamp()), pressure};
  RecordPointerEvent("up", x, y, info);
  if (OnMouseUp) OnMouseUp(button, x, y, info);
}

void THanshi::Left() {
  pen_on_paper_ = false;
  RecordLine(QStringLiteral("leave"));
  if (OnMouseLeave) OnMouseLeave();
}

void THanshi::mousePressEvent(QMouseEvent* e) {
  Dispatch([&] { Press(e, ButtonOf(e->button()), kPressureOne); });
  CopyPaperSoon();
}

// A press shares the paper's pixels with the undo snapshot; the first
// segment would pay for the paper's own copy. Make it while the pointer is
// still, so that the segment reaches the screen without that wait. Without
// memory for it the paper keeps sharing the snapshot's pixels, and both stay
// as they were.
void THanshi::CopyPaperSoon() {
  QTimer::singleShot(0, this, [this] {
    RunHandler([this] {
      if (picture_) picture_->MutablePixels();
    });
  });
}

void THanshi::mouseDoubleClickEvent(QMouseEvent* e) {
  mousePressEvent(e);
}

void THanshi::mouseMoveEvent(QMouseEvent* e) {
  pen_on_paper_ = false;  // the mouse drives: Qt tells its leave
  Dispatch([&] { Move(e, kPressureOne); });
}

void THanshi::mouseReleaseEvent(QMouseEvent* e) {
  Dispatch([&] { Release(e, ButtonOf(e->button()), kPressureOne); });
}

// A pen is a pointer with pressure. Its events are taken here, so that Qt
// does not also make mouse events of them (each sample would come twice).
void THanshi::tabletEvent(QTabletEvent* e) {
  const QEvent::Type type = e->type();
  if (type != QEvent::TabletPress && type != QEvent::TabletMove && type != QEvent::TabletRelease)
    return;
  e->accept();
  pen_on_paper_ = true;
  const int pressure = PressureSteps(e->pressure());
  Dispatch([&] {
    if (type == QEvent::TabletPress) Press(e, ButtonOf(e->button()), pressure);
    if (type == QEvent::TabletMove) Move(e, pressure);
    if (type == QEvent::TabletRelease) Release(e, ButtonOf(e->button()), pressure);
  });
  if (type == QEvent::TabletPress) CopyPaperSoon();
}

// While a button is held the paper keeps the pointer, and the leave comes only
// after the release.
void THanshi::leaveEvent(QEvent*) {
  Dispatch([&] { Left(); });
}

// Qt tells widgets that the pointer entered or left them from mouse events
// only; the pen's events, which the paper takes, never make it "entered", so
// no leave comes when the pen moves on to another widget or out of the
// window. Watching the whole application, the paper sees that itself: a
// pointer event for another widget, the window's leave, or the pen leaving
// the tablet's range.
bool THanshi::eventFilter(QObject* watched, QEvent* event) {
  if (!pen_on_paper_ || watched == this) return false;
  bool left = false;
  switch (event->type()) {
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Enter:
      left = watched->isWidgetType();
      break;
    case QEvent::Leave:
      left = !watched->isWidgetType() && watched == static_cast<QObject*>(window()->windowHandle());
      break;
    case QEvent::TabletLeaveProximity:
      left = true;
      break;
    default:
      break;
  }
  if (left) Dispatch([&] { Left(); });
  return false;
}

// --- THanshi: the sheet view --------------------------------------------------

void THanshi::SetSheetView(bool on) {
  if (on == view_.has_value()) return;
  if (on) {
    const TBitmap* sheet = picture_.get();
    view_.emplace(sheet ? sheet->Width() : 1, sheet ? sheet->Height() : 1, width(), height());
    if (!horizontal_bar_ && parentWidget()) {
      horizontal_bar_ = new QScrollBar(Qt::Horizontal, parentWidget());
      vertical_bar_ = new QScrollBar(Qt::Vertical, parentWidget());
      for (QScrollBar* bar : {horizontal_bar_, vertical_bar_}) {
        bar->setFocusPolicy(Qt::NoFocus);
        QObject::connect(bar, &QScrollBar::valueChanged, this, [this] {
          RunHandler([this] {
            if (setting_bars_ || !view_) return;
            view_->ScrollTo(horizontal_bar_->value(), vertical_bar_->value());
            ViewChanged();
          });
        });
      }
    }
  } else {
    view_.reset();
  }
  if (placed_.isValid()) Place(placed_);
  if (view_) view_->SetViewport(width(), height());
  ViewChanged();
}

void THanshi::Place(const QRect& area) {
  placed_ = area;
  const bool bars = view_ && horizontal_bar_;
  if (horizontal_bar_) {
    horizontal_bar_->setVisible(bars);
    vertical_bar_->setVisible(bars);
  }
  if (!bars) {
    setGeometry(area);
    return;
  }
  const int extent = std::min(
      {style()->pixelMetric(QStyle::PM_ScrollBarExtent), area.width() / 2, area.height() / 2});
  const QRect paper = area.adjusted(0, 0, -extent, -extent);
  horizontal_bar_->setGeometry(area.left(), paper.bottom() + 1, paper.width(), extent);
  vertical_bar_->setGeometry(paper.right() + 1, area.top(), extent, paper.height());
  setGeometry(paper);
}

void THanshi::resizeEvent(QResizeEvent*) {
  RunHandler([this] {
    if (!view_) return;
    view_->SetViewport(width(), height());
    SetBars();
    update();  // a fitted sheet is shown at a new scale
    if (OnViewChange) OnViewChange();
  });
}

void THanshi::SyncViewSheet() {
  if (!view_ || !picture_) return;
  if (view_->SheetWidth() == picture_->Width() && view_->SheetHeight() == picture_->Height())
    return;
  view_->SetSheet(picture_->Width(), picture_->Height());
  SetBars();
  update();
}

void THanshi::SetBars() {
  if (!view_ || !horizontal_bar_) return;
  setting_bars_ = true;
  horizontal_bar_->setRange(0, view_->ScrollMaxX());
  horizontal_bar_->setPageStep(std::max(view_->ViewportWidth(), 1));
  horizontal_bar_->setSingleStep(20);
  horizontal_bar_->setValue(view_->ScrollX());
  vertical_bar_->setRange(0, view_->ScrollMaxY());
  vertical_bar_->setPageStep(std::max(view_->ViewportHeight(), 1));
  vertical_bar_->setSingleStep(20);
  vertical_bar_->setValue(view_->ScrollY());
  setting_bars_ = false;
}

void THanshi::ViewChanged() {
  SyncViewSheet();
  SetBars();
  repaint();  // on the screen before the next event
  if (OnViewChange) OnViewChange();
}

TViewAids THanshi::ViewAids() const {
  return {OnPaintSheet, OnPaintView};
}

void THanshi::ZoomIn() {
  if (!view_) return;
  view_->ZoomIn(width() / 2, height() / 2);
  ViewChanged();
}

void THanshi::ZoomOut() {
  if (!view_) return;
  view_->ZoomOut(width() / 2, height() / 2);
  ViewChanged();
}

void THanshi::ZoomFit() {
  if (!view_) return;
  view_->Fit();
  ViewChanged();
}

void THanshi::ZoomTo(int percent) {
  if (!view_) return;
  view_->ZoomTo(percent, width() / 2, height() / 2);
  ViewChanged();
}

void THanshi::ScrollViewTo(int x, int y) {
  if (!view_) return;
  view_->ScrollTo(x, y);
  ViewChanged();
}

// The wheel scrolls the view (with Shift, or a sideways wheel, across);
// with Ctrl it zooms about the pointer. Without a view it is the window's.
void THanshi::wheelEvent(QWheelEvent* e) {
  RunHandler([&] {
    if (!view_) {
      e->ignore();
      return;
    }
    e->accept();
    if (e->modifiers() & Qt::ControlModifier) {
      WheelZoom(e);
      return;
    }
    // A notch of a wheel (15 degrees) scrolls 60 pixels.
    QPoint delta = e->pixelDelta().isNull() ? e->angleDelta() / 2 : e->pixelDelta();
    if (e->modifiers() & Qt::ShiftModifier) delta = QPoint(delta.y(), delta.x());
    if (delta.isNull()) return;
    view_->ScrollTo(view_->ScrollX() - delta.x(), view_->ScrollY() - delta.y());
    ViewChanged();
  });
}

void THanshi::WheelZoom(QWheelEvent* e) {
  constexpr int kNotch = 120;
  wheel_zoom_ += e->angleDelta().y();
  const int x = Coord(e->position().x()), y = Coord(e->position().y());
  bool zoomed = false;
  for (; wheel_zoom_ >= kNotch; wheel_zoom_ -= kNotch, zoomed = true) view_->ZoomIn(x, y);
  for (; wheel_zoom_ <= -kNotch; wheel_zoom_ += kNotch, zoomed = true) view_->ZoomOut(x, y);
  if (zoomed) ViewChanged();
}

TBitmap THanshi::ShownPicture() {
  const TBitmap& sheet = Sheet();
  if (view_) {
    SyncViewSheet();
    return ComposeWholeView(*view_, sheet, ViewAids());
  }
  // The paper 1:1 from its top-left corner, blank beyond it, the guide and
  // the model over it.
  TBitmap shown(width(), height());
  const std::uint32_t blank = palette().window().color().rgb() | 0xFF000000u;
  for (int y = 0; y < shown.Height(); ++y) {
    std::uint32_t* row = shown.MutableRow(y);
    std::fill_n(row, shown.Width(), blank);
    if (y < sheet.Height()) std::copy_n(sheet.Row(y), std::min(sheet.Width(), shown.Width()), row);
  }
  if (OnPaintOver && !shown.Empty()) {
    QImage image(reinterpret_cast<uchar*>(shown.MutablePixels()), shown.Width(), shown.Height(),
                 shown.Width() * 4, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setClipRect(image.rect());
    OnPaintOver(painter, image.rect());
  }
  return shown;
}
