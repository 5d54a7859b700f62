// The ink brush's footprint along the path: how wide the brush lies on the
// paper from the hand's speed and the pen's pressure, and where a release
// while moving sweeps on. Pure C++, arithmetic only (no transcendental
// functions), so that the same events give the same widths everywhere.
#pragma once

#include <cstdint>

// The hand's speed and heading, low-passed over the events' own time: each
// millisecond moves the filtered value a fixed share toward the speed of the
// movement that millisecond belongs to (a larger share while the hand speeds
// up than while it slows down). A hand sampled every 4, 8 or 16 ms therefore
// gives the same filtered speed.
class TInkMotion {
 public:
  // A press at (x, y) at time t: the hand at rest.
  void Start(double x, double y, std::int64_t t);
  // A pointer event at (x, y) at time t (never before the last one).
  void Advance(double x, double y, std::int64_t t);

  double Speed() const { return speed_; }  // px/s
  // Filtered velocity (px/s); its direction is the heading of the release.
  double VelocityX() const { return vx_; }
  double VelocityY() const { return vy_; }
  // Time of the last event that changed the position.
  std::int64_t LastMoved() const { return last_moved_; }
  std::int64_t Now() const { return now_; }

 private:
  double x_ = 0, y_ = 0;
  std::int64_t now_ = 0, last_moved_ = 0;
  double speed_ = 0, vx_ = 0, vy_ = 0;
  double pending_ = 0, pending_dx_ = 0, pending_dy_ = 0;  // movement within one millisecond
};

// Share of a millisecond's step that remains after `ms` milliseconds of a
// filter with the time constant `tau` ms: (1 - 1/tau)^ms.
double FilterRemains(double tau, std::int64_t ms);

// Share of the body width the brush keeps at a hand speed (px/s): the full
// width when still, a smooth fall with speed, never below 0.3.
double SpeedShare(double speed);
// Share of the width at a pen pressure in 1/1024 steps: the classic brush's
// curve, the square of the missing pressure, a thread below 0.05.
double PressureShare(int pressure);
// Body width (diameter, px) of the ink brush for a brush size.
double InkBodyWidth(int brushSize);

// The sweep of a はね or はらい: length (px) for a release speed and body width,
// more than a body width (a hook flicked from a rest clears the
// stroke's edge), growing with the speed and bounded by a few body widths.
double SweepLength(double speed, double body);
// A release counts as moving when the hand moved within this time and at
// least at this speed.
inline constexpr std::int64_t kInkRestMs = 50;
inline constexpr double kSweepMinSpeed = 150;
