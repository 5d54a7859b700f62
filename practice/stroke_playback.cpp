#include "practice/stroke_playback.h"

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <string_view>

#include "app/application.h"
#include "app/main_form.h"
#include "app/paper_view.h"
#include "app/script_runner.h"
#include "selection/clipboard.h"

namespace {

// The longest pause the playback keeps between strokes, and within one.
constexpr qint64 kMaxPauseBetweenMs = 500;
constexpr qint64 kMaxPauseWithinMs = 5000;
// How often the playback looks for steps that are due.
constexpr int kTickMs = 8;

bool IsLine(const TStrokeRecord::TStep& step, std::string_view command) {
  return step.Kind == TStrokeRecord::skLine &&
         (step.Text == command || step.Text.starts_with(std::string(command) + ' '));
}

// The steps at which the undo snapshot is taken: what an Undo after them
// takes back begins there.
bool TakesSnapshot(const TStrokeRecord::TStep& step) {
  return (step.Kind == TStrokeRecord::skPointer && step.Text == "down") ||
         (step.Kind == TStrokeRecord::skPicture && step.Text == "open") || IsLine(step, "EditCut");
}

}  // namespace

TStrokePlayback::TStrokePlayback(TMainForm& form)
    : QWidget(form.Hanshi), form_(form), strokes_(form.Strokes), reader_(strokes_) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // What each Undo took back: from the step that took the snapshot it drew
  // back (or the sheet's beginning) to the Undo itself.
  std::size_t mark = form.StrokesStartSteps, index = 0;
  TStrokeRecord::TReader reader = strokes_.Read();
  TStrokeRecord::TStep step;
  for (; reader.Next(step); ++index) {
    if (TakesSnapshot(step)) mark = index;
    if (!IsLine(step, "EditUndo")) continue;
    if (!taken_back_.empty() && taken_back_.back().second + 1 >= mark)
      taken_back_.back().second = index;  // the same snapshot drawn back again
    else
      taken_back_.emplace_back(mark, index);
  }
  stage_ = std::make_unique<TMainForm>();
  stage_->FormCreate();
  // The hidden sheet's paper takes what each step changed for its own
  // repaint, which shows nothing: the view repaints it instead.
  stage_->Hanshi->OnRepaintChanged = [this](const QRegion& changed) {
    if (frozen_) return;
    // A sheet shown through the window's view changes where the view shows
    // it.
    const TSheetView* view = form_.Hanshi->SheetView();
    if (!view) return update(changed);
    for (const QRect& r : changed) {
      const TRect w = view->WindowRect(TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
      if (!w.IsEmpty()) update(w.Left, w.Top, w.Width(), w.Height());
    }
  };
  // Strokes without a paper line were drawn on the window paper, whatever
  // the settings file chose for a new window.
  stage_->SetPaperMode(TPaperMode::Window);
  connect(&timer_, &QTimer::timeout, this, [this] { RunHandler([this] { Tick(); }); });
}

TStrokePlayback::~TStrokePlayback() {
  Stop();
  qApp->removeEventFilter(this);
}

void TStrokePlayback::Start() {
  setGeometry(form_.Hanshi->rect());
  raise();
  show();
  setFocus();
  qApp->installEventFilter(this);
  running_ = true;
  has_next_ = reader_.Next(next_);
  if (has_next_) next_due_ = Due(next_);
  clock_.start();
  timer_.start(kTickMs);
  Tick();
  if (!has_next_) form_.StopPlayback();  // nothing takes time: the sheet at once
}

void TStrokePlayback::Stop() {
  if (!running_) return;
  running_ = false;
  timer_.stop();
  if (!swallow_release_) qApp->removeEventFilter(this);
  hide();
  frozen_.reset();
  stage_.reset();
}

const TBitmap& TStrokePlayback::Shown() const {
  return frozen_ ? *frozen_ : stage_->Hanshi->Sheet();
}

bool TStrokePlayback::Hidden(std::size_t step) const {
  auto range = std::find_if(taken_back_.begin(), taken_back_.end(),
                            [step](const auto& r) { return step <= r.second; });
  return range != taken_back_.end() && step >= range->first;
}

qint64 TStrokePlayback::Due(const TStrokeRecord::TStep& step) {
  if (step.Kind == TStrokeRecord::skPointer && step.Pointer.TimeMs) {
    const std::int64_t time = *step.Pointer.TimeMs;
    if (last_time_ && !Hidden(next_index_)) {
      const qint64 pause = std::max<std::int64_t>(time - *last_time_, 0);
      due_ += std::min(pause, held_ ? kMaxPauseWithinMs : kMaxPauseBetweenMs);
    }
    last_time_ = time;
    if (step.Text == "down") held_ = true;
    if (step.Text == "up") held_ = false;
  } else if (IsLine(step, "clock")) {
    last_time_.reset();  // the times go on from another origin
  }
  return due_;
}

void TStrokePlayback::Run(const TStrokeRecord::TStep& step) {
  TScriptLine line;
  if (step.Kind == TStrokeRecord::skLine) {
    const auto parsed = parser_.Parse(step.Text);
    if (!parsed || !IsSheetLine(*parsed)) return;
    line = *parsed;
  } else {
    line.Command = std::string(step.Text);
    line.X = step.X, line.Y = step.Y;
    line.Pointer = step.Pointer;
  }
  const TBitmap* picture = step.Picture;
  RunSheetLine(*stage_, line, [picture](const TScriptLine&) { return *picture; });
}

void TStrokePlayback::Tick() {
  if (!running_) return;
  if (!has_next_) {  // every stroke is drawn, and was shown for a moment
    form_.StopPlayback();
    return;
  }
  const TClipboardLeftAlone clipboard;  // the hidden sheet's Cut and Copy stay there
  const qint64 now = clock_.elapsed();
  // A pointer step's ink comes through the hidden paper's repaint; other
  // steps may replace the paper whole (a size, a picture, New), which it
  // repaints without telling what changed.
  bool whole = false;
  while (has_next_ && next_due_ <= now) {
    const bool hidden = Hidden(next_index_);
    if (hidden && !frozen_) frozen_ = stage_->Hanshi->Sheet();  // shares until drawn on
    if (!hidden && frozen_) {
      frozen_.reset();
      whole = true;
    }
    whole = whole || next_.Kind != TStrokeRecord::skPointer;
    Run(next_);
    has_next_ = reader_.Next(next_);
    ++next_index_;
    if (has_next_) next_due_ = Due(next_);
  }
  if (whole && !frozen_) update();
}

void TStrokePlayback::paintEvent(QPaintEvent* event) {
  RunHandler([&] {
    QPainter painter(this);
    const QRect area = event->rect();
    if (!stage_) {
      painter.fillRect(area, palette().window());
      return;
    }
    const TBitmap& paper = Shown();
    if (const TSheetView* view = form_.Hanshi->SheetView()) {
      // Through the window's view of the sheet, as the paper shows it.
      QImage composed(area.size(), QImage::Format_RGB32);
      TViewComposer composer(*view, paper, area, kSurroundPixel, {});
      composer.Rows(0, area.height(), reinterpret_cast<std::uint32_t*>(composed.bits()));
      painter.drawImage(area.topLeft(), composed);
      return;
    }
    QRect shown;
    if (!paper.Empty()) {
      const QImage view(reinterpret_cast<const uchar*>(paper.Pixels()), paper.Width(),
                        paper.Height(), paper.Width() * 4, QImage::Format_RGB32);
      shown = area.intersected(view.rect());
      if (!shown.isEmpty()) painter.drawImage(shown.topLeft(), view, shown);
    }
    for (const QRect& r : QRegion(area).subtracted(QRegion(shown))) painter.fillRect(r, Qt::white);
  });
}

bool TStrokePlayback::OnTheWindow(QObject* watched) const {
  if (watched == form_.windowHandle()) return true;
  const auto* widget = qobject_cast<const QWidget*>(watched);
  return widget && widget->window() == &form_;
}

// While it plays, a key or a click on the window ends the playback and does
// nothing else; pointer movements and the rest of the input go nowhere.
bool TStrokePlayback::eventFilter(QObject* watched, QEvent* event) {
  bool eaten = false;
  RunHandler([&] {
    if (swallow_release_ && !running_) {
      // The release of the press that ended the playback goes nowhere either.
      const QEvent::Type type = event->type();
      if (type == QEvent::MouseButtonRelease || type == QEvent::TabletRelease) {
        eaten = true;
        swallow_release_ = false;
        qApp->removeEventFilter(this);
      }
      return;
    }
    if (!running_ || !OnTheWindow(watched)) return;
    switch (event->type()) {
      case QEvent::ShortcutOverride:  // the key comes as a key press, no shortcut runs
        event->accept();
        eaten = true;
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TabletPress:
        swallow_release_ = true;
        [[fallthrough]];
      case QEvent::KeyPress:
      case QEvent::NonClientAreaMouseButtonPress:
        form_.StopPlayback();
        eaten = true;
        break;
      case QEvent::KeyRelease:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
      case QEvent::Wheel:
      case QEvent::Enter:
      case QEvent::Leave:
      case QEvent::HoverMove:
        eaten = true;
        break;
      case QEvent::Resize:
        if (watched == form_.Hanshi) setGeometry(form_.Hanshi->rect());
        break;
      default:
        break;
    }
  });
  return eaten;
}

void TMainForm::StartPlayback() {
  StopPlayback();
  Playback.reset();
  Playback = std::make_unique<TStrokePlayback>(*this);
  Playback->Start();
}

void TMainForm::StopPlayback() {
  if (Playback) Playback->Stop();
}

void TMainForm::ViewPlayStrokes() {
  if (Playback && Playback->Running())
    StopPlayback();
  else
    StartPlayback();
}
