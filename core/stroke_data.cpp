/*
 * Looks up characters in a packed byte table and decodes their strokes. The table holds an 8-byte
 * header, length-prefixed kind names, an index of code and offset pairs, and the glyph bytes. The
 * constructor checks the first three once, and lookups rely on that: a binary search finds the
 * index entry, and its offset leads to the strokes. The bytes are used in place, so they must
 * outlive the reader. The free functions share one reader over the built-in table.
 */
#include "core/stroke_data.h"

#include <cstring>

#include "core/utf8.h"

extern const unsigned char kStrokeDataBlob[];
extern const std::size_t kStrokeDataBlobSize;

namespace {

constexpr char kMagic[4] = {'T', 'K', 'V', 'G'};
constexpr unsigned kVersion = 1;
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kIndexEntry = 8;
// Stored coordinates are half units of the glyph box.
constexpr double kUnitsPerBox = 2;

[[noreturn]] void Broken() {
  throw TStrokeDataError("筆順データが壊れています");
}

std::uint32_t U32(const unsigned char* p) {
  // Little-endian at any alignment: 42 30 00 00 gives 0x3042. The casts keep the shift by 24 out
  // of a signed int's sign bit.
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

}  // namespace

TStrokeData::TStrokeData(const unsigned char* data, std::size_t size) : data_(data), size_(size) {
  if (size < kHeaderSize || std::memcmp(data, kMagic, 4) != 0 || data[4] != kVersion) Broken();
  const unsigned kinds = data[5];
  count_ = std::size_t(data[6]) | std::size_t(data[7]) << 8;
  std::size_t at = kHeaderSize;
  for (unsigned k = 0; k < kinds; ++k) {
    if (at >= size) Broken();
    const std::size_t length = data[at++];
    // at never passes size here, so the subtraction cannot wrap.
    if (size - at < length) Broken();
    kinds_.emplace_back(reinterpret_cast<const char*>(data + at), length);
    at += length;
  }
  index_ = at;
  if ((size - index_) / kIndexEntry < count_) Broken();
  area_ = index_ + count_ * kIndexEntry;
  for (std::size_t i = 0; i < count_; ++i) {
    if (OffsetAt(i) >= size - area_) Broken();
    // Strictly ascending codes are what the search in IndexOf needs, and they rule out duplicates.
    if (i > 0 && CodeAt(i) <= CodeAt(i - 1)) Broken();
  }
}

std::uint32_t TStrokeData::CodeAt(std::size_t i) const {
  return U32(data_ + index_ + i * kIndexEntry);
}

std::uint32_t TStrokeData::OffsetAt(std::size_t i) const {
  return U32(data_ + index_ + i * kIndexEntry + 4);
}

long TStrokeData::IndexOf(char32_t c) const {
  std::size_t lo = 0, hi = count_;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (CodeAt(mid) < c)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < count_ && CodeAt(lo) == c ? long(lo) : -1;
}

TGlyph TStrokeData::Find(char32_t c) const {
  const long i = IndexOf(c);
  if (i < 0) throw TStrokeDataError(MissingGlyphMessage(c));
  const unsigned char* p = data_ + area_ + OffsetAt(std::size_t(i));
  const unsigned char* end = data_ + size_;
  TGlyph glyph;
  glyph.Char = c;
  // This byte needs no bounds check: the constructor has made sure that each offset lies inside
  // the glyph area.
  const unsigned strokes = *p++;
  if (strokes == 0) Broken();
  glyph.Strokes.resize(strokes);
  for (TGlyphStroke& stroke : glyph.Strokes) {
    if (end - p < 2) Broken();
    const unsigned kind = p[0], points = p[1];
    p += 2;
    if (kind >= kinds_.size() || points < 2 || end - p < 2 * std::ptrdiff_t(points)) Broken();
    stroke.Kind = kinds_[kind];
    stroke.Points.resize(points);
    for (TGlyphPoint& point : stroke.Points) {
      // A byte of 109 gives 54.5, the middle of the box.
      point = {p[0] / kUnitsPerBox, p[1] / kUnitsPerBox};
      p += 2;
    }
  }
  return glyph;
}

std::vector<char32_t> TStrokeData::Characters() const {
  std::vector<char32_t> out(count_);
  for (std::size_t i = 0; i < count_; ++i) out[i] = CodeAt(i);
  return out;
}

const TStrokeData& BuiltInStrokeData() {
  // Built on the first call; if the constructor throws, the next call tries again.
  static const TStrokeData data(kStrokeDataBlob, kStrokeDataBlobSize);
  return data;
}

TGlyph FindGlyph(char32_t c) {
  return BuiltInStrokeData().Find(c);
}

std::vector<TGlyph> FindGlyphs(std::u32string_view text) {
  std::vector<TGlyph> out;
  out.reserve(text.size());
  for (char32_t c : text) out.push_back(FindGlyph(c));
  return out;
}

std::string MissingGlyphMessage(char32_t c) {
  return "「" + EncodeUtf8(c) + "」の筆順データがありません";
}
