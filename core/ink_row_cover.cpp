// The coverage of a batch of edge pixels, four at a time and without
// branches: every pixel takes the nearest part of the boundary (the start
// disc, the end disc or a side), the signed distance and normal there, and
// the share of its square inside the edge through that point.
#include <cmath>

#include "core/ink_raster.h"
#include "core/simd.h"

namespace {

// The share of a unit square inside an edge at distance d (positive: the
// centre lies outside) whose normal has the components a >= b >= 0: the
// distribution of a sum of two uniform variables of widths a and b, from the
// ramps' squares. Below a slant of 1/64 the ramps are too short to matter
// (under 1/500) and their difference of squares would lose digits: the
// straight line 1/2 - d/a holds there. One division serves both forms.
F4 SquareCoverage(F4 d, F4 a, F4 b) {
  const F4 zero = F4::All(0), one = F4::All(1), half = F4::All(0.5f);
  const F4 t = zero - d;
  const F4 outer = half * (a + b), inner = half * (a - b);
  auto square = [&](F4 s) {
    s = Max(s, zero);
    return s * s;
  };
  const F4 ramps = square(t + outer) - square(t + inner) - square(t - inner) + square(t - outer);
  const F4 slant = Max(b, F4::All(1.0f / 64));
  const F4 perArea = one / (F4::All(2) * a * slant);  // 1 / (2 a b)
  const F4 slanted = ramps * perArea;
  const F4 straight = half + t * (F4::All(2) * slant * perArea);  // 1/2 + t / a
  const F4 c = Select(Less(b, F4::All(1.0f / 64)), straight, slanted);
  return Min(Max(c, zero), one);
}

}  // namespace

// The centres of pixels (px[i], py[i]) from the start disc's centre, four
// at a time: offsets from the first pixel, exact in floats, plus that
// pixel's centre from the disc's, so the floats carry small numbers.
struct TTaperShape::TCentres {
  const int *px, *py;
  int baseX, baseY;
  F4 fromBaseX, fromBaseY;
  TCentres(const TTaper& t, const int* px, const int* py)
      : px(px),
        py(py),
        baseX(px[0]),
        baseY(py[0]),
        fromBaseX(F4::All(float(baseX + 0.5 - t.X0))),
        fromBaseY(F4::All(float(baseY + 0.5 - t.Y0))) {}
  void At(int i, F4* x, F4* y) const {
    *x = F4::Ints(px + i, baseX) + fromBaseX, *y = F4::Ints(py + i, baseY) + fromBaseY;
  }
};

void TTaperShape::CoverPixels(const int* px, const int* py, int count, std::uint8_t* cover) const {
  CoverPixels(px, py, count, nullptr, cover);
}

namespace {

// The grain's values at every second pixel over 256 x 256 px, from a fixed
// hash: the same on every machine and in every run.
constexpr int kGrainNodes = 128;

struct TGrainNodes {
  float Value[kGrainNodes][kGrainNodes];
  TGrainNodes() {
    for (int y = 0; y < kGrainNodes; ++y)
      for (int x = 0; x < kGrainNodes; ++x) {
        std::uint32_t h = std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        h *= 0x297A2D39u;
        h ^= h >> 15;
        Value[y][x] = float(h >> 8) * (2.0f / 16777216.0f) - 1.0f;
      }
  }
};

const TGrainNodes& GrainNodes() {
  static const TGrainNodes nodes;
  return nodes;
}

// The grain at pixel (x, y): the four nearest values blended.
inline float GrainAt(const TGrainNodes& nodes, int x, int y, std::uint32_t seed) {
  const unsigned ix = (unsigned(x) >> 1) + (seed & 0xFFu),
                 iy = (unsigned(y) >> 1) + (seed >> 8 & 0xFFu);
  const unsigned x0 = ix % kGrainNodes, x1 = (ix + 1) % kGrainNodes;
  const unsigned y0 = iy % kGrainNodes, y1 = (iy + 1) % kGrainNodes;
  const float fx = float(x & 1) * 0.5f + 0.25f, fy = float(y & 1) * 0.5f + 0.25f;
  const float top = nodes.Value[y0][x0] + (nodes.Value[y0][x1] - nodes.Value[y0][x0]) * fx;
  const float bottom = nodes.Value[y1][x0] + (nodes.Value[y1][x1] - nodes.Value[y1][x0]) * fx;
  return top + (bottom - top) * fy;
}

// The grain at every pixel of its 256 x 256 px repeat, for seed 0. A seed
// shifts the nodes by whole nodes, that is by two pixels a step, and keeps
// each pixel's place between its nodes, so the grain at (x, y) for a seed is
// this table's value shifted by twice the seed's steps: one load per pixel
// instead of four and their blend, with the same bits.
constexpr int kGrainRepeat = 2 * kGrainNodes;

struct TGrainTable {
  float Value[kGrainRepeat][kGrainRepeat];
  explicit TGrainTable(const TGrainNodes& nodes) {
    for (int y = 0; y < kGrainRepeat; ++y)
      for (int x = 0; x < kGrainRepeat; ++x) Value[y][x] = GrainAt(nodes, x, y, 0);
  }
  float At(int x, int y, std::uint32_t seed) const {
    const unsigned ox = 2 * (seed & 0xFFu), oy = 2 * (seed >> 8 & 0xFFu);
    return Value[(unsigned(y) + oy) % kGrainRepeat][(unsigned(x) + ox) % kGrainRepeat];
  }
};

const TGrainTable& GrainTable() {
  static const TGrainTable table(GrainNodes());
  return table;
}

}  // namespace

float PaperGrain(int x, int y, std::uint32_t seed) {
  return GrainTable().At(x, y, seed);
}

void TTaperShape::GrainShifts(const int* px, const int* py, int count, float* shift) const {
  const float grain = float(grain_);
  const TGrainTable& table = GrainTable();
  for (int i = 0; i < count; ++i) shift[i] = grain * table.At(px[i], py[i], grain_seed_);
  for (int i = count; i < (count + 3) / 4 * 4; ++i) shift[i] = 0;
}

void TTaperShape::CoverPixels(const int* px, const int* py, int count, const float* shift,
                              std::uint8_t* cover) const {
  if (count <= 0) return;
  const TCentres centres(t_, px, py);
  const F4 ux = F4::All(float(ux_)), uy = F4::All(float(uy_));
  const F4 sin = F4::All(float(sin_)), cos = F4::All(float(cos_));
  const F4 cosLength = F4::All(float(cos_length_));
  const F4 endX = F4::All(float(t_.X1 - t_.X0)), endY = F4::All(float(t_.Y1 - t_.Y0));
  const F4 r0 = F4::All(float(t_.R0)), r1 = F4::All(float(t_.R1));
  const F4 slantRight = F4::All(float(side_slant_[0])), slantLeft = F4::All(float(side_slant_[1]));
  auto larger = [](double b) { return F4::All(float(std::sqrt(1 - b * b))); };
  const F4 straightRight = larger(side_slant_[0]), straightLeft = larger(side_slant_[1]);
  const F4 zero = F4::All(0), scale = F4::All(255);
  for (int i = 0; i < count; i += 4) {
    F4 x, y;
    centres.At(i, &x, &y);
    const F4 along = x * ux + y * uy;
    const F4 across = y * ux - x * uy;
    const F4 side = Abs(across);
    const F4 k = cos * along - sin * side;
    const F4 byStart = Less(k, zero);
    const F4 byEnd = Less(cosLength, k);
    // A round end: the start disc's or the end disc's.
    const F4 ox = Select(byStart, x, x - endX), oy = Select(byStart, y, y - endY);
    // Its normal is the offset over its length: the larger component is at
    // least the square root of 1/2 (any normal at the centre itself).
    const F4 len = Sqrt(ox * ox + oy * oy);
    const F4 discD = len - Select(byStart, r0, r1);
    const F4 perLen = F4::All(1) / Max(len, F4::All(1e-30f));
    const F4 discA = Max(Max(Abs(ox), Abs(oy)) * perLen, F4::All(0.70710677f));
    const F4 discB = Min(Min(Abs(ox), Abs(oy)) * perLen, discA);
    // A side: |across| cos + along sin - R0, its normal leaning by the taper.
    const F4 sideD = side * cos + along * sin - r0;
    const F4 right = Less(across, zero);
    const F4 sideA = Select(right, straightRight, straightLeft);
    const F4 sideB = Select(right, slantRight, slantLeft);
    const F4 byDisc = Or(byStart, byEnd);
    F4 d = Select(byDisc, discD, sideD);
    if (shift) d = d + F4::Load(shift + i);
    const F4 c =
        SquareCoverage(d, Select(byDisc, discA, sideA), Select(byDisc, discB, sideB)) * scale;
    StoreBytes(c, cover + i);
  }
}

void TTaperShape::AcrossPixels(const int* px, const int* py, int count, float* across) const {
  if (count <= 0) return;
  const TCentres centres(t_, px, py);
  const F4 ux = F4::All(float(ux_)), uy = F4::All(float(uy_));
  const F4 perLength = F4::All(float(inverse_length_));
  const F4 r0 = F4::All(float(t_.R0)), taper = F4::All(float(t_.R1 - t_.R0));
  const F4 zero = F4::All(0), one = F4::All(1), minusOne = F4::All(-1);
  for (int i = 0; i < count; i += 4) {
    F4 x, y;
    centres.At(i, &x, &y);
    const F4 share = Min(Max((x * ux + y * uy) * perLength, zero), one);
    const F4 r = r0 + taper * share;
    // No radius (a point): the middle. Lanes past count are left unread.
    const F4 a = Min(Max((y * ux - x * uy) / Max(r, F4::All(1e-30f)), minusOne), one);
    float four[4];
    Store(Select(Less(zero, r), a, zero), four);
    for (int k = 0; k < 4 && i + k < count; ++k) across[i + k] = four[k];
  }
}
