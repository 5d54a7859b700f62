#include "app/controls.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QTabletEvent>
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
      const TRect dirty = canvas_->TakeDirty();
      if (OnRepaintChanged && !dirty.IsEmpty())
        OnRepaintChanged(QRect(dirty.Left, dirty.Top, dirty.Width(), dirty.Height()));
      const QRect r = shown(dirty);
      if (!r.isEmpty()) repaint(r);
      return;
    }
    QRegion changed, onSheet;
    for (const TRect& r : canvas_->TakeDirtyRects()) {
      changed += shown(r);
      onSheet += QRect(r.Left, r.Top, r.Width(), r.Height());
    }
    if (OnRepaintChanged && !onSheet.isEmpty()) OnRepaintChanged(onSheet);
    if (!changed.isEmpty()) repaint(changed);
    return;
  }
  if (!canvas_->DirtyInPieces()) {
    // One rectangle, as after every stroke's event: no region to build.
    const TRect r = canvas_->TakeDirty();
    if (r.IsEmpty()) return;
    const QRect area(r.Left, r.Top, r.Width(), r.Height());
    if (OnRepaintChanged) OnRepaintChanged(area);
    repaint(area);
    return;
  }
  QRegion changed;
  for (const TRect& r : canvas_->TakeDirtyRects())
    changed += QRect(r.Left, r.Top, r.Width(), r.Height());
  if (changed.isEmpty()) return;
  if (OnRepaintChanged) OnRepaintChanged(changed);
  repaint(changed);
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
      // A sheet seen through the view never grows with the window.
      const std::int64_t screenPixels = std::int64_t(width) * height;
      if (picture_ && !view_ &&
          std::int64_t(picture_->Width()) * picture_->Height() * 2 < screenPixels)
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
// Whether a pointer event on the paper says that the release of the button
// held there went elsewhere: none is held now, or only the one it presses.
bool ReleaseWentElsewhere(const QSinglePointEvent* e) {
  const Qt::MouseButtons others = e->buttons() & ~Qt::MouseButtons(e->button());
  return others == Qt::NoButton;
}
}  // namespace

void THanshi::Dispatch(const std::function<void()>& handler) {
  dispatching_ = true;
  RunHandler(handler);
  dispatching_ = false;
  RepaintChanged();
  if (std::exchange(let_go_after_, false)) LetGo();
}

QPoint THanshi::SheetPoint(const QPointF& position) const {
  const int x = Coord(position.x()), y = Coord(position.y());
  if (!view_) return {x, y};
  return {view_->SheetX(x), view_->SheetY(y)};
}

void THanshi::Press(QSinglePointEvent* e, TMouseButton button, TPointerInfo info) {
  const QPoint p = SheetPoint(e->position());
  const int x = p.x(), y = p.y();
  info.TimeMs = event_time_(e->timestamp());
  held_.emplace(THeld{button, x, y, e->timestamp(), info, {}});
  held_->Since.start();
  RecordPointerEvent("down", x, y, info);
  if (OnMouseDown) OnMouseDown(button, x, y, info);
}

void THanshi::Move(QSinglePointEvent* e, TPointerInfo info) {
  const QPoint p = SheetPoint(e->position());
  const int x = p.x(), y = p.y();
  info.TimeMs = event_time_(e->timestamp());
  if (held_) {
    held_->X = x, held_->Y = y;
    held_->Timestamp = e->timestamp();
    held_->Pen = info;
    held_->Since.restart();
  }
  RecordPointerEvent("move", x, y, info);
  if (OnMouseMove) OnMouseMove(x, y, info);
}

void THanshi::Release(QSinglePointEvent* e, TMouseButton button, TPointerInfo info) {
  // The stroke already ended when something took the pointer.
  if (!held_) return;
  if (e->buttons() == Qt::NoButton) held_.reset();
  const QPoint p = SheetPoint(e->position());
  const int x = p.x(), y = p.y();
  info.TimeMs = event_time_(e->timestamp());
  RecordPointerEvent("up", x, y, info);
  if (OnMouseUp) OnMouseUp(button, x, y, info);
}

void THanshi::LetGo() {
  if (!held_) return;
  if (dispatching_) {
    let_go_after_ = true;
    return;
  }
  const THeld held = *held_;
  held_.reset();
  // At the time of the take: the window system's clock is the last event's
  // time and what has passed since. A stroke of events with no time (0)
  // gets none either.
  const std::uint64_t stamp =
      held.Timestamp ? held.Timestamp + std::uint64_t(held.Since.elapsed()) : 0;
  Dispatch([&] {
    TPointerInfo info = held.Pen;
    info.TimeMs = event_time_(stamp);
    RecordPointerEvent("up", held.X, held.Y, info);
    if (OnMouseUp) OnMouseUp(held.Button, held.X, held.Y, info);
  });
  Dispatch([&] { Left(); });
}

// The release of a button held on the paper went elsewhere: an event that
// takes the pointer from it, or a pointer event that says no button is held
// any more (or only the one it presses now).
bool THanshi::TakesThePointer(const QObject* watched, const QEvent* event) const {
  switch (event->type()) {
    case QEvent::WindowBlocked:     // a dialog or a message box
    case QEvent::WindowDeactivate:  // another window has the input
      return watched == window();
    case QEvent::ApplicationDeactivate:
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
      // While a button is held the paper has the pointer: another widget
      // that gets its events (a popup menu) took it.
      return watched != this && watched->isWidgetType();
    default:
      return false;
  }
}

void THanshi::Left() {
  pen_on_paper_ = false;
  RecordLine(QStringLiteral("leave"));
  if (OnMouseLeave) OnMouseLeave();
}

void THanshi::mousePressEvent(QMouseEvent* e) {
  if (held_ && ReleaseWentElsewhere(e)) LetGo();
  Dispatch([&] { Press(e, ButtonOf(e->button()), {}); });
  CopyPaperSoon();
}

// Where a press left the paper sharing its pixels (the ink brush's base
// after the paper was replaced under a held stroke, a copy someone keeps),
// the first segment would pay for the paper's own copy. Make it while the
// pointer is still, so that the segment reaches the screen without that
// wait. Without memory for it the paper keeps sharing its pixels, and all
// stay as they were. The undo snapshot shares nothing: it takes tiles as
// the stroke first draws there.
void THanshi::CopyPaperSoon() {
  QTimer::singleShot(0, this, [this] {
    RunHandler([this] {
      if (picture_ && picture_->Shared()) picture_->MutablePixels();
    });
  });
}

void THanshi::mouseDoubleClickEvent(QMouseEvent* e) {
  mousePressEvent(e);
}

void THanshi::mouseMoveEvent(QMouseEvent* e) {
  pen_on_paper_ = false;  // the mouse drives: Qt tells its leave
  if (held_ && ReleaseWentElsewhere(e)) LetGo();
  Dispatch([&] { Move(e, {}); });
}

void THanshi::mouseReleaseEvent(QMouseEvent* e) {
  Dispatch([&] { Release(e, ButtonOf(e->button()), {}); });
}

// What a pen's event carries besides its position: its pressure, and its
// tilt and rotation where the device reports them (a pen without them
// draws as a mouse does, with the tip held as a writer holds it).
namespace {

TPointerInfo PenReading(const QTabletEvent* e) {
  TPointerInfo info;
  info.Pressure = PressureSteps(e->pressure());
  const QInputDevice::Capabilities has = e->pointingDevice()->capabilities();
  if (has.testFlag(QInputDevice::Capability::XTilt) ||
      has.testFlag(QInputDevice::Capability::YTilt))
    info.Tilt =
        TPenTilt{AngleSteps(e->xTilt(), kMaxTiltSteps), AngleSteps(e->yTilt(), kMaxTiltSteps)};
  // A turn is the same a whole circle on: one that a driver gives from 0 to
  // 360 degrees is taken to -180 to 180.
  if (has.testFlag(QInputDevice::Capability::Rotation))
    info.Rotation = AngleSteps(std::remainder(e->rotation(), 360.0), kMaxRotationSteps);
  return info;
}

}  // namespace

// A pen is a pointer with pressure and angles. Its events are taken here, so
// that Qt does not also make mouse events of them (each sample would come
// twice).
void THanshi::tabletEvent(QTabletEvent* e) {
  const QEvent::Type type = e->type();
  if (type != QEvent::TabletPress && type != QEvent::TabletMove && type != QEvent::TabletRelease)
    return;
  e->accept();
  pen_on_paper_ = true;
  if (held_ && type != QEvent::TabletRelease && ReleaseWentElsewhere(e)) LetGo();
  const TPointerInfo pen = PenReading(e);
  Dispatch([&] {
    if (type == QEvent::TabletPress) Press(e, ButtonOf(e->button()), pen);
    if (type == QEvent::TabletMove) Move(e, pen);
    if (type == QEvent::TabletRelease) Release(e, ButtonOf(e->button()), pen);
  });
  if (type == QEvent::TabletPress) CopyPaperSoon();
}

// While a button is held the paper keeps the pointer, and the leave comes only
// after the release.
void THanshi::leaveEvent(QEvent*) {
  if (held_) {
    LetGo();  // Qt took the pointer from the paper (a grab): the leave ends the stroke too
    return;
  }
  Dispatch([&] { Left(); });
}

// Qt tells widgets that the pointer entered or left them from mouse events
// only; the pen's events, which the paper takes, never make it "entered", so
// no leave comes when the pen moves on to another widget or out of the
// window. Watching the whole application, the paper sees that itself: a
// pointer event for another widget, the window's leave, or the pen leaving
// the tablet's range.
bool THanshi::eventFilter(QObject* watched, QEvent* event) {
  if (held_ && TakesThePointer(watched, event)) RunHandler([this] { LetGo(); });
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
