// The ink brush: a stroke is the area its round footprint sweeps, its width
// changing smoothly from event to event with the hand's speed and the pen's
// pressure, laid as anti-aliased ink over the paper as it was at the press.
//
// - 起筆: a press from rest lays the full body, which the stroke narrows from
//   as the hand gathers speed.
// - 送筆: slow is broad, fast is slim (core/ink_footprint.h).
// - 終筆: a release after a rest ends round at full width (とめ); a release
//   while moving, with sweeps on, runs on along the hand's heading and
//   tapers to a point (はね, はらい), drawn while the release is handled.
// - Ink: density sets the opacity, ink over earlier ink grows darker, and a
//   brush running low breaks into dry streaks (core/ink_model.h).
//
// Every event draws what it adds before it returns; nothing changes later.
#pragma once

#include <cstdint>

#include "core/bitmap.h"
#include "core/ink_footprint.h"
#include "core/ink_mask.h"
#include "core/ink_model.h"
#include "core/ink_raster.h"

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

  bool Active() const { return active_; }
  // The footprint's radius at the last event (px).
  double Radius() const { return r_; }
  double InkLoad() const { return load_.Load(); }

 private:
  double RadiusFor(double speed) const;
  // One piece of the footprint's path, drawn at `speed` (for the ink used),
  // at least as dry as `lifting` (a brush leaving the paper).
  void Piece(TBitmap& paper, const TTaper& taper, double length, double speed, double lifting = 0);
  void Sweep(TBitmap& paper);
  TRect TakeChanged();
  void Rebase(const TBitmap& paper);

  TInkSettings settings_;
  TBitmap base_;  // the paper at the press: ink is laid over it
  TInkMask mask_;
  TInkMotion motion_;
  TInkLoad load_;
  TBristles bristles_;
  double body_ = 0;
  double x_ = 0, y_ = 0, r_ = 0;  // the last footprint
  double along_ = 0;              // path length so far
  int pressure_ = 1024;
  bool active_ = false;
  bool rebase_ = false;
  bool fresh_ = true;  // nothing laid in the mask yet
  TRect changed_;
  std::uint8_t alpha_[256] = {};  // InkAlpha of each coverage at the stroke's density
};
