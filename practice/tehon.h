// The written model (お手本) of a practice sheet: typed characters written
// into the sheet's cells by the program's own ink brush, then shown faintly
// under the ink as any model is (TPracticeAids). Besides it:
// - 書き順: the model writes itself over the sheet stroke by stroke at the
//   writer's own pace, each stroke's number in 朱 at its start, until it is
//   done or any key or click ends it;
// - 添削: the learner's strokes since the model was set, judged against the
//   model's cell by cell, with marks in 朱 over the sheet until the next
//   input.
// Both are painted over the paper only; the sheet's pixels are never
// touched.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bitmap.h"
#include "core/ink_brush.h"
#include "core/model_writer.h"
#include "core/practice_cells.h"
#include "core/stroke_data.h"
#include "core/stroke_matcher.h"

class QPainter;
class QRegion;
class TPracticeAids;
class THanshi;

// 朱: the colour of a teacher's corrections and of the stroke numbers.
inline constexpr unsigned kShuColor = 0xFFD9381E;

class TTehon : public QObject {
 public:
  TTehon(THanshi* paper, TPracticeAids* aids);
  ~TTehon() override;

  // Characters a sheet holds (1, 2, 4 or 6): the guide's cells, and the
  // most characters a model takes. A change drops a written model, whose
  // cells it no longer fits.
  int CellCount() const { return cell_count_; }
  void SetCellCount(int count);

  // 添削's strictness.
  TStrictness Strictness = TStrictness::Normal;

  bool HasModel() const { return !glyphs_.empty(); }
  // The model's characters as typed (UTF-8), empty without a model.
  const std::string& Text() const { return text_; }
  // Writes `text` (UTF-8, its first CellCount() characters) into the cells
  // of a paper of `paperSize` and shows it as the model. A character
  // without stroke data throws TStrokeDataError naming it, and text that is
  // no UTF-8 TUtf8Error, before anything changes.
  void Write(const std::string& text, QSize paperSize);
  // No written model any more (another model was set, or none).
  void Forget();

  // The learner's pointer on the paper while writing (not selecting): kept
  // as strokes while a model is set, for 添削.
  void Press(int x, int y);
  void Drag(int x, int y);
  void Release(int x, int y);
  // Undo took the last stroke back (the window paper's one level); New
  // gave a blank sheet.
  void TakeBackLastStroke();
  void ForgetStrokes();
  // The 半紙's history: a step was kept (named by the history's state after
  // it), undone or redone. The strokes written since the last step kept
  // belong to the step kept now, and a new step drops the strokes undone;
  // Undo takes back the strokes of the step it undoes, Redo brings them back.
  void StepKept(std::uint64_t step);
  void StepUndone(std::uint64_t step);
  void StepRedone(std::uint64_t step);
  std::size_t WrittenCount() const { return written_.size(); }

  // 書き順. Start() does nothing without a model.
  void StartKakijun();
  void StopKakijun();
  bool KakijunRunning() const { return kakijun_.has_value(); }
  // Draws the events that are due after `elapsedMs` of the writing; ends it
  // after the last.
  void StepKakijun(std::int64_t elapsedMs);
  // The model's pixels as the stroke order has drawn them so far, and the
  // strokes begun.
  const TBitmap* KakijunPicture() const;
  int KakijunStrokesBegun() const;

  // 添削 of the strokes since the model was set; nullopt without a model.
  std::optional<TTensaku> Judge(TStrictness strictness) const;
  // Shows the judgement's marks until ClearMarks().
  void ShowMarks(TTensaku judgement);
  void ClearMarks();
  bool ShowsMarks() const { return marks_.has_value(); }

  // Called once the marks are gone (the status bar's score goes with them).
  std::function<void()> OnMarksGone;

  // Input ends the stroke order and takes the marks away.
  void Input();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TKakijun {
    TBitmap Picture;
    TInkBrush Brush;
    std::size_t Next = 0;  // the next event to draw
    QElapsedTimer Clock;
  };
  // The painter over the paper while the stroke order or the marks show.
  void UpdateOver();
  // Repaints the paper where it shows these sheet pixels.
  void UpdateSheetArea(const QRegion& area);
  void PaintOver(QPainter& painter, const QRect& area);
  void PaintKakijun(QPainter& painter, const QRect& area);
  void PaintMarks(QPainter& painter) const;

  THanshi* paper_;
  TPracticeAids* aids_;
  int cell_count_ = 1;
  std::string text_;
  std::vector<TGlyph> glyphs_;
  std::vector<TCell> cells_;
  TModelWriting model_;
  std::vector<TWrittenStroke> written_;
  // The history step each written stroke belongs to, 0 until one is kept.
  std::vector<std::uint64_t> written_steps_;
  struct TUndone {
    std::uint64_t Step;
    std::vector<TWrittenStroke> Strokes;
  };
  std::vector<TUndone> undone_;      // the last undone last
  bool writing_ = false;             // a stroke is under way
  bool taken_back_ = false;          // Undo took the last stroke already
  std::optional<TKakijun> kakijun_;  // while the stroke order runs
  std::optional<TTensaku> marks_;    // while the marks show
  QTimer timer_;
};

// Where the stroke order writes a stroke's number: beside its start, up and
// to the left, clear of the brush's landing, in a cell of `side` pixels.
QRectF KakijunNumberBox(const TModelStroke& stroke, double side);

// The names the settings file uses for 添削's strictness: easy, normal,
// strict.
std::string_view StrictnessName(TStrictness strictness);
std::optional<TStrictness> StrictnessFromName(std::string_view name);

// The sheet pixels of a model: `model` drawn by the ink brush on white paper
// of `size`, as a picture.
QImage ModelPicture(const TModelWriting& model, QSize size);
