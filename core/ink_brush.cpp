#include "core/ink_brush.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The finest the footprint gets: a thread one pixel wide.
constexpr double kThinnestRadius = 0.5;
// Pieces a sweep is drawn in.
constexpr int kSweepPieces = 8;
// A sweep leaves the paper: toward its point fewer bristles touch, so it
// breaks into streaks up to this dryness whatever ink is left.
constexpr double kSweepDryness = 0.45;

// Where the tip touches before the press, across and up by this share of the
// body's radius, and its radius there.
constexpr double kPressInReach = 0.5;
constexpr double kPressInTip = 0.4;

// A pointer position is the centre of its pixel.
double Centre(int v) {
  return v + 0.5;
}

// Lays the coverage the rasteriser reports into the stroke's mask and, where
// it grew, the ink over the paper as it was at the press.
struct InkSink {
  TInkMask& mask;
  std::uint32_t* paper;  // the paper's pixels, made its own once per piece
  std::size_t paperStride;
  const std::uint32_t* base;  // the pixels ink is laid over
  std::size_t baseStride;
  const TTaperShape& shape;
  const TBristles& bristles;
  bool dry;
  std::uint32_t ink;
  const std::uint8_t* alpha;  // opacity per coverage at the stroke's density
  bool opaque;                // full cover lays the ink itself: wet, at full density
  // The changed pixels' bounds, gathered as ints and merged once per piece.
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  // The row last written: the rasteriser goes row by row.
  int row = INT_MIN;
  std::uint32_t* out = nullptr;
  const std::uint32_t* under = nullptr;

  void Row(int y) {
    if (y == row) return;
    row = y;
    out = paper + std::size_t(y) * paperStride;
    under = base + std::size_t(y) * baseStride;
  }

  void Changed(int x0, int y, int x1) {
    left = std::min(left, x0), right = std::max(right, x1);
    top = std::min(top, y), bottom = std::max(bottom, y + 1);
  }
  TRect ChangedRect() const { return left < right ? TRect{left, top, right, bottom} : TRect{}; }

  // The paper as it was at the press under pixel x of the current row, whose
  // mask held `laid`: where the stroke has laid nothing yet, the paper itself
  // still holds it, and reading it spares a second cache line per pixel.
  std::uint32_t Below(int x, unsigned laid) const { return laid ? under[x] : out[x]; }

  // Coverage `add` at pixel x of the current row, whose mask holds *m: ink
  // where it grows the mask. True when it laid ink.
  bool Lay(int x, std::uint8_t* m, unsigned add) {
    const unsigned laid = *m;
    if (add <= laid) return false;
    out[x] = LayInk(Below(x, laid), ink, alpha[add]);
    *m = std::uint8_t(add);
    return true;
  }
  // Streaks of a dry brush: each pixel's coverage scaled by the ink of the
  // bristle across the footprint there. The arrays hold n rounded up to 4;
  // n is at most kMostStreaked.
  static constexpr int kMostStreaked = TEdgeBatch::kSize;
  void Streak(const int* xs, const int* ys, int n, std::uint8_t* cover) const {
    float across[kMostStreaked + 3];
    shape.AcrossPixels(xs, ys, n, across);
    for (int i = 0; i < n; ++i)
      cover[i] = std::uint8_t(unsigned(cover[i] * bristles.InkAt(across[i]) + 0.5));
  }
  void Edges(const int* xs, const int* ys, const std::uint8_t* plain, int count) {
    std::uint8_t streaked[kMostStreaked];
    const std::uint8_t* cover = plain;
    if (dry) {
      std::copy(plain, plain + count, streaked);
      Streak(xs, ys, count, streaked);
      cover = streaked;
    }
    int x0 = INT_MAX, x1 = INT_MIN;
    int tile = INT_MIN;         // the mask tile's column
    std::uint8_t* m = nullptr;  // its row, from its first pixel
    for (int i = 0; i < count; ++i) {
      const int x = xs[i], y = ys[i];
      if (y != row) {
        if (x0 <= x1) Changed(x0, row, x1);
        x0 = INT_MAX, x1 = INT_MIN, tile = INT_MIN;
        Row(y);
      }
      // Pixels come in rows' order: one tile lookup serves a tile's run.
      if ((x >> TInkMask::kTileShift) != tile) {
        tile = x >> TInkMask::kTileShift;
        m = mask.At(tile << TInkMask::kTileShift, y);
      }
      if (Lay(x, m + (x & (TInkMask::kTile - 1)), cover[i]))
        x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
    }
    if (x0 <= x1) Changed(x0, row, x1);
  }
  void Run(int y, int x0, int x1) {
    Row(y);
    int first = x1, last = x0 - 1;
    for (int x = x0; x < x1;) {
      std::uint8_t* m = mask.At(x, y);
      const int end = std::min(x1, (x | (TInkMask::kTile - 1)) + 1);
      if (opaque) {
        // Full cover of opaque ink is the ink itself, whatever lay below.
        for (; x < end; ++x, ++m) {
          if (*m == 255) continue;
          out[x] = ink, *m = 255;
          first = std::min(first, x), last = x;
        }
        continue;
      }
      if (dry) {
        // Streaks only where the mask is not full already.
        int xs[TInkMask::kTile + 3], ys[TInkMask::kTile + 3];
        std::uint8_t cover[TInkMask::kTile];
        std::uint8_t* masks[TInkMask::kTile];
        int n = 0;
        for (; x < end; ++x, ++m) {
          if (*m == 255) continue;
          xs[n] = x, ys[n] = y, masks[n] = m, cover[n] = 255, ++n;
        }
        if (n == 0) continue;
        for (int i = n; i < n + 3; ++i) xs[i] = xs[n - 1], ys[i] = y;
        Streak(xs, ys, n, cover);
        for (int i = 0; i < n; ++i) {
          if (Lay(xs[i], masks[i], cover[i])) first = std::min(first, xs[i]), last = xs[i];
        }
        continue;
      }
      for (; x < end; ++x, ++m) {
        if (Lay(x, m, 255)) first = std::min(first, x), last = x;
      }
    }
    if (first <= last) Changed(first, y, last + 1);
  }
};

}  // namespace

TRect TInkBrush::Press(TBitmap& paper, const TInkSettings& settings, int x, int y, std::int64_t t,
                       int pressure, const TBitmap* base) {
  settings_ = settings;
  settings_.Density = std::clamp(settings_.Density, 1, 100);
  for (unsigned cover = 0; cover < 256; ++cover)
    alpha_[cover] = std::uint8_t(InkAlpha(cover, settings_.Density));
  Rebase(base ? *base : paper);  // shares the pixels (or the snapshot's tiles)
  motion_.Start(x, y, t);
  load_.Fill();
  body_ = InkBodyWidth(settings_.BrushSize);
  bristles_.Reset(InkSeed(x, y, t, pressure), body_);
  pressure_ = pressure;
  along_ = 0;
  active_ = true;
  x_ = Centre(x), y_ = Centre(y);
  r_ = RadiusFor(0);
  // 打ち込み: the tip touches above and to the left and the brush is pressed
  // down to the right into its full body, which gives the head its corner.
  const double tip = kPressInReach * r_;
  Piece(paper, {x_ - tip, y_ - tip, kPressInTip * r_, x_, y_, r_}, 0, 0);
  return TakeChanged();
}

TRect TInkBrush::Move(TBitmap& paper, int x, int y, std::int64_t t, int pressure) {
  if (!active_) return {};
  if (rebase_) Rebase(paper);
  motion_.Advance(x, y, t);
  pressure_ = pressure;
  const double r = RadiusFor(motion_.Speed());
  const double cx = Centre(x), cy = Centre(y);
  const double dx = cx - x_, dy = cy - y_;
  Piece(paper, {x_, y_, r_, cx, cy, r}, std::sqrt(dx * dx + dy * dy), motion_.Speed());
  x_ = cx, y_ = cy, r_ = r;
  return TakeChanged();
}

TRect TInkBrush::Release(TBitmap& paper, int x, int y, std::int64_t t) {
  if (!active_) return {};
  if (rebase_) Rebase(paper);
  if (Centre(x) != x_ || Centre(y) != y_) Move(paper, x, y, t, pressure_);
  if (t - motion_.LastMoved() >= kInkRestMs) {
    // とめ: the hand rested, the brush settles to its full width there.
    motion_.Advance(x, y, t);
    const double r = RadiusFor(motion_.Speed());
    Piece(paper, {x_, y_, r_, x_, y_, r}, 0, 0);
    r_ = r;
  } else if (settings_.Sweep && motion_.Speed() >= kSweepMinSpeed) {
    Sweep(paper);
  }
  End();
  return TakeChanged();
}

void TInkBrush::End() {
  active_ = rebase_ = false;
  base_ = TBitmap();  // the undo snapshot keeps the pixels
}

void TInkBrush::Rebase(const TBitmap& paper) {
  base_ = paper;
  mask_.Reset(paper.Width(), paper.Height());
  rebase_ = false;
  fresh_ = true;
}

double TInkBrush::RadiusFor(double speed) const {
  return std::max(kThinnestRadius, 0.5 * body_ * SpeedShare(speed) * PressureShare(pressure_));
}

// はね and はらい: the brush leaves the paper along the hand's heading, thinning
// to a point over a length that grows with the release speed.
void TInkBrush::Sweep(TBitmap& paper) {
  const double vx = motion_.VelocityX(), vy = motion_.VelocityY();
  const double v = std::sqrt(vx * vx + vy * vy);
  if (v < kSweepMinSpeed * 0.5) return;  // no clear heading (a scrub to and fro)
  const double hx = vx / v, hy = vy / v;
  const double speed = motion_.Speed();
  const double length = SweepLength(speed, body_);
  double px = x_, py = y_, pr = r_;
  for (int k = 1; k <= kSweepPieces; ++k) {
    const double u = double(k) / kSweepPieces;
    const double x = x_ + hx * length * u, y = y_ + hy * length * u;
    // Thins fast at first, then runs out in a long fine point.
    const double r = std::max(kThinnestRadius, r_ * (1 - u) * std::sqrt(1 - u));
    Piece(paper, {px, py, pr, x, y, r}, length / kSweepPieces, speed, kSweepDryness * u);
    px = x, py = y, pr = r;
  }
  x_ = px, y_ = py, r_ = pr;
}

void TInkBrush::Piece(TBitmap& paper, const TTaper& taper, double length, double speed,
                      double lifting) {
  load_.Use(length, speed);
  along_ += length;
  const double dryness = std::max(load_.Dryness(), lifting);
  bristles_.Wet(dryness, along_ - 0.5 * length);
  const TTaperShape shape(taper);
  const TRect clip{0, 0, std::min(paper.Width(), base_.Width()),
                   std::min(paper.Height(), base_.Height())};
  if (clip.IsEmpty()) return;
  // The piece's box, a pixel wider all round than its two discs: only there
  // is the paper written and its base read.
  const TRect box{int(std::clamp(std::floor(std::min(taper.X0 - taper.R0, taper.X1 - taper.R1)) - 2,
                                 0.0, double(clip.Right))),
                  int(std::clamp(std::floor(std::min(taper.Y0 - taper.R0, taper.Y1 - taper.R1)) - 2,
                                 0.0, double(clip.Bottom))),
                  int(std::clamp(std::ceil(std::max(taper.X0 + taper.R0, taper.X1 + taper.R1)) + 2,
                                 0.0, double(clip.Right))),
                  int(std::clamp(std::ceil(std::max(taper.Y0 + taper.R0, taper.Y1 + taper.R1)) + 2,
                                 0.0, double(clip.Bottom)))};
  InkSink sink{mask_,
               paper.MutablePixelsFor(box),
               std::size_t(paper.Width()),
               base_.PixelsFor(box),
               std::size_t(base_.Width()),
               shape,
               bristles_,
               dryness > 0,
               ToPixel(settings_.Color),
               alpha_,
               dryness <= 0 && alpha_[255] == 255};
  // The start disc is the last piece's end, laid already, unless the mask
  // was just started afresh.
  const TDisc laid{taper.X0, taper.Y0, taper.R0};
  RasterTaper(shape, clip, sink, fresh_ ? nullptr : &laid);
  changed_ = UnionRect(changed_, sink.ChangedRect());
  fresh_ = false;
}

TRect TInkBrush::TakeChanged() {
  const TRect r = changed_;
  changed_ = {};
  return r;
}
