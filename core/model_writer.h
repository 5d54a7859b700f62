// The model's hand: glyphs placed in their cells written as a 楷書 writer
// moves the ink brush (core/ink_brush.h), as pointer events with their own
// times and pressures.
//
// Each stroke, in the glyph's order:
// - 起筆: the brush lands on the start, light, and is pressed in there (the
//   ink brush's press lays the head from the tip above and to the left, at
//   45°), then rests a moment; a 右はらい lands lightly and sets off at once.
// - 送筆: a calm, even pace, easing in from each start; at a 折れ the hand
//   slows into the corner, rests and presses again as for a new 起筆.
// - 終筆 by the stroke's kind (core/stroke_kind.h): とめ slows, presses a
//   little and rests before the lift; はね stops before the hook, then flicks
//   off along it, lightening; 左はらい and the rising はらい speed up and
//   lighten toward the end and leave while moving, so the brush's sweep
//   finishes them; 右はらい presses broad before the end and then leaves flat;
//   a 点 is a short slow press that rests.
// The width follows the cell: one brush size for the cells' side, and each
// glyph's pressures so that its strokes are 6.5 % of the side wide for a
// simple character, slimmer as strokes crowd (4.5 % from 20 strokes).
//
// Everything is plain arithmetic on the inputs: the same glyphs in the same
// cells give the same events every time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/bitmap.h"
#include "core/ink_brush.h"
#include "core/practice_cells.h"
#include "core/stroke_data.h"

struct TPenEvent {
  enum class TKind { Down, Move, Up };
  TKind Kind = TKind::Move;
  int X = 0, Y = 0;         // paper pixels
  std::int64_t TimeMs = 0;  // never decreasing
  int Pressure = 1024;      // 1/1024 steps (an Up carries the last one)
  friend bool operator==(const TPenEvent&, const TPenEvent&) = default;
};

// One stroke of the model: where its events lie in the list, and where it
// starts (for the stroke-order numbers).
struct TModelStroke {
  int Cell = 0;                              // index into the cells, = the character's index
  int Stroke = 0;                            // 1-based, in the glyph's order
  std::size_t FirstEvent = 0, EndEvent = 0;  // [first, end) in Events
  TPaperPoint Start;
};

struct TModelWriting {
  TInkSettings Ink;  // brush size for the cells, full density, sweeps on
  std::vector<TPenEvent> Events;
  std::vector<TModelStroke> Strokes;
};

// Time between two of the writer's events (a device reporting at 125 Hz).
inline constexpr int kWriterTickMs = 8;

// Glyph i is written into cells[i] (glyphs beyond the cells are left out),
// starting at startMs.
TModelWriting WriteModel(const std::vector<TGlyph>& glyphs, const std::vector<TCell>& cells,
                         std::int64_t startMs = 0);

// Runs events [first, last) through a brush on the paper (a Down presses
// with `ink`); returns the union of the rectangles they changed.
TRect DrawPenEvents(TBitmap& paper, TInkBrush& brush, const TInkSettings& ink,
                    const TPenEvent* first, const TPenEvent* last);
// The whole model on the paper.
TRect DrawModel(TBitmap& paper, const TModelWriting& model);
