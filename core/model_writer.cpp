#include "core/model_writer.h"

#include <algorithm>
#include <cmath>

#include "core/brush_clock.h"
#include "core/ink_footprint.h"
#include "core/stroke_geometry.h"
#include "core/stroke_kind.h"
#include "core/stroke_width.h"

namespace {

constexpr double kTick = kWriterTickMs / 1000.0;  // s
// The strokes' width as a share of the cell's side: bold for a simple
// character, slimmer as strokes crowd (from 8 strokes to 20).
constexpr double kBoldShare = 0.065, kSlimShare = 0.045;
constexpr int kBoldStrokes = 8, kSlimStrokes = 20;
// The widest stroke takes this share of the brush's body, leaving room to
// press wider at heads, corners and ends.
constexpr double kBodyRoom = 0.7;
// Widths against the moving stroke's: the 起筆 head, a 折れ's corner, the
// とめ, the rest before a はね and the press of a 右はらい.
constexpr double kHeadWidth = 1.35, kCornerWidth = 1.2, kTomeWidth = 1.12, kHookWidth = 1.15,
                 kPressWidth = 1.3;
// The 送筆 pace in px/s: this many cell sides a second, within bounds.
constexpr double kPacePerSide = 1.6, kSlowestPace = 160, kFastestPace = 480;
// A release while moving: at least this fast, so the brush sweeps on.
constexpr double kReleaseSpeed = 190;
// Pauses (events) and gaps (ms).
constexpr int kPressInTicks = 4, kLandingRest = 2, kCornerRest = 3, kTomeRest = 8, kHookRest = 3;
constexpr std::int64_t kStrokeGapMs = 180, kCellGapMs = 400;
// A 折れ: a turn of more than this many degrees within this reach (units).
constexpr double kCornerDegrees = 50, kCornerReach = 3;

// The pressure whose width share is `share` (the inverse of PressureShare).
int PressureFor(double share) {
  constexpr double kHairline = 51, kRange = kPressureOne - kHairline;
  share = std::clamp(share, 0.0, 1.0);
  return int(std::lround(kHairline + kRange * (1 - std::sqrt(1 - share))));
}

// The pen pressures of one glyph's strokes.
struct TPressures {
  int Steady = kPressureOne;  // 送筆
  int Head = kPressureOne, Corner = kPressureOne, Tome = kPressureOne, Hook = kPressureOne,
      Press = kPressureOne;
};

// One stroke's events, walked along its centre line in glyph units.
class TStrokeHand {
 public:
  TStrokeHand(const TCell& cell, const TPolyline& line, std::vector<TPenEvent>& out,
              std::int64_t& t, double pace, double body, const TPressures& pressures)
      : cell_(cell),
        walk_(line),
        out_(out),
        t_(t),
        unitsPerPx_(kGlyphBox / std::max(cell.Side, 1)),
        pace_(pace * unitsPerPx_),
        body_(body),
        p_(pressures),
        p0_(pressures.Steady),
        pIn_(pressures.Head) {}

  void Write(TStrokeShape shape) {
    const double length = walk_.Length();
    if (shape.Ending == TStrokeEnding::Ten) return Dot();
    if (shape.Ending == TStrokeEnding::HaraiRight)
      Land(p0_ * 6 / 10, false);
    else
      Land(p0_ / 2, true);
    std::vector<double> corners = walk_.Corners(kCornerDegrees, kCornerReach);
    // A はね's hook begins at its last corner near the end, else in its last
    // stretch (a curved hook).
    double end = length;
    if (shape.Ending == TStrokeEnding::Hane) {
      const double hookReach = std::max(14.0, 0.35 * length);
      if (!corners.empty() && corners.back() >= length - hookReach) {
        end = corners.back();
        corners.pop_back();
      } else {
        end = length - std::min(0.15 * length, 8.0);
      }
    }
    double from = 0;
    for (double corner : corners) {
      if (corner <= from || corner >= end) continue;
      Piece(from, corner, true);
      Hold(kCornerRest, p_.Corner);  // 折れ: rest and press anew
      from = corner;
    }
    switch (shape.Ending) {
      case TStrokeEnding::Tome:
      case TStrokeEnding::Ten:  // (written by Dot)
        // とめ: slows to the end, presses a little and rests, then lifts.
        Piece(from, end, true);
        Glide(s_, s_, pace_ * 0.2, pace_ * 0.2, p0_, p_.Tome);
        Hold(kTomeRest, pressure_);
        Lift();
        break;
      case TStrokeEnding::Hane:
        // はね: stops where the hook turns off, then flicks along it.
        Piece(from, end, true);
        Hold(kHookRest, p_.Hook);
        Flick(length, p_.Hook, true);
        break;
      case TStrokeEnding::HaraiLeft:
      case TStrokeEnding::HaraiUp: {
        // はらい: even for the first half, then ever faster and lighter.
        const double lighten = from + std::max(0.0, 0.5 * (length - from));
        Piece(from, lighten, false);
        Flick(length, p0_);
        break;
      }
      case TStrokeEnding::HaraiRight: {
        // Slows and presses broad, then leaves flat.
        const double press = from + 0.7 * (length - from);
        const double broad = from + 0.8 * (length - from);
        Piece(from, press, false);
        Glide(press, broad, pace_, pace_ * 0.5, p0_, p_.Press);
        Flick(length, p_.Press);
        break;
      }
    }
  }

 private:
  // 起筆: the brush lands on the start (its press lays the head from the tip
  // above and to the left, at 45°) and is pressed in there, then rests.
  void Land(int touch, bool pressIn) {
    s_ = 0;
    Emit(TPenEvent::TKind::Down, walk_.At(0), touch);
    if (!pressIn) return;
    for (int k = 1; k <= kPressInTicks; ++k) Tick(0, touch + (pIn_ - touch) * k / kPressInTicks);
    Hold(kLandingRest, pIn_);
  }

  // A 点: pressed in slowly along its short length, then at rest.
  void Dot() {
    Emit(TPenEvent::TKind::Down, walk_.At(0), p0_ / 2);
    s_ = 0;
    Glide(0, walk_.Length(), pace_ * 0.35, pace_ * 0.2, p0_ / 2, pIn_);
    Hold(kTomeRest, p_.Tome);
    Lift();
  }

  // 送筆 from `from` to `to`: easing in, even, and slowing into the end when
  // the hand stops there.
  void Piece(double from, double to, bool stopAtEnd) {
    const double span = to - from;
    if (span <= 0) return;
    const double ease = std::min(0.2 * span, 6.0);
    Glide(from, from + ease, pace_ * 0.5, pace_, pressure_, p0_);
    if (stopAtEnd) {
      Glide(from + ease, to - ease, pace_, pace_, p0_, p0_);
      Glide(to - ease, to, pace_, pace_ * 0.3, p0_, p0_);
    } else {
      Glide(from + ease, to, pace_, pace_, p0_, p0_);
    }
  }

  // Leaves the paper while moving: speeds up toward `end` and lightens, and
  // lifts where the sweep the brush adds at that speed reaches the end.
  // `quick`: a hook's short flick, off at once at full speed so the brush's
  // heading turns with it.
  void Flick(double end, int pressure, bool quick = false) {
    const double speedPx = std::max(kReleaseSpeed, (quick ? 2.0 : 1.3) * pace_ / unitsPerPx_);
    const double sweep = std::min(SweepLength(speedPx, body_) * unitsPerPx_, 0.3 * (end - s_));
    const double lift = std::max(s_, end - sweep);
    Glide(s_, lift, quick ? speedPx * unitsPerPx_ : pace_, speedPx * unitsPerPx_, pressure,
          quick ? p0_ / 2 : p0_ * 3 / 10);
    t_ += kWriterTickMs;
    Emit(TPenEvent::TKind::Up, walk_.At(s_), pressure_, false);
  }

  void Lift() {
    t_ += kWriterTickMs;
    Emit(TPenEvent::TKind::Up, walk_.At(s_), pressure_, false);
  }

  // Moves from s0 to s1 (s0 is where the hand is), the speed (units/s) and
  // pressure changing evenly along the way; one event a tick, the last on s1.
  void Glide(double s0, double s1, double v0, double v1, int p0, int p1) {
    const double span = s1 - s0;
    if (span <= 0) {
      // Pressure alone changes: two ticks where the hand is.
      for (int k = 1; k <= 2; ++k) Tick(s0, p0 + (p1 - p0) * k / 2);
      return;
    }
    double s = s0;
    while (s < s1) {
      const double u = (s - s0) / span;
      s = std::min(s1, s + std::max(v0 + (v1 - v0) * u, 1.0) * kTick);
      Tick(s, p0 + int((p1 - p0) * (s - s0) / span));
    }
  }

  void Hold(int ticks, int pressure) {
    for (int k = 0; k < ticks; ++k) Tick(s_, pressure);
  }

  void Tick(double s, int pressure) {
    t_ += kWriterTickMs;
    s_ = s;
    Emit(TPenEvent::TKind::Move, walk_.At(s), pressure);
  }

  void Emit(TPenEvent::TKind kind, TGlyphPoint at, int pressure, bool setPressure = true) {
    const TPaperPoint p = cell_.ToPaper(at);
    if (setPressure) pressure_ = std::clamp(pressure, 1, kPressureOne);
    out_.push_back({kind, int(std::floor(p.X)), int(std::floor(p.Y)), t_, pressure_});
  }

  const TCell& cell_;
  TPathWalk walk_;
  std::vector<TPenEvent>& out_;
  std::int64_t& t_;
  double unitsPerPx_;
  double pace_;  // units/s
  double body_;  // the brush's body width, px
  TPressures p_;
  int p0_, pIn_;
  double s_ = 0;
  int pressure_ = 0;
};

// The smallest brush whose body at the pace leaves room around the boldest
// stroke for a cell of this side.
int ChooseBrushSize(int side, double pace) {
  const double widest = kBoldShare * side / kBodyRoom;
  for (int size : kBrushSizes) {
    if (InkBodyWidth(size) * SpeedShare(pace) >= widest) return size;
  }
  return kBrushSizes[std::size(kBrushSizes) - 1];
}

// The pressures of a glyph of `strokes` strokes, with the brush's body at
// the pace.
TPressures PressuresFor(std::size_t strokes, int side, double pace, double body) {
  const double crowd =
      std::clamp(double(int(strokes) - kBoldStrokes) / (kSlimStrokes - kBoldStrokes), 0.0, 1.0);
  const double width = (kBoldShare + (kSlimShare - kBoldShare) * crowd) * side;
  // Share of the body the moving stroke takes, and at rest.
  const double moving = width / body, slim = SpeedShare(pace);
  TPressures p;
  p.Steady = PressureFor(moving / slim);
  p.Head = PressureFor(kHeadWidth * moving);
  p.Corner = PressureFor(kCornerWidth * moving);
  p.Tome = PressureFor(kTomeWidth * moving);
  p.Hook = PressureFor(kHookWidth * moving);
  p.Press = PressureFor(kPressWidth * moving / SpeedShare(pace * 0.5));
  return p;
}

}  // namespace

TModelWriting WriteModel(const std::vector<TGlyph>& glyphs, const std::vector<TCell>& cells,
                         std::int64_t startMs) {
  TModelWriting model;
  model.Ink.Sweep = true;
  model.Ink.Density = 100;
  const int side = cells.empty() ? 0 : cells.front().Side;
  const double pace = std::clamp(kPacePerSide * side, kSlowestPace, kFastestPace);
  model.Ink.BrushSize = ChooseBrushSize(side, pace);
  const double body = InkBodyWidth(model.Ink.BrushSize);
  std::int64_t t = startMs;
  const std::size_t count = std::min(glyphs.size(), cells.size());
  for (std::size_t c = 0; c < count; ++c) {
    if (c > 0) t += kCellGapMs;
    const std::vector<TGlyphStroke>& strokes = glyphs[c].Strokes;
    const TPressures pressures = PressuresFor(strokes.size(), side, pace, body);
    for (std::size_t i = 0; i < strokes.size(); ++i) {
      if (i > 0) t += kStrokeGapMs;
      TModelStroke stroke;
      stroke.Cell = int(c);
      stroke.Stroke = int(i + 1);
      stroke.FirstEvent = model.Events.size();
      stroke.Start = cells[c].ToPaper(strokes[i].Points.front());
      TStrokeHand(cells[c], strokes[i].Points, model.Events, t, pace, body, pressures)
          .Write(StrokeShapeOf(strokes[i].Kind));
      stroke.EndEvent = model.Events.size();
      model.Strokes.push_back(stroke);
    }
  }
  return model;
}

TRect DrawPenEvents(TBitmap& paper, TInkBrush& brush, const TInkSettings& ink,
                    const TPenEvent* first, const TPenEvent* last) {
  TRect changed;
  for (const TPenEvent* e = first; e != last; ++e) {
    switch (e->Kind) {
      case TPenEvent::TKind::Down:
        changed = UnionRect(changed, brush.Press(paper, ink, e->X, e->Y, e->TimeMs, e->Pressure));
        break;
      case TPenEvent::TKind::Move:
        changed = UnionRect(changed, brush.Move(paper, e->X, e->Y, e->TimeMs, e->Pressure));
        break;
      case TPenEvent::TKind::Up:
        changed = UnionRect(changed, brush.Release(paper, e->X, e->Y, e->TimeMs));
        break;
    }
  }
  return changed;
}

TRect DrawModel(TBitmap& paper, const TModelWriting& model) {
  TInkBrush brush;
  const TPenEvent* events = model.Events.data();
  return DrawPenEvents(paper, brush, model.Ink, events, events + model.Events.size());
}
