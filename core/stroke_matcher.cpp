#include "core/stroke_matcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/min_cost_assignment.h"
#include "core/stroke_geometry.h"
#include "core/stroke_kind.h"

namespace {

// Points each centre line is resampled to.
constexpr std::size_t kSamples = 24;
// Slack added to both lengths before their ratio: a dab for a 点 is short.
constexpr double kLengthSlack = 8;
// A stroke that ends in a はね or はらい may be lifted this share of its
// length early: the sweep finishes it.
constexpr double kSweepShare = 0.8;
// Below this length (units) a written stroke has no direction to judge.
constexpr double kNoDirection = 3;
// Shapes are measured in units of the model stroke's size, at least this
// much, so a short stroke's shape is not magnified; a dot (a stroke smaller
// than kDotSize) is judged by place and direction alone.
constexpr double kLeastShapeSize = 10, kDotSize = 6;
// A stroke of the right shape is "far" only up to this mean distance; beyond
// it, it is taken for another stroke (extra) and the model's as missing.
constexpr double kFarthest = 50;
// Written strokes judged in one cell; any beyond are extra unseen, so a
// scribbled cell costs bounded time (the pairing grows with the cube).
constexpr std::size_t kMostJudged = 200;
// The whole writing may be scaled this much to lie over the model.
constexpr double kLeastScale = 0.8, kMostScale = 1.25;

struct TTolerance {
  double Mean;               // mean distance of corresponding points
  double Ends;               // start and end distance
  double Direction;          // least mean cosine of the headings
  double Shape;              // Fréchet distance of the shapes, in model stroke sizes
  double Shortest, Longest;  // length ratio
};

TTolerance ToleranceOf(TStrictness strictness) {
  switch (strictness) {
    case TStrictness::Easy:
      return {13, 18, 0.0, 0.65, 0.35, 2.4};
    case TStrictness::Normal:
      break;
    case TStrictness::Strict:
      return {5.5, 8, 0.5, 0.3, 0.65, 1.45};
  }
  return {8, 12, 0.3, 0.45, 0.45, 1.8};
}

// Costs of the tiers, so that the assignment prefers a stroke in place to
// one written backwards, that to one far away, and that to none.
// A far pair costs more than leaving one stroke unmatched and less than
// leaving two: it is taken for a stroke nothing else fits, never in place
// of a pair in place.
constexpr double kBackwardsCost = 100, kUnmatchedCost = 1e6, kFarCost = 1.5e6, kNever = 1e9;

struct TLine {
  TPolyline Original;   // as given (model lines only)
  bool Sweeps = false;  // a model stroke the brush finishes by sweeping off
  TPolyline Points;     // resampled
  double Length = 0;
  TGlyphPoint Centre;
  double Size = 0;  // RMS distance of the points from the centre
};

TLine LineOf(const TPolyline& points) {
  TLine line;
  line.Length = PathLength(points);
  line.Points = Resample(points, kSamples);
  for (const TGlyphPoint& p : line.Points) line.Centre.X += p.X, line.Centre.Y += p.Y;
  line.Centre.X /= double(kSamples), line.Centre.Y /= double(kSamples);
  double sum = 0;
  for (const TGlyphPoint& p : line.Points) {
    const double d = Distance(p, line.Centre);
    sum += d * d;
  }
  line.Size = std::sqrt(sum / double(kSamples));
  return line;
}

// A written line moved and scaled: p -> p * Scale + (Dx, Dy).
struct TPlacement {
  double Scale = 1, Dx = 0, Dy = 0;
  TGlyphPoint Apply(TGlyphPoint p) const { return {p.X * Scale + Dx, p.Y * Scale + Dy}; }
};

TLine Placed(const TLine& line, const TPlacement& at) {
  TLine out = line;
  for (TGlyphPoint& p : out.Points) p = at.Apply(p);
  out.Centre = at.Apply(line.Centre);
  out.Length *= at.Scale, out.Size *= at.Scale;
  return out;
}

double MeanDistance(const TPolyline& a, const TPolyline& b) {
  double sum = 0;
  for (std::size_t k = 0; k < a.size(); ++k) sum += Distance(a[k], b[k]);
  return sum / double(a.size());
}

double MeanHeadingCosine(const TPolyline& a, const TPolyline& b) {
  double sum = 0;
  int n = 0;
  for (std::size_t k = 1; k < a.size(); ++k) {
    const double ax = a[k].X - a[k - 1].X, ay = a[k].Y - a[k - 1].Y;
    const double bx = b[k].X - b[k - 1].X, by = b[k].Y - b[k - 1].Y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la <= 0 || lb <= 0) continue;
    sum += (ax * bx + ay * by) / (la * lb);
    ++n;
  }
  return n > 0 ? sum / n : 1;
}

double ShapeDistance(const TLine& written, const TLine& model) {
  const double size = std::max(model.Size, kLeastShapeSize);
  TPolyline a = written.Points, b = model.Points;
  for (TGlyphPoint& p : a) p = {(p.X - written.Centre.X) / size, (p.Y - written.Centre.Y) / size};
  for (TGlyphPoint& p : b) p = {(p.X - model.Centre.X) / size, (p.Y - model.Centre.Y) / size};
  return DiscreteFrechet(a, b);
}

enum class TFit { None, Close, Far };

struct TPairing {
  TFit Fit = TFit::None;
  double Mean = 0, Cost = kNever;
};

// The model line without the end a sweeping release leaves to the brush:
// a pen lifted while moving leaves the paper before the stroke's end, and
// the ink's tail runs on to it.
TLine WithoutSweep(const TLine& model, double writtenLength) {
  const double keep = std::max(writtenLength, kSweepShare * model.Length);
  const TPathWalk walk(model.Original);
  TPolyline cut;
  for (std::size_t k = 0; k < kSamples; ++k)
    cut.push_back(walk.At(keep * double(k) / double(kSamples - 1)));
  return LineOf(cut);
}

// How one written line fits one model line, run the way it was written.
TPairing Compare(const TLine& written, const TLine& fullModel, const TTolerance& tol) {
  TPairing pair;
  const bool cut = fullModel.Sweeps && written.Length < fullModel.Length;
  const TLine model = cut ? WithoutSweep(fullModel, written.Length) : fullModel;
  const double ratio = (written.Length + kLengthSlack) / (model.Length + kLengthSlack);
  if (ratio < tol.Shortest || ratio > tol.Longest) return pair;
  pair.Mean = MeanDistance(written.Points, model.Points);
  if (pair.Mean > kFarthest) return pair;
  if (written.Length >= kNoDirection &&
      MeanHeadingCosine(written.Points, model.Points) < tol.Direction)
    return pair;
  const double shape = ShapeDistance(written, model);
  if (model.Size >= kDotSize && shape > tol.Shape) return pair;
  const double start = Distance(written.Points.front(), model.Points.front());
  const double end = Distance(written.Points.back(), model.Points.back());
  if (pair.Mean <= tol.Mean && start <= tol.Ends && end <= tol.Ends) {
    pair.Fit = TFit::Close;
    pair.Cost = pair.Mean / tol.Mean + (start + end) / (2 * tol.Ends) + shape / tol.Shape;
  } else {
    pair.Fit = TFit::Far;
    pair.Cost = kFarCost + pair.Mean;
  }
  return pair;
}

struct TCellMatch {
  // Per model stroke: the written stroke (index into the cell's), -1 none.
  std::vector<int> WrittenOf;
  std::vector<TStrokeVerdict> Verdicts;
  int Close = 0;  // strokes found in place (either way round)
  double Cost = 0;
  std::vector<std::pair<int, int>> ClosePairs;  // (model, written) found in place
};

// The least-cost pairing of the cell's written lines (placed) with its
// model lines.
TCellMatch MatchCell(const std::vector<TLine>& model, const std::vector<TLine>& written,
                     const TPlacement& at, const TTolerance& tol) {
  const int nm = int(model.size()), nw = int(written.size()), n = nm + nw;
  // Rows: model strokes, then one "unmatched" row per written stroke.
  // Columns: written strokes, then one "unmatched" column per model stroke.
  std::vector<double> cost(std::size_t(n) * n, 0);
  std::vector<TStrokeVerdict> kind(std::size_t(nm) * nw, TStrokeVerdict::Missing);
  for (int j = 0; j < nw; ++j) {
    const TLine forward = Placed(written[j], at);
    TLine backward = forward;
    backward.Points = Reversed(forward.Points);
    for (int i = 0; i < nm; ++i) {
      const TPairing f = Compare(forward, model[i], tol);
      double c = f.Cost;
      TStrokeVerdict v = f.Fit == TFit::Close ? TStrokeVerdict::Ok : TStrokeVerdict::Far;
      if (f.Fit != TFit::Close) {
        const TPairing b = Compare(backward, model[i], tol);
        if (b.Fit == TFit::Close) {
          c = kBackwardsCost + b.Cost;
          v = TStrokeVerdict::Backwards;
        } else if (f.Fit == TFit::None && b.Fit == TFit::Far) {
          c = b.Cost;
        }
      }
      if (c >= kNever) v = TStrokeVerdict::Missing;
      // Among equals, the stroke written in its place in the order.
      if (c < kNever) c += 0.01 * std::abs(i - j);
      cost[std::size_t(i) * n + j] = c;
      kind[std::size_t(i) * nw + j] = v;
    }
  }
  for (int i = 0; i < nm; ++i)
    for (int k = nw; k < n; ++k) cost[std::size_t(i) * n + k] = kUnmatchedCost;
  for (int r = nm; r < n; ++r)
    for (int j = 0; j < nw; ++j) cost[std::size_t(r) * n + j] = kUnmatchedCost;

  const std::vector<int> column = MinCostAssignment(cost, n);
  TCellMatch match;
  match.WrittenOf.assign(std::size_t(nm), -1);
  match.Verdicts.assign(std::size_t(nm), TStrokeVerdict::Missing);
  for (int i = 0; i < nm; ++i) {
    const int j = column[std::size_t(i)];
    if (j < 0 || j >= nw || cost[std::size_t(i) * n + j] >= kNever) continue;
    match.WrittenOf[std::size_t(i)] = j;
    match.Verdicts[std::size_t(i)] = kind[std::size_t(i) * nw + j];
    match.Cost += cost[std::size_t(i) * n + j];
    if (match.Verdicts[std::size_t(i)] != TStrokeVerdict::Far) {
      ++match.Close;
      match.ClosePairs.push_back({i, j});
    }
  }
  return match;
}

bool Better(const TCellMatch& a, const TCellMatch& b) {
  return a.Close != b.Close ? a.Close > b.Close : a.Cost < b.Cost;
}

TPlacement Clamped(TPlacement at) {
  at.Scale = std::clamp(at.Scale, kLeastScale, kMostScale);
  return at;
}

// The writing's centre and spread laid over the model's.
TPlacement SpreadPlacement(const std::vector<TLine>& model, const std::vector<TLine>& written) {
  auto centreAndSpread = [](const std::vector<TLine>& lines, TGlyphPoint& c, double& spread) {
    c = {};
    int n = 0;
    for (const TLine& l : lines)
      for (const TGlyphPoint& p : l.Points) c.X += p.X, c.Y += p.Y, ++n;
    c.X /= n, c.Y /= n;
    double sum = 0;
    for (const TLine& l : lines)
      for (const TGlyphPoint& p : l.Points)
        sum += (p.X - c.X) * (p.X - c.X) + (p.Y - c.Y) * (p.Y - c.Y);
    spread = std::sqrt(sum / n);
  };
  TGlyphPoint cm, cw;
  double sm, sw;
  centreAndSpread(model, cm, sm);
  centreAndSpread(written, cw, sw);
  TPlacement at;
  at.Scale = sw > 0 ? sm / sw : 1;
  at = Clamped(at);
  at.Dx = cm.X - cw.X * at.Scale, at.Dy = cm.Y - cw.Y * at.Scale;
  return at;
}

// The scale and shift that lay the strokes found in place best over their
// model strokes (least squares over corresponding points).
TPlacement FittedPlacement(const std::vector<TLine>& model, const std::vector<TLine>& written,
                           const TCellMatch& match) {
  const std::vector<TStrokeVerdict>& verdicts = match.Verdicts;
  double sx = 0, sy = 0, tx = 0, ty = 0;
  int n = 0;
  for (const auto& [i, j] : match.ClosePairs) {
    const bool backwards = verdicts[std::size_t(i)] == TStrokeVerdict::Backwards;
    for (std::size_t k = 0; k < kSamples; ++k) {
      const TGlyphPoint w = written[std::size_t(j)].Points[backwards ? kSamples - 1 - k : k];
      const TGlyphPoint m = model[std::size_t(i)].Points[k];
      sx += w.X, sy += w.Y, tx += m.X, ty += m.Y, ++n;
    }
  }
  if (n == 0) return {};
  const double wx = sx / n, wy = sy / n, mx = tx / n, my = ty / n;
  double num = 0, den = 0;
  for (const auto& [i, j] : match.ClosePairs) {
    const bool backwards = verdicts[std::size_t(i)] == TStrokeVerdict::Backwards;
    for (std::size_t k = 0; k < kSamples; ++k) {
      const TGlyphPoint w = written[std::size_t(j)].Points[backwards ? kSamples - 1 - k : k];
      const TGlyphPoint m = model[std::size_t(i)].Points[k];
      num += (w.X - wx) * (m.X - mx) + (w.Y - wy) * (m.Y - my);
      den += (w.X - wx) * (w.X - wx) + (w.Y - wy) * (w.Y - wy);
    }
  }
  TPlacement at;
  at.Scale = den > 0 ? num / den : 1;
  at = Clamped(at);
  at.Dx = mx - wx * at.Scale, at.Dy = my - wy * at.Scale;
  return at;
}

// Marks the strokes found in place but outside the longest run written in
// the model's order.
void JudgeOrder(TCellMatch& match) {
  std::vector<int> found;  // model strokes found in place, in the model's order
  for (std::size_t i = 0; i < match.WrittenOf.size(); ++i) {
    if (match.Verdicts[i] == TStrokeVerdict::Ok || match.Verdicts[i] == TStrokeVerdict::Backwards)
      found.push_back(int(i));
  }
  // Longest increasing run of written places (O(n²): a glyph has few strokes).
  const std::size_t n = found.size();
  std::vector<int> run(n, 1), before(n, -1);
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = 0; b < a; ++b) {
      if (match.WrittenOf[std::size_t(found[b])] < match.WrittenOf[std::size_t(found[a])] &&
          run[b] + 1 > run[a])
        run[a] = run[b] + 1, before[a] = int(b);
    }
  }
  std::vector<bool> inOrder(n, false);
  int last = -1;
  for (std::size_t a = 0; a < n; ++a) {
    if (last < 0 || run[a] > run[std::size_t(last)]) last = int(a);
  }
  for (int a = last; a >= 0; a = before[std::size_t(a)]) inOrder[std::size_t(a)] = true;
  for (std::size_t a = 0; a < n; ++a) {
    TStrokeVerdict& v = match.Verdicts[std::size_t(found[a])];
    if (!inOrder[a] && v == TStrokeVerdict::Ok) v = TStrokeVerdict::Order;
  }
}

TCellMatch JudgeCell(const std::vector<TLine>& model, const std::vector<TLine>& written,
                     const TTolerance& tol) {
  TCellMatch best = MatchCell(model, written, {}, tol);
  if (!written.empty()) {
    const TCellMatch spread = MatchCell(model, written, SpreadPlacement(model, written), tol);
    if (Better(spread, best)) best = spread;
    if (best.Close > 0) {
      const TPlacement fitted = FittedPlacement(model, written, best);
      const TCellMatch refined = MatchCell(model, written, fitted, tol);
      if (refined.Close >= best.Close) best = refined;
    }
  }
  JudgeOrder(best);
  return best;
}

// The cell a written stroke belongs to: the one its middle lies in, else
// the nearest.
int CellOf(const TWrittenStroke& stroke, const std::vector<TCell>& cells) {
  TPolyline line;
  for (const TPaperPoint& p : stroke.Points) line.push_back({p.X, p.Y});
  const TPathWalk walk(line);
  const TGlyphPoint mid = walk.At(walk.Length() / 2);
  int best = 0;
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const TCell& cell = cells[c];
    if (cell.Contains({mid.X, mid.Y})) return int(c);
    const double dx = std::max({cell.Left - mid.X, 0.0, mid.X - (cell.Left + cell.Side)});
    const double dy = std::max({cell.Top - mid.Y, 0.0, mid.Y - (cell.Top + cell.Side)});
    const double d = std::hypot(dx, dy);
    if (d < nearest) nearest = d, best = int(c);
  }
  return best;
}

}  // namespace

TTensaku MatchStrokes(const std::vector<TGlyph>& glyphs, const std::vector<TCell>& cells,
                      const std::vector<TWrittenStroke>& written, TStrictness strictness) {
  const TTolerance tol = ToleranceOf(strictness);
  // The written strokes of each cell, as written.
  std::vector<std::vector<int>> inCell(cells.size());
  for (std::size_t w = 0; w < written.size(); ++w) {
    if (written[w].Points.empty() || cells.empty()) continue;
    inCell[std::size_t(CellOf(written[w], cells))].push_back(int(w));
  }
  TTensaku result;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const std::vector<int>& mine = inCell[c];
    std::vector<TLine> lines;
    for (int w : mine) {
      if (lines.size() == kMostJudged) break;  // the rest are extra
      TPolyline line;
      for (const TPaperPoint& p : written[std::size_t(w)].Points)
        line.push_back(cells[c].ToGlyph(p));
      lines.push_back(LineOf(line));
    }
    std::vector<TLine> model;
    if (c < glyphs.size()) {
      for (const TGlyphStroke& s : glyphs[c].Strokes) {
        model.push_back(LineOf(s.Points));
        model.back().Original = s.Points;
        const TStrokeEnding ending = StrokeShapeOf(s.Kind).Ending;
        model.back().Sweeps = ending != TStrokeEnding::Tome && ending != TStrokeEnding::Ten;
      }
    }
    const TCellMatch match = JudgeCell(model, lines, tol);
    std::vector<bool> used(mine.size(), false);
    for (std::size_t i = 0; i < model.size(); ++i) {
      TStrokeJudgement j;
      j.Cell = int(c);
      j.Stroke = int(i + 1);
      j.Verdict = match.Verdicts[i];
      const int k = match.WrittenOf[i];
      if (k >= 0) {
        used[std::size_t(k)] = true;
        j.Written = mine[std::size_t(k)];
        j.WrittenNumber = k + 1;
      }
      if (j.Verdict == TStrokeVerdict::Ok) ++result.Good;
      ++result.Total;
      result.Strokes.push_back(j);
    }
    for (std::size_t k = 0; k < mine.size(); ++k) {
      if (!used[k]) result.Extra.push_back({int(c), mine[k], int(k + 1)});
    }
  }
  return result;
}

std::vector<std::string> TensakuLines(const TTensaku& result) {
  std::vector<std::string> lines;
  for (const TStrokeJudgement& j : result.Strokes) {
    std::string line =
        "cell " + std::to_string(j.Cell + 1) + " stroke " + std::to_string(j.Stroke) + ": ";
    switch (j.Verdict) {
      case TStrokeVerdict::Ok:
        line += "ok";
        break;
      case TStrokeVerdict::Order:
        line += "order " + std::to_string(j.WrittenNumber);
        break;
      case TStrokeVerdict::Backwards:
        line += "backwards";
        break;
      case TStrokeVerdict::Missing:
        line += "missing";
        break;
      case TStrokeVerdict::Far:
        line += "far";
        break;
    }
    lines.push_back(line);
  }
  for (const TExtraStroke& e : result.Extra) {
    lines.push_back("extra cell " + std::to_string(e.Cell + 1) + " stroke " +
                    std::to_string(e.WrittenNumber));
  }
  lines.push_back("score " + std::to_string(result.Good) + "/" + std::to_string(result.Total));
  return lines;
}

std::string TensakuScoreText(const TTensaku& result) {
  return std::to_string(result.Total) + "画中" + std::to_string(result.Good) + "画";
}
