// The ink brush: a stroke is the area its footprint sweeps, the droplet of a
// pressed brush's belly and tip (core/ink_tip.h), its size changing smoothly
// from event to event with the hand's speed and the pen's pressure, laid as
// anti-aliased ink with a slightly ragged edge over the paper as it was at
// the press.
//
// - 起筆: the brush lands with its tip to the upper left and is pressed in
//   to its full belly while it rests; a press that moves down to the right
//   before it turns leaves the head's angular cut. A hand already moving as
//   it lands is slim from the start.
// - 送筆: slow is broad, fast is slim (core/ink_footprint.h); the tip keeps
//   to the upper or left edge, so verticals come out wider than horizontals
//   and a corner turned after a rest gets a shoulder.
// - 終筆: a release after a rest ends where the belly spread a little (とめ);
//   a release while moving, with sweeps on, runs on along the hand's heading,
//   belly and tip closing to a point (はね, はらい), drawn while the release is
//   handled.
// - Ink: density sets the opacity, ink over earlier ink grows darker, and a
//   brush running low breaks into dry streaks along the hairs, on the belly's
//   side first (core/ink_model.h).
//
// Every event draws what it adds before it returns, except that a slow
// hand's report moving the footprint by under a pixel and a half is laid with
// the next one; nothing laid changes later.
#pragma once

#include <cstdint>

#include "core/bitmap.h"
#include "core/brush_clock.h"
#include "core/ink_footprint.h"
#include "core/ink_mask.h"
#include "core/ink_model.h"
#include "core/ink_raster.h"
#include "core/ink_tip.h"

// How far (px) the paper's grain moves the footprint's edge in or out.
inline constexpr double kInkEdgeGrain = 0.9;

struct TInkSettings {
  int BrushSize = 30;      // one of the five sizes; sets the body width
  TColor Color = clBlack;  // ink colour
  int Density = 100;       // percent, 10..100
  bool Sweep = false;      // "ハネ・ハライ": a moving release sweeps on
};

class TInkBrush {
 public:
  // Each returns the paper's rectangle it changed. Times are the events' own
  // milliseconds, never decreasing; pressure is in 1/1024 steps.
  // `base`, when given, is a copy of the paper as it is now (its undo
  // snapshot): the ink is laid over it, and the paper need not be shared.
  TRect Press(TBitmap& paper, const TInkSettings& settings, int x, int y, std::int64_t t,
              int pressure, const TBitmap* base = nullptr);
  TRect Move(TBitmap& paper, int x, int y, std::int64_t t, int pressure);
  // The pen's pressure at the release is not used: a lifted pen reads 0.
  TRect Release(TBitmap& paper, int x, int y, std::int64_t t);
  // Ends the stroke without a release (nothing more is drawn).
  void End();
  // The paper's content is being replaced during the stroke: from the next
  // event on, ink is laid over the paper as it is then.
  void PaperReplaced() { rebase_ = active_; }
  // The direction the brush's tip points, from the belly toward the tip (a
  // pen's tilt or rotation): kept for later strokes too. (0, 0) goes back
  // to the tip held toward the upper left.
  void HoldTip(double dx, double dy) { tip_.Hold(dx, dy); }
  // The tip held as the pen's tilt and rotation give it, before the event
  // they came with; an event without them (a mouse) holds it as a writer
  // does.
  void HoldPen(const TPointerInfo& pen) {
    const TTipHold hold = PenTipHold(pen.Tilt, pen.Rotation);
    HoldTip(hold.X, hold.Y);
  }

  bool Active() const { return active_; }
  // The belly's radius at the last event (px).
  double Radius() const { return droplet_.BR; }
  // The footprint at the last event.
  const TDroplet& Footprint() const { return droplet_; }
  double InkLoad() const { return load_.Load(); }

 private:
  // The movement handler; a small step may wait to be laid with the next
  // one when `mayWait`.
  void Step(TBitmap& paper, int x, int y, std::int64_t t, int pressure, bool mayWait);
  static bool Small(const TDroplet& from, const TDroplet& to);
  double StillRadius() const;
  double RadiusFor(double speed) const;
  // The footprint moves from `from` to `to` over `length` px of path at
  // `speed` (for the ink used), at least as dry as `lifting` (a brush
  // leaving the paper): the belly's and the tip's paths, and the whole
  // footprints along them when `whole` or where the paths run apart.
  void Lay(TBitmap& paper, const TDroplet& from, const TDroplet& to, double length, double speed,
           double lifting, bool whole);
  // One shape of a step; `laid` a disc or `laidShape` a shape it starts on
  // that was laid already. `frame` sets the streaks' direction across.
  void Piece(TBitmap& paper, const TTaperShape& shape, const TTaperShape& frame, const TDisc* laid,
             const TTaperShape* laidShape, double streakDepth);
  void Sweep(TBitmap& paper);
  TRect TakeChanged();
  void Rebase(const TBitmap& paper);

  TInkSettings settings_;
  TBitmap base_;  // the paper at the press: ink is laid over it
  TInkMask mask_;
  TInkMotion motion_;
  TInkLoad load_;
  TBristles bristles_;
  TBrushTip tip_;
  TDroplet droplet_;        // the footprint at the last event
  TDroplet laid_;           // the footprint the last piece laid ended with
  TDroplet stamp_;          // the last whole footprint laid
  bool stamped_ = false;    // stamp_ was laid on the current mask
  bool unstamped_ = false;  // the footprint moved on since
  double body_ = 0;
  double along_ = 0;                      // path length so far
  double dryness_ = 0;                    // of the current step
  double heading_x_ = 1, heading_y_ = 0;  // of the belly's last movement
  std::uint32_t grain_seed_ = 0;
  int pressure_ = 1024;
  bool active_ = false;
  bool rebase_ = false;
  bool fresh_ = true;  // nothing laid in the mask yet
  TRect changed_;
  std::uint8_t alpha_[256] = {};  // InkAlpha of each coverage at the stroke's density
};
