// The brush's sense of time and pressure. The brush's rules were made for a
// mouse that reports every 8 ms: the ramp grows one step per report, the
// speed is the distance between two reports, the tail thins one pixel per
// report. Counting time instead of reports, in 8 ms ticks of event time,
// gives the same stroke for the same hand on a 60 Hz touchpad, a classic
// mouse and a 1000 Hz mouse, and exactly the classic stroke for events 8 ms
// apart. Whole milliseconds and 1/1024 pressure steps keep every result
// exact, so a replayed script draws the same pixels on every machine.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/pen_angles.h"

// One report of the classic mouse, the unit of the brush's rules.
inline constexpr int kBrushTickMs = 8;
// A pending tail is over once no movement has come for longer than this.
inline constexpr int kTailRestMs = 50;

// Pen pressure in 1/1024 steps; a mouse presses fully.
inline constexpr int kPressureOne = 1024;

// What a pointer event carries besides its position: its time on the
// window system's millisecond clock (any origin, never decreasing; none: one
// tick after the previous event), its pressure, and a pen's tilt and
// rotation where the device reports them (none: a mouse).
struct TPointerInfo {
  TPointerInfo() = default;
  TPointerInfo(std::optional<std::int64_t> timeMs, int pressure = kPressureOne)
      : TimeMs(timeMs), Pressure(pressure) {}

  std::optional<std::int64_t> TimeMs;
  int Pressure = kPressureOne;
  std::optional<TPenTilt> Tilt;
  std::optional<int> Rotation;  // in angle steps, -kMaxRotationSteps to kMaxRotationSteps
};

// A pressure from 0 to 1 to the nearest 1/1024 (outside or NaN: clamped,
// NaN to full pressure).
int PressureSteps(double pressure);
// Pen width for a width the mouse would draw and a pen pressure: full
// pressure gives exactly that width, less never a wider one, 0.05 or less a
// hairline (at most 3 px for widths up to 66). A negative width ("keep the
// previous one") stays negative.
int PressedWidth(int width, int pressure);

// The gap before an event: its raw time since the previous event, and the
// time it counts for (at most one report interval, so that a rest with the
// button held counts as one report, as with a mouse that reports nothing
// while still).
struct TBrushGap {
  std::int64_t Raw = kBrushTickMs;
  int Counted = kBrushTickMs;
};

class TBrushClock {
 public:
  // Every pointer event on the paper, in order. Movements also teach the
  // clock the device's report interval.
  TBrushGap Event(std::optional<std::int64_t> timeMs, bool movement);
  // The time of the last event (the one a script line records).
  std::int64_t Now() const { return now_; }
  // The report interval the device seems to have (8 to 50 ms).
  int ReportInterval() const;
  // What the clock has learnt from the events so far: whether any came, the
  // movement gaps it keeps (oldest first, at most 7, each at most 1000 ms)
  // and whether the last event was a movement.
  bool Started() const { return started_; }
  std::vector<int> LearnedGaps() const;
  bool LastWasMovement() const { return last_was_movement_; }
  // A clock that has learnt that, with its last event at `now`: a script
  // carries a clock from one run to the next with it.
  static TBrushClock Learnt(std::int64_t now, bool lastWasMovement, const std::vector<int>& gaps);

  // A press starts a stroke: no time counted yet, no path behind it.
  void StartStroke();
  // A release starts the tail's time.
  void StartTail() { pending_ms_ = 0; }
  // Whole ticks the gap completes, the rest carried to the next gap.
  int Ticks(const TBrushGap& gap);
  // Adds a stroke segment of `length` px; returns the path length the pointer
  // covered in the last tick of counted time (the segment's own length for
  // events one tick apart).
  double PathPerTick(double length, const TBrushGap& gap);

 private:
  struct Segment {
    double length;
    int ms;
  };
  static constexpr int kIntervalSamples = 7;
  static constexpr int kPathSegments = 64;  // a power of two: the ring wraps by a mask

  std::int64_t now_ = 0;
  bool started_ = false;
  bool last_was_movement_ = false;
  std::array<int, kIntervalSamples> gaps_{};  // recent movement gaps, a ring
  int gap_count_ = 0;
  int gap_next_ = 0;
  int pending_ms_ = 0;                         // counted time not yet a whole tick
  std::array<Segment, kPathSegments> path_{};  // recent stroke segments, a ring
  int path_count_ = 0;
  int path_next_ = 0;
};

// Turns the window system's event times (32-bit milliseconds that wrap
// after 49.7 days, and synthetic events stamped 0) into a clock that never
// goes back: a time before the last one and a stamp of 0 count as no time
// passing, a wrap as the time across it.
class TSteadyEventTime {
 public:
  std::int64_t operator()(std::uint64_t timestamp);

 private:
  std::optional<std::uint64_t> last_;  // the last real time
  std::int64_t steady_ = 0;
  bool stamped_zero_ = false;  // events stamped 0 came before any real time
};
