/*
 * Writes typed characters as a model picture for the practice aids, replays that writing in time,
 * and collects the learner's strokes to judge them against it. Write() replaces glyphs, cells and
 * pen events together; the replay and Judge() read them, so whatever shows is ended before they
 * change. Strokes arrive through Press(), Drag() and Release() and are tagged with a history step,
 * by which undo and redo move them out and back. The replay and the marks share one overlay and
 * one application-wide event filter, both dropped by UpdateOver() once neither shows.
 */
#include "practice/tehon.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>

#include "app/application.h"
#include "app/controls.h"
#include "core/sheet_view.h"
#include "core/utf8.h"
#include "practice/practice_aids.h"

namespace {

// How often the stroke order draws the events that are due: a screen frame.
constexpr int kKakijunTickMs = 16;

QRect ToRect(const TCell& cell) {
  return {cell.Left, cell.Top, cell.Side, cell.Side};
}

}  // namespace

QImage ModelPicture(const TModelWriting& model, QSize size) {
  TBitmap paper(size.width(), size.height());
  DrawModel(paper, model);
  // This QImage only borrows the bitmap's pixels, so copy() must detach it before `paper` is
  // destroyed on return.
  return QImage(reinterpret_cast<const uchar*>(paper.Pixels()), paper.Width(), paper.Height(),
                paper.Width() * 4, QImage::Format_RGB32)
      .copy();
}

TTehon::TTehon(THanshi* paper, TPracticeAids* aids) : QObject(paper), paper_(paper), aids_(aids) {
  connect(&timer_, &QTimer::timeout, this, [this] {
    RunHandler([this] {
      if (kakijun_) StepKakijun(kakijun_->Clock.elapsed());
    });
  });
}

TTehon::~TTehon() {
  qApp->removeEventFilter(this);
}

void TTehon::SetCellCount(int count) {
  if (!IsCellCount(count)) count = 1;
  if (count == cell_count_) return;
  // The old model goes while the old count still holds; the stored strokes go with it, since they
  // were written for its cells.
  if (HasModel()) {
    Forget();
    aids_->ClearModel();
  }
  cell_count_ = count;
  aids_->SetCellCount(count);
}

void TTehon::Write(const std::string& text, QSize paperSize) {
  std::u32string chars = DecodeUtf8(text);
  // Cut by code points, not bytes: five characters on a four-cell sheet keep the first four, and
  // text_ later holds just those.
  if (chars.size() > std::size_t(cell_count_)) chars.resize(std::size_t(cell_count_));
  std::vector<TGlyph> glyphs = FindGlyphs(chars);  // throws for a character without data
  std::vector<TCell> cells = LayOutCells(paperSize.width(), paperSize.height(), cell_count_);
  TModelWriting model = WriteModel(glyphs, cells);
  QImage picture = ModelPicture(model, paperSize);
  // Nothing has changed so far; from here on nothing throws but memory.
  Input();
  std::string kept;
  for (char32_t c : chars) kept += EncodeUtf8(c);
  text_ = std::move(kept);
  glyphs_ = std::move(glyphs);
  cells_ = std::move(cells);
  model_ = std::move(model);
  ForgetStrokes();
  std::vector<QRect> areas;
  for (const TCell& cell : cells_) areas.push_back(ToRect(cell));
  aids_->SetCells(std::move(areas));
  aids_->SetModel(std::move(picture), paperSize, true);
}

void TTehon::Forget() {
  Input();
  text_.clear();
  glyphs_.clear();
  cells_.clear();
  model_ = {};
  ForgetStrokes();
  aids_->SetCells(std::nullopt);
}

void TTehon::Press(int x, int y) {
  Input();
  if (!HasModel()) return;
  // written_ and written_steps_ run in parallel, so every push, pop and resize has to touch both.
  // Step 0 marks a stroke that no history step has claimed yet.
  written_.push_back({{TPaperPoint{double(x), double(y)}}});
  written_steps_.push_back(0);
  writing_ = true;
  taken_back_ = false;
}

void TTehon::Drag(int x, int y) {
  if (!writing_ || written_.empty()) return;
  written_.back().Points.push_back({double(x), double(y)});
}

void TTehon::Release(int x, int y) {
  if (!writing_) return;
  // The release point closes the stroke, so a click without movement still leaves two equal
  // points.
  Drag(x, y);
  writing_ = false;
}

void TTehon::TakeBackLastStroke() {
  // One Undo takes back one stroke; another finds the same snapshot.
  if (written_.empty() || taken_back_) return;
  written_.pop_back();
  written_steps_.pop_back();
  // With writing_ off, a drag or release still to come from that stroke is ignored instead of
  // extending the one before it.
  writing_ = false;
  taken_back_ = true;
}

void TTehon::ForgetStrokes() {
  written_.clear();
  written_steps_.clear();
  undone_.clear();
  writing_ = false;
  taken_back_ = false;
}

void TTehon::StepKept(std::uint64_t step) {
  undone_.clear();  // the history drops its undone steps too
  // The stroke under way, if any, begins the next step.
  const std::size_t finished = written_.size() - (writing_ ? 1 : 0);
  // Strokes tagged earlier keep their step. With tags 1, 0, 0 and the last stroke still being
  // drawn, keeping step 2 gives 1, 2, 0.
  for (std::size_t i = 0; i < finished; ++i)
    if (written_steps_[i] == 0) written_steps_[i] = step;
}

void TTehon::StepUndone(std::uint64_t step) {
  // Strokes of one step lie together at the end, so a backward scan finds them: with tags 1, 2, 2,
  // undoing step 2 stops at first = 1 and moves two strokes to undone_.
  std::size_t first = written_.size();
  while (first > 0 && written_steps_[first - 1] == step) --first;
  if (first == written_.size()) return;  // a step of no stroke: a paste, a cut
  TUndone undone{step, {}};
  undone.Strokes.assign(std::make_move_iterator(written_.begin() + std::ptrdiff_t(first)),
                        std::make_move_iterator(written_.end()));
  written_.resize(first);
  written_steps_.resize(first);
  undone_.push_back(std::move(undone));
  writing_ = false;
}

void TTehon::StepRedone(std::uint64_t step) {
  // undone_ works as a stack, so just its top can match; a step that held no strokes was never
  // pushed and falls through here.
  if (undone_.empty() || undone_.back().Step != step) return;
  for (TWrittenStroke& stroke : undone_.back().Strokes) {
    written_.push_back(std::move(stroke));
    written_steps_.push_back(step);
  }
  undone_.pop_back();
}

void TTehon::StartKakijun() {
  // Ends a replay already running, so this one begins with a fresh picture, brush and event index.
  Input();
  if (!HasModel()) return;
  kakijun_.emplace();
  kakijun_->Picture = TBitmap(aids_->Model().width(), aids_->Model().height());
  kakijun_->Clock.start();
  qApp->installEventFilter(this);
  timer_.start(kKakijunTickMs);
  UpdateOver();
  // Draws the events that share the first one's time without waiting for a tick; a model without
  // events ends here at once.
  StepKakijun(0);
}

void TTehon::StopKakijun() {
  if (!kakijun_) return;
  timer_.stop();
  kakijun_.reset();
  UpdateOver();
}

void TTehon::StepKakijun(std::int64_t elapsedMs) {
  if (!kakijun_) return;
  const std::vector<TPenEvent>& events = model_.Events;
  // Times count from the first event, not from zero. With events at 1000, 1010 and 1030 ms, a call
  // at 16 ms draws the first two and leaves Next at 2; a late tick catches up on everything due.
  const std::int64_t start = events.empty() ? 0 : events.front().TimeMs;
  std::size_t end = kakijun_->Next;
  while (end < events.size() && events[end].TimeMs - start <= elapsedMs) ++end;
  if (end > kakijun_->Next) {
    const TRect changed = DrawPenEvents(kakijun_->Picture, kakijun_->Brush, model_.Ink,
                                        events.data() + kakijun_->Next, events.data() + end);
    // Only what changed is painted again: the ink just laid, and the number
    // of each stroke that began.
    QRegion area;
    if (!changed.IsEmpty())
      area += QRect(changed.Left, changed.Top, changed.Width(), changed.Height());
    for (const TModelStroke& stroke : model_.Strokes)
      if (stroke.FirstEvent >= kakijun_->Next && stroke.FirstEvent < end)
        area += KakijunNumberBox(stroke, cells_[std::size_t(stroke.Cell)].Side).toAlignedRect();
    kakijun_->Next = end;
    if (!area.isEmpty()) UpdateSheetArea(area);
  }
  if (kakijun_->Next >= events.size()) StopKakijun();
}

void TTehon::UpdateSheetArea(const QRegion& area) {
  const TSheetView* view = paper_->SheetView();
  if (!view) {
    paper_->update(area);  // the window paper shows the sheet 1:1
    return;
  }
  // Through a view: the window pixels that show those sheet pixels.
  QRegion shown;
  for (const QRect& r : area) {
    // QRect's right() and bottom() are the last pixels inside, while TRect ends one past them:
    // left 10 and width 5 give right() 14, passed as 15.
    const TRect w = view->WindowRect({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    shown += QRect(w.Left, w.Top, w.Width(), w.Height());
  }
  if (!shown.isEmpty()) paper_->update(shown);
}

const TBitmap* TTehon::KakijunPicture() const {
  return kakijun_ ? &kakijun_->Picture : nullptr;
}

int TTehon::KakijunStrokesBegun() const {
  if (!kakijun_) return 0;
  int begun = 0;
  for (const TModelStroke& stroke : model_.Strokes)
    if (stroke.FirstEvent < kakijun_->Next) ++begun;
  return begun;
}

std::optional<TTensaku> TTehon::Judge(TStrictness strictness) const {
  if (!HasModel()) return std::nullopt;
  return MatchStrokes(glyphs_, cells_, written_, strictness);
}

void TTehon::ShowMarks(TTensaku judgement) {
  marks_ = std::move(judgement);
  // Qt keeps a filter object once per target, so installing it again while the replay runs is
  // harmless and one removal is enough.
  qApp->installEventFilter(this);
  UpdateOver();
}

void TTehon::ClearMarks() {
  if (!marks_) return;
  // The marks are gone before OnMarksGone runs, so the callback already sees ShowsMarks() as
  // false.
  marks_.reset();
  UpdateOver();
  if (OnMarksGone) OnMarksGone();
}

void TTehon::Input() {
  StopKakijun();
  ClearMarks();
}

void TTehon::UpdateOver() {
  if (!kakijun_ && !marks_) {
    qApp->removeEventFilter(this);
    aids_->SetOver(nullptr);
    return;
  }
  aids_->SetOver([this](QPainter& painter, const QRect& area) { PaintOver(painter, area); });
}

bool TTehon::eventFilter(QObject* /*watched*/, QEvent* event) {
  RunHandler([&] {
    // A key or a click ends what shows; the input itself goes on to where
    // it was going, so the learner's next stroke starts at once. Shortcuts
    // reach the commands, which end it too.
    const QEvent::Type type = event->type();
    // Auto-repeat is skipped, so a key that is merely held down does not end what shows.
    if ((type == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) ||
        type == QEvent::MouseButtonPress || type == QEvent::TabletPress)
      Input();
  });
  return false;
}

void TTehon::PaintOver(QPainter& painter, const QRect& area) {
  if (kakijun_) PaintKakijun(painter, area);
  if (marks_) PaintMarks(painter);
}
