// 添削: the learner's strokes judged against the model's, cell by cell, as a
// teacher looks at them.
//
// Each written stroke belongs to the cell its middle lies in (or the nearest
// cell). Within a cell the writing is first laid over the model: moved and
// scaled a little as a whole (a character written a bit off-centre or a
// bit small is not a fault), then each written stroke is compared with each
// model stroke on centre lines resampled to the same number of points:
//   - place: the mean distance of corresponding points, and of the starts
//     and the ends;
//   - direction: the mean cosine between corresponding headings;
//   - shape: the discrete Fréchet distance of the two lines, each moved onto
//     its own centre, in units of the model stroke's size;
//   - length: the ratio of the lengths (short strokes get some slack).
// A stroke close in all four is the model stroke's; one that fits only when
// run the other way is that stroke written backwards; one of the right shape
// and direction but out of place is that stroke written too far away. The
// pairs are chosen for the whole cell at once (least total cost), so each
// model stroke takes at most one written stroke. Then the writing order: of
// the strokes found, those outside the longest run written in the model's
// order are out of order.
//
// The tolerances follow the strictness; all are in units of the 109-unit
// glyph box, so they do not depend on the cell's size. A brush-wide line (its
// centre a half width off), a person's wobble, a short dab for a 点, a slight
// shift or scale all pass at 普通.
#pragma once

#include <string>
#include <vector>

#include "core/practice_cells.h"
#include "core/stroke_data.h"

enum class TStrictness { Easy, Normal, Strict };  // 易しい / 普通 / 厳しい

enum class TStrokeVerdict {
  Ok,         // right place, shape, direction and order
  Order,      // right, but written out of order
  Backwards,  // in place, written from its end to its start
  Missing,    // nothing written for it
  Far,        // its shape written, but too far from where it belongs
};

// A stroke as the learner wrote it: the pointer's path from press to
// release, in paper pixels.
struct TWrittenStroke {
  std::vector<TPaperPoint> Points;
};

struct TStrokeJudgement {
  int Cell = 0;    // index into the cells
  int Stroke = 0;  // the model stroke, 1-based
  TStrokeVerdict Verdict = TStrokeVerdict::Missing;
  int Written = -1;       // index of the written stroke it was found in, -1 if missing
  int WrittenNumber = 0;  // that stroke's place among the cell's written strokes, 1-based
};

// A written stroke that is none of the model's strokes.
struct TExtraStroke {
  int Cell = 0;
  int Written = 0;        // index into the written strokes
  int WrittenNumber = 0;  // its place among the cell's written strokes, 1-based
};

struct TTensaku {
  std::vector<TStrokeJudgement> Strokes;  // every model stroke, by cell then stroke
  std::vector<TExtraStroke> Extra;        // by cell, then as written
  int Good = 0;                           // strokes judged Ok
  int Total = 0;                          // model strokes
};

// Glyph i is the model of cells[i]; cells beyond the glyphs hold no model
// (what is written there is extra). Written strokes without points are
// skipped; of a cell's strokes, the first 200 are judged and any after them
// are extra.
TTensaku MatchStrokes(const std::vector<TGlyph>& glyphs, const std::vector<TCell>& cells,
                      const std::vector<TWrittenStroke>& written, TStrictness strictness);

// The judgement as text lines, cells and strokes counted from 1:
//   cell C stroke N: ok | order M | backwards | missing | far
// (M: the place the stroke was written in), then
//   extra cell C stroke M
// for each extra stroke, then "score GOOD/TOTAL".
std::vector<std::string> TensakuLines(const TTensaku& result);
// The status bar's summary, e.g. "12画中10画".
std::string TensakuScoreText(const TTensaku& result);
