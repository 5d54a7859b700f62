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
// Streaks fade out on footprints thinner than this radius (px), so a fine
// point never breaks into specks.
constexpr double kStreakFrom = 1.5, kStreakFull = 4.5;

// A pointer position is the centre of its pixel.
double Centre(int v) {
  return v + 0.5;
}

// How far the belly moves from one footprint to another.
double BellyPath(const TDroplet& a, const TDroplet& b) {
  return std::hypot(b.BX - a.BX, b.BY - a.BY);
}

// Lays the coverage the rasteriser reports into the stroke's mask and, where
// it grew, the ink over the paper as it was at the press.
struct InkSink {
  TInkMask& mask;
  std::uint32_t* paper;  // the paper's pixels, made its own once per piece
  std::size_t paperStride;
  const std::uint32_t* base;  // the pixels ink is laid over
  std::size_t baseStride;
  const TTaperShape& shape;  // the frame across which streaks run
  const TBristles& bristles;
  bool dry;
  double streakDepth;  // 1: streaks as the bristles have them, 0: none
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

  // Full cover laid already: nothing more can go on the pixel.
  bool Full(int x, int y) const { return mask.Value(x, y) == 255; }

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
    for (int i = 0; i < n; ++i) {
      const double ink = 1 - streakDepth * (1 - bristles.InkAt(across[i]));
      cover[i] = std::uint8_t(unsigned(cover[i] * ink + 0.5));
    }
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
  const std::uint64_t seed = InkSeed(x, y, t, pressure);
  bristles_.Reset(seed, body_);
  grain_seed_ = std::uint32_t(seed >> 32);
  pressure_ = pressure;
  along_ = 0;
  active_ = true;
  // The brush lands, its tip to the upper left; it is pressed in while it
  // rests there, and a move down to the right first gives the head its cut.
  tip_.Press(Centre(x), Centre(y), 0.5 * body_, StillRadius(), t);
  droplet_ = tip_.Footprint();
  heading_x_ = 1, heading_y_ = 0;
  Lay(paper, droplet_, droplet_, 0, 0, 0, true);
  return TakeChanged();
}

TRect TInkBrush::Move(TBitmap& paper, int x, int y, std::int64_t t, int pressure) {
  if (!active_) return {};
  if (rebase_) Rebase(paper);
  Step(paper, x, y, t, pressure, true);
  return TakeChanged();
}

void TInkBrush::Step(TBitmap& paper, int x, int y, std::int64_t t, int pressure, bool mayWait) {
  motion_.Advance(x, y, t);
  pressure_ = pressure;
  const TDroplet from = laid_;
  const bool moved = tip_.Step(Centre(x), Centre(y), StillRadius(), RadiusFor(motion_.Speed()), t);
  const TDroplet to = droplet_ = tip_.Footprint();
  const double dx = to.BX - from.BX, dy = to.BY - from.BY;
  const double length = std::sqrt(dx * dx + dy * dy);
  // A slow hand's report that moves the footprint by less than a pixel and a
  // half waits for the next one: the two are laid as one piece, which has
  // the same edge to work out as either alone. The ink is never further
  // than that behind, and a report that does not move lays what waited.
  if (mayWait && moved && !fresh_ && Small(from, to)) return;
  // The whole footprint where the hand comes to rest; while it moves on, the
  // belly's and the tip's paths make the stroke.
  Lay(paper, from, to, length, motion_.Speed(), 0, length == 0 && unstamped_ && tip_.Resting(t));
}

bool TInkBrush::Small(const TDroplet& from, const TDroplet& to) {
  constexpr double kMove = 1.5, kGrow = 0.25;  // px
  auto near = [](double x0, double y0, double x1, double y1) {
    return (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) < kMove * kMove;
  };
  return near(from.BX, from.BY, to.BX, to.BY) && near(from.TX, from.TY, to.TX, to.TY) &&
         std::fabs(to.BR - from.BR) < kGrow && std::fabs(to.TR - from.TR) < kGrow;
}

TRect TInkBrush::Release(TBitmap& paper, int x, int y, std::int64_t t) {
  if (!active_) return {};
  if (rebase_) Rebase(paper);
  if (Centre(x) != droplet_.BX || Centre(y) != droplet_.BY)
    Step(paper, x, y, t, pressure_, false);
  else
    Lay(paper, laid_, droplet_, BellyPath(laid_, droplet_), motion_.Speed(), 0, false);
  if (t - motion_.LastMoved() >= kInkRestMs) {
    // とめ: the hand rested, the belly spread a little there.
    motion_.Advance(x, y, t);
    const TDroplet from = droplet_;
    tip_.Step(droplet_.BX, droplet_.BY, StillRadius(), RadiusFor(motion_.Speed()), t);
    Lay(paper, from, tip_.Footprint(), 0, 0, 0, true);
  } else if (settings_.Sweep && motion_.Speed() >= kSweepMinSpeed) {
    Sweep(paper);
  }
  if (unstamped_) Lay(paper, droplet_, droplet_, 0, 0, 0, true);  // the footprint it leaves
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

double TInkBrush::StillRadius() const {
  return std::max(kThinnestRadius, 0.5 * body_ * PressureShare(pressure_));
}

double TInkBrush::RadiusFor(double speed) const {
  return std::max(kThinnestRadius, StillRadius() * SpeedShare(speed));
}

// はね and はらい: the brush leaves the paper along the hand's heading, belly
// and tip closing on one point while they thin, over a length that grows
// with the release speed.
void TInkBrush::Sweep(TBitmap& paper) {
  const double vx = motion_.VelocityX(), vy = motion_.VelocityY();
  const double v = std::sqrt(vx * vx + vy * vy);
  if (v < kSweepMinSpeed * 0.5) return;  // no clear heading (a scrub to and fro)
  const double hx = vx / v, hy = vy / v;
  const double speed = motion_.Speed();
  const double length = SweepLength(speed, body_);
  const TDroplet start = droplet_;
  const double px = start.BX + hx * length, py = start.BY + hy * length;
  TDroplet last = start;
  for (int k = 1; k <= kSweepPieces; ++k) {
    const double u = double(k) / kSweepPieces;
    // Thins fast at first, then runs out in a long fine point.
    const double thin = (1 - u) * std::sqrt(1 - u);
    const TDroplet d{start.BX + (px - start.BX) * u,
                     start.BY + (py - start.BY) * u,
                     std::max(kThinnestRadius, start.BR * thin),
                     start.TX + (px - start.TX) * u,
                     start.TY + (py - start.TY) * u,
                     std::max(kThinnestRadius, start.TR * thin)};
    Lay(paper, last, d, length / kSweepPieces, speed, kSweepDryness * u, true);
    last = d;
  }
}

void TInkBrush::Lay(TBitmap& paper, const TDroplet& from, const TDroplet& to, double length,
                    double speed, double lifting, bool whole) {
  load_.Use(length, speed);
  along_ += length;
  dryness_ = std::max(load_.Dryness(), lifting);
  // The path's heading (the last one while the belly stands still).
  const double mx = to.BX - from.BX, my = to.BY - from.BY;
  const double moved = std::sqrt(mx * mx + my * my);
  if (moved > 0) heading_x_ = mx / moved, heading_y_ = my / moved;
  // Which side of the path the tip keeps to: the belly's side dries first.
  const double nx = -heading_y_, ny = heading_x_;  // across the path
  const double tipAcross = (to.TX - to.BX) * nx + (to.TY - to.BY) * ny;
  bristles_.Wet(dryness_, along_ - 0.5 * length, tipAcross < 0 ? -1 : 1);
  auto same = [](const TDroplet& a, const TDroplet& b) {
    return a.BX == b.BX && a.BY == b.BY && a.BR == b.BR && a.TX == b.TX && a.TY == b.TY &&
           a.TR == b.TR;
  };
  if (!whole && !fresh_ && same(from, to)) return;  // a report without change lays nothing new
  // The hairs lie across the whole footprint, from the tip's edge to the
  // belly's: the streaks' frame is the band the footprint covers across the
  // path, moved along it.
  const double lo = std::min(-to.BR, tipAcross - to.TR), hi = std::max(to.BR, tipAcross + to.TR);
  const double mid = 0.5 * (lo + hi), half = 0.5 * (hi - lo);
  const double back = moved > 0 ? 0 : 1;  // a frame with a heading even at rest
  const TTaperShape frame({from.BX + mid * nx - back * heading_x_,
                           from.BY + mid * ny - back * heading_y_, half, to.BX + mid * nx,
                           to.BY + mid * ny, half});

  const TTaperShape belly({from.BX, from.BY, from.BR, to.BX, to.BY, to.BR}, kInkEdgeGrain,
                          grain_seed_);
  const TTaperShape tip({from.TX, from.TY, from.TR, to.TX, to.TY, to.TR}, kInkEdgeGrain,
                        grain_seed_);
  auto hull = [&](const TDroplet& d) {
    return TTaperShape({d.BX, d.BY, d.BR, d.TX, d.TY, d.TR}, kInkEdgeGrain, grain_seed_);
  };
  auto depth = [](double r) {
    return std::clamp((r - kStreakFrom) / (kStreakFull - kStreakFrom), 0.0, 1.0);
  };
  const double bellyDepth = depth(std::min(from.BR, to.BR));
  // The belly's path and the tip's, each from the disc the last step ended
  // with, unless the mask was just started afresh.
  const bool fresh = fresh_;
  fresh_ = false;
  const TDisc bellyLaid{from.BX, from.BY, from.BR}, tipLaid{from.TX, from.TY, from.TR};
  Piece(paper, belly, frame, fresh ? nullptr : &bellyLaid, nullptr, bellyDepth);
  Piece(paper, tip, frame, fresh ? nullptr : &tipLaid, nullptr, depth(std::min(from.TR, to.TR)));
  // Where the tip's path runs apart from the belly's, the ground between them
  // is not covered by either: whole footprints along the way cover it.
  auto apart = [&](const TDroplet& d) {
    const double o = std::fabs((d.TX - d.BX) * nx + (d.TY - d.BY) * ny);
    return o - d.TR > d.BR - 1;
  };
  if (fresh) stamped_ = false;
  if (whole || apart(from) || apart(to)) {
    // Close enough that the ground between the two paths is covered, each
    // over the one laid before.
    const double spacing =
        std::max(1.0, 0.8 * (std::min(from.BR, to.BR) + std::min(from.TR, to.TR)));
    const int steps = std::max(1, int(std::ceil(length / spacing)));
    TTaperShape before = hull(stamp_);
    for (int k = 1; k <= steps; ++k) {
      const TTaperShape now = hull(k == steps ? to : Between(from, to, double(k) / steps));
      Piece(paper, now, frame, nullptr, stamped_ ? &before : nullptr, bellyDepth);
      before = now;
      stamped_ = true;
    }
    stamp_ = to;
    unstamped_ = false;
  } else {
    unstamped_ = true;
  }
  droplet_ = laid_ = to;
}

void TInkBrush::Piece(TBitmap& paper, const TTaperShape& shape, const TTaperShape& frame,
                      const TDisc* laid, const TTaperShape* laidShape, double streakDepth) {
  const TRect clip{0, 0, std::min(paper.Width(), base_.Width()),
                   std::min(paper.Height(), base_.Height())};
  if (clip.IsEmpty()) return;
  // The piece's box, two pixels wider all round than its two discs and the
  // grain's reach: only there is the paper written and its base read.
  const TTaper& taper = shape.Taper();
  const double margin = 2 + std::ceil(shape.Grain());
  const TRect box{
      int(std::clamp(std::floor(std::min(taper.X0 - taper.R0, taper.X1 - taper.R1)) - margin, 0.0,
                     double(clip.Right))),
      int(std::clamp(std::floor(std::min(taper.Y0 - taper.R0, taper.Y1 - taper.R1)) - margin, 0.0,
                     double(clip.Bottom))),
      int(std::clamp(std::ceil(std::max(taper.X0 + taper.R0, taper.X1 + taper.R1)) + margin, 0.0,
                     double(clip.Right))),
      int(std::clamp(std::ceil(std::max(taper.Y0 + taper.R0, taper.Y1 + taper.R1)) + margin, 0.0,
                     double(clip.Bottom)))};
  InkSink sink{mask_,
               paper.MutablePixelsFor(box),
               std::size_t(paper.Width()),
               base_.PixelsFor(box),
               std::size_t(base_.Width()),
               frame,
               bristles_,
               dryness_ > 0 && streakDepth > 0,
               streakDepth,
               ToPixel(settings_.Color),
               alpha_,
               (dryness_ <= 0 || streakDepth <= 0) && alpha_[255] == 255};
  if (laidShape)
    RasterTaperOver(shape, clip, sink, *laidShape);
  else
    RasterTaper(shape, clip, sink, laid);
  changed_ = UnionRect(changed_, sink.ChangedRect());
}

TRect TInkBrush::TakeChanged() {
  const TRect r = changed_;
  changed_ = {};
  return r;
}
