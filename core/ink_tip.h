// The ink brush's footprint: the shape a pressed 毛筆 leaves, a droplet made
// of the belly (腹, a broad disc where the pressed hairs spread) and the tip
// (穂先, a small disc where they come to their point), joined by their
// tangents. Pure C++, arithmetic only, so the same events give the same
// footprints everywhere.
//
// - The brush is held with the tip toward the upper left; the hand's path
//   drags the tip round only by a share per pixel moved, so the tip keeps to
//   one side of a stroke: the top edge of a horizontal, the left edge of a
//   vertical. A vertical is therefore wider than a horizontal by the tip's
//   reach sideways.
// - The belly spreads as the brush is pressed in after it lands, widens only
//   as the brush moves (a hand that rests does not swell it into a blob, it
//   spreads it a little while it rests), and narrows at once when the hand
//   speeds up or the pen is lifted.
#pragma once

#include <cstdint>

// The direction the tip is held in as a 楷書 writer holds it: up and to the
// left, 35 degrees above the horizontal, so that the stroke's width across a
// vertical gets more of the tip's reach than across a horizontal.
inline constexpr double kHeldTipX = -0.81915204428899178, kHeldTipY = -0.57357643635104605;

// The belly and tip discs of a footprint; the footprint is their convex hull.
struct TDroplet {
  double BX = 0, BY = 0, BR = 0;  // belly
  double TX = 0, TY = 0, TR = 0;  // tip
};

// The footprint between two others, a share s of the way (0: a, 1: b).
TDroplet Between(const TDroplet& a, const TDroplet& b, double s);

class TBrushTip {
 public:
  // A press at (x, y) with the belly's full radius `full` (px) and the
  // radius the pressure allows at rest `still` (px, at most full).
  void Press(double x, double y, double full, double still, std::int64_t t);
  // The hand at (x, y) at time t; `still` as at the press, `target` the
  // radius the speed allows (at most still). Returns whether it moved.
  bool Step(double x, double y, double still, double target, std::int64_t t);
  // The direction the tip is held in when the hand does not drag it, from
  // the belly toward the tip (a pen's tilt sets it): the tip starts there at
  // the next press, and the path drags it toward there from the next step;
  // (0, 0): toward the upper left, as a 楷書 writer holds it.
  void Hold(double dx, double dy);

  // True when the hand has rested at time t (no movement for longer than a
  // slow hand leaves between reports).
  bool Resting(std::int64_t t) const;

  TDroplet Footprint() const;
  // The footprint with the belly's radius `belly` at (x, y), the tip's
  // direction as now.
  TDroplet FootprintAt(double x, double y, double belly) const;
  double Belly() const { return belly_; }
  // Unit vector from the belly toward the tip.
  double TipX() const { return dx_; }
  double TipY() const { return dy_; }

 private:
  void Drag(double mx, double my, double length);

  double x_ = 0, y_ = 0;
  double full_ = 0;
  double belly_ = 0;   // radius now
  double moving_ = 0;  // radius at the last movement, before any rest's spread
  double dx_ = 0, dy_ = 0;
  double hold_x_ = kHeldTipX, hold_y_ = kHeldTipY;
  std::int64_t pressed_ = 0, moved_at_ = 0;
  bool has_moved_ = false;
};

// The tip's reach from the belly's centre and its radius, as shares of the
// belly's radius.
inline constexpr double kTipReach = 2.0;
inline constexpr double kTipRadius = 0.55;
