// A pen's lean and turn as a tablet reports them, and the direction they
// give the ink brush's tip. Angles are kept in tenths of a degree, so that
// a recorded event reads back exactly and draws the same pixels again.
#pragma once

#include <optional>

// Steps of an angle per degree.
inline constexpr int kAngleStepsPerDegree = 10;
// The lean either way (a tablet's xTilt and yTilt) and the turn of the pen
// about its own axis, in steps.
inline constexpr int kMaxTiltSteps = 60 * kAngleStepsPerDegree;
inline constexpr int kMaxRotationSteps = 180 * kAngleStepsPerDegree;

// The lean of the pen's top from upright: X toward the right of the paper,
// Y toward its bottom (toward the writer), in steps.
struct TPenTilt {
  int X = 0;
  int Y = 0;
  bool operator==(const TPenTilt&) const = default;
};

// Degrees to the nearest step, clamped to +-limit steps (NaN: 0).
int AngleSteps(double degrees, int limit);

// The direction from the belly toward the tip for a pen's tilt and rotation
// (none: the device does not report them), as TBrushTip::Hold takes it.
// A brush's hairs lie beyond where its leaning handle meets the paper, so
// the tip points opposite the way the pen's top leans; a pen nearly upright
// (under 20 degrees) leans too little to tell, and the tip goes back toward
// its usual hold. Plain arithmetic: the same angles give the same
// direction everywhere.
// The rotation (clockwise, 0: as the pen is usually held) turns the tip by
// that much. No tilt and no rotation, or none of either: (0, 0), the tip
// held as a writer holds it.
struct TTipHold {
  double X = 0;
  double Y = 0;
};
TTipHold PenTipHold(const std::optional<TPenTilt>& tilt, const std::optional<int>& rotation);
