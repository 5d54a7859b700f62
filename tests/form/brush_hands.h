// Scripted hands writing the strokes a 書道 teacher looks at first, as
// talven-replay scripts: pointer events every 8 ms with their times and pen
// pressure, written with the ink brush at the size box's middle size, sweeps
// on. Each hand is one stroke on a fresh sheet; its geometry is given so that
// a test knows where to measure.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Builds the pointer lines of one stroke: the pen goes down, glides along
// straight pieces at given speeds, rests, flicks, and comes up.
class THand {
 public:
  THand(int x, int y, double pressure = 1) : x_(x), y_(y), p_(pressure) { Line("down", x_, y_); }
  // Straight on to (x, y) at `speed` px/s, the pressure going evenly to
  // `pressure` on the way (a mouse keeps 1).
  THand& To(double x, double y, double speed, double pressure = -1) {
    if (pressure < 0) pressure = p_;
    const double x0 = x_, y0 = y_, p0 = p_;
    const double length = std::hypot(x - x0, y - y0);
    const int steps = std::max(1, int(std::ceil(length / (speed * kEveryMs / 1000))));
    for (int i = 1; i <= steps; ++i) {
      const double s = double(i) / steps;
      t_ += kEveryMs;
      x_ = x0 + (x - x0) * s, y_ = y0 + (y - y0) * s, p_ = p0 + (pressure - p0) * s;
      Line("move", x_, y_);
    }
    return *this;
  }
  // Held still for `ms`, the pen reporting its place every 8 ms.
  THand& Rest(int ms) {
    for (int waited = kEveryMs; waited <= ms; waited += kEveryMs) {
      t_ += kEveryMs;
      Line("move", x_, y_);
    }
    return *this;
  }
  // A flick of `reports` pointer reports, each (dx, dy) on, 8 ms apart.
  THand& Flick(double dx, double dy, int reports) {
    for (int i = 0; i < reports; ++i) {
      t_ += kEveryMs;
      x_ += dx, y_ += dy;
      Line("move", x_, y_);
    }
    return *this;
  }
  // The pen lifted `ms` after the last report.
  std::string Up(int ms) {
    t_ += ms;
    Line("up", x_, y_);
    return text_;
  }

 private:
  static constexpr int kEveryMs = 8;
  static constexpr std::int64_t kStart = 1000;

  void Line(const char* kind, double x, double y) {
    char line[96];
    std::snprintf(line, sizeof line, "%s %ld %ld @%lld p=%.3f\n", kind, std::lround(x),
                  std::lround(y), static_cast<long long>(kStart + t_), p_);
    text_ += line;
  }

  double x_, y_, p_;
  std::int64_t t_ = 0;
  std::string text_;
};

// The sheet every hand writes on: the ink brush at full density, the middle
// brush size, sweeps on.
inline std::string HandSheet(int width = 700) {
  return "size " + std::to_string(width) +
         " 600\nbrush sumi\ndensity 100\nComboBox1Change 2\nhane on\n";
}

// A pen's 打ち込み: landing lightly and pressing down-right at 45 degrees,
// then a short settle before the stroke sets off.
inline THand& Entry(THand& hand, double x, double y) {
  return hand.To(x + 10, y + 10, 250, 1).Rest(40);
}

struct THandCase {
  const char* Name;
  std::string Script;
};

// The hands, by the point they show. Every stroke starts with its pen down
// at the place named in its comment.
inline std::vector<THandCase> BrushHands() {
  std::vector<THandCase> hands;
  auto add = [&](const char* name, std::string script) {
    hands.push_back({name, HandSheet() + script});
  };
  {
    // 横画 from (100, 150): 打ち込み, a steady glide right to x 510 a little
    // lighter, トン (a short firm press down-right), and a rest before the
    // lift.
    THand h(100, 150, 0.4);
    add("yoko", Entry(h, 100, 150).To(510, 160, 400, 0.85).To(514, 164, 100, 1).Rest(80).Up(30));
  }
  {
    // 縦画 from (150, 100), the same hand as the 横画 turned: down to y 510.
    THand h(150, 100, 0.4);
    add("tate", Entry(h, 150, 100).To(160, 510, 400, 0.85).To(164, 514, 100, 1).Rest(80).Up(30));
  }
  {
    // 右's 口: in at (150, 150), right to (450, 160), a short rest on the
    // corner, then down to (450, 450), with a とめ.
    THand h(150, 150, 0.4);
    add("ore", Entry(h, 150, 150).To(450, 160, 400).Rest(60).To(450, 450, 400).Rest(120).Up(30));
  }
  {
    // とめ: a 横画 from (100, 150) to (500, 160) held still 200 ms at its end.
    THand h(100, 150, 0.4);
    add("tome", Entry(h, 100, 150).To(500, 160, 500).Rest(200).Up(30));
  }
  // はね after とめ: a 縦画 from (300, 100) down to (310, 460), a rest, then a
  // flick up-left of one or two reports, lifted at once.
  for (const int reports : {1, 2}) {
    THand h(300, 100, 0.4);
    Entry(h, 300, 100).To(310, 460, 400).Rest(150).Flick(-14.0 / reports, -7.0 / reports, reports);
    add(reports == 1 ? "hane1" : "hane2", h.Up(4));
  }
  {
    // A stroke that starts already fast: from (100, 300) right at 1500 px/s.
    THand h(100, 300);
    add("fast_start", h.To(600, 300, 1500).Rest(100).Up(30));
  }
  {
    // 右はらい with a mouse: from (150, 100) down-right at 400 px/s, slowing
    // before its foot at (430, 380), then off to the right in a quick lift.
    THand h(150, 100);
    add("harai",
        h.To(400, 350, 400).To(430, 380, 80).Rest(40).To(470, 392, 900).Flick(30, 6, 2).Up(4));
  }
  {
    // A long fast 横画 that runs dry, on a wide sheet: from (50, 300) right
    // at 1000 px/s for 1800 px, about as much path as a whole character's
    // strokes.
    THand h(50, 300);
    hands.push_back({"dry", HandSheet(1900) + h.To(1850, 300, 1000).Up(4)});
  }
  return hands;
}
