#include "core/brush_clock.h"

#include <algorithm>
#include <cmath>

int PressureSteps(double pressure) {
  if (std::isnan(pressure)) return kPressureOne;
  return static_cast<int>(std::lround(std::clamp(pressure, 0.0, 1.0) * kPressureOne));
}

// The width falls off as the square of the missing pressure from full
// pressure down to 0.05, where only a hairline is left: a brush pressed
// half-way still lays down most of its width, a brush barely touching the
// paper a thread. Integer arithmetic, so the result is the same everywhere.
int PressedWidth(int width, int pressure) {
  constexpr std::int64_t kHairline = 51;  // 0.05 to the nearest 1/1024
  constexpr std::int64_t kRange = kPressureOne - kHairline;
  if (width < 0 || pressure >= kPressureOne) return width;
  if (pressure <= kHairline) return 0;
  const std::int64_t missing = kRange - (pressure - kHairline);
  const std::int64_t share = kPressureOne - kPressureOne * missing * missing / (kRange * kRange);
  return static_cast<int>(width * share / kPressureOne);
}

TBrushGap TBrushClock::Event(std::optional<std::int64_t> timeMs, bool movement) {
  const std::int64_t now = timeMs ? *timeMs : now_ + kBrushTickMs;
  TBrushGap gap;
  if (started_) {
    gap.Raw = std::max<std::int64_t>(now - now_, 0);
    // The interval is 8 ms or more: a gap up to 8 ms counts whole, without
    // looking at the history.
    gap.Counted = static_cast<int>(
        gap.Raw <= kBrushTickMs ? gap.Raw : std::min<std::int64_t>(gap.Raw, ReportInterval()));
    if (movement && last_was_movement_) {
      gaps_[gap_next_] = static_cast<int>(std::min<std::int64_t>(gap.Raw, 1000));
      gap_next_ = (gap_next_ + 1) % kIntervalSamples;
      gap_count_ = std::min(gap_count_ + 1, kIntervalSamples);
    }
  }
  started_ = true;
  now_ = std::max(now, now_);
  last_was_movement_ = movement;
  return gap;
}

// The median of the recent movement gaps: single timestamps are coarse
// (whole milliseconds, many equal at high rates) and a rest now and then is
// far longer than the rest.
int TBrushClock::ReportInterval() const {
  const int known = gap_count_;  // at most kIntervalSamples
  if (known == 0) return kBrushTickMs;
  std::array<int, kIntervalSamples> sorted = gaps_;
  std::nth_element(sorted.begin(), sorted.begin() + known / 2, sorted.begin() + known);
  return std::clamp(sorted[known / 2], kBrushTickMs, kTailRestMs);
}

std::vector<int> TBrushClock::LearnedGaps() const {
  std::vector<int> gaps;
  for (int i = gap_count_; i > 0; --i)
    gaps.push_back(gaps_[(gap_next_ - i + kIntervalSamples) % kIntervalSamples]);
  return gaps;
}

TBrushClock TBrushClock::Learnt(std::int64_t now, bool lastWasMovement,
                                const std::vector<int>& gaps) {
  TBrushClock clock;
  clock.started_ = true;
  clock.now_ = now;
  clock.last_was_movement_ = lastWasMovement;
  for (int gap : gaps) {
    clock.gaps_[clock.gap_next_] = std::clamp(gap, 0, 1000);
    clock.gap_next_ = (clock.gap_next_ + 1) % kIntervalSamples;
    clock.gap_count_ = std::min(clock.gap_count_ + 1, kIntervalSamples);
  }
  return clock;
}

void TBrushClock::StartStroke() {
  pending_ms_ = 0;
  path_count_ = 0;
}

int TBrushClock::Ticks(const TBrushGap& gap) {
  pending_ms_ += gap.Counted;
  const int ticks = pending_ms_ / kBrushTickMs;
  pending_ms_ %= kBrushTickMs;
  return ticks;
}

// Walks back over the recent segments until one tick of counted time is
// covered, taking the oldest of them only in the share of its time that
// falls within the tick. A stroke younger than one tick counts as one tick.
double TBrushClock::PathPerTick(double length, const TBrushGap& gap) {
  path_[path_next_] = {length, gap.Counted};
  path_next_ = (path_next_ + 1) & (kPathSegments - 1);
  path_count_ = std::min(path_count_ + 1, kPathSegments);

  double path = 0;
  int need = kBrushTickMs;
  for (int i = 1; i <= path_count_ && need > 0; ++i) {
    const Segment& s = path_[(path_next_ - i) & (kPathSegments - 1)];
    if (s.ms <= need) {
      path += s.length;
      need -= s.ms;
    } else {
      path += s.length * need / s.ms;
      need = 0;
    }
  }
  return path;
}

std::int64_t TSteadyEventTime::operator()(std::uint64_t timestamp) {
  constexpr std::uint64_t kWrap = std::uint64_t(1) << 32;
  // A stamp of 0 (a synthetic event) says no time is known: no time passes,
  // and the last real time stays the reference, however late it is.
  if (timestamp == 0) {
    stamped_zero_ = true;
    return steady_;
  }
  if (!last_) {
    // The first real time: the clock starts there, or goes on without a jump
    // from events that came without one.
    if (!stamped_zero_) steady_ = static_cast<std::int64_t>(timestamp);
  } else if (timestamp >= *last_) {
    steady_ += static_cast<std::int64_t>(timestamp - *last_);
  } else if (*last_ - timestamp > kWrap / 2) {  // the 32-bit clock wrapped
    steady_ += static_cast<std::int64_t>((timestamp + kWrap - *last_) & (kWrap - 1));
  } else {
    return steady_;  // an earlier time: no time passes, the last one stays the reference
  }
  last_ = timestamp;
  return steady_;
}
