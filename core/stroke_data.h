// The stroke order of every 常用漢字, hiragana and katakana, and of 々 and ー,
// compiled into the program (data/kanjivg/strokes.bin, derived from KanjiVG,
// CC BY-SA 3.0, http://kanjivg.tagaini.net; written by tools/kanjivg_strokes.py).
//
// A glyph lies in KanjiVG's 109 x 109 box, y growing downward. Its strokes
// come in writing order; each is its centre line from where the brush lands
// to where it leaves (a few points, in half units), with its kind: the CJK
// stroke kind as KanjiVG names it ("㇐", "㇆/㇚", "㇐a", ...; for kana a kind
// given by the stroke's shape). core/stroke_kind.h tells the brush what a
// kind means for its ending.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Side of the box glyphs are drawn in.
inline constexpr double kGlyphBox = 109;

struct TGlyphPoint {
  double X = 0, Y = 0;  // in the glyph box
  friend bool operator==(const TGlyphPoint&, const TGlyphPoint&) = default;
};

struct TGlyphStroke {
  std::string Kind;                 // e.g. "㇔", "㇆/㇚"
  std::vector<TGlyphPoint> Points;  // at least two, start first
};

struct TGlyph {
  char32_t Char = 0;
  std::vector<TGlyphStroke> Strokes;
};

// A character the data does not hold, or data that cannot be read; what()
// is the message for the user, e.g. 「X」の筆順データがありません.
class TStrokeDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A reader over stroke data in the layout tools/kanjivg_strokes.py writes.
// The constructor checks the header, the kinds and the index (code points
// ascending, offsets inside the data); a glyph's own bytes are checked as it
// is read. Throws TStrokeDataError("筆順データが壊れています") on bad data.
class TStrokeData {
 public:
  TStrokeData(const unsigned char* data, std::size_t size);

  // The glyph of c; a character the data does not hold throws
  // TStrokeDataError naming it.
  TGlyph Find(char32_t c) const;
  bool Has(char32_t c) const { return IndexOf(c) >= 0; }
  // Every character held, ascending.
  std::vector<char32_t> Characters() const;

 private:
  long IndexOf(char32_t c) const;
  std::uint32_t CodeAt(std::size_t i) const;
  std::uint32_t OffsetAt(std::size_t i) const;

  const unsigned char* data_;
  std::size_t size_;
  std::vector<std::string> kinds_;
  std::size_t index_ = 0, area_ = 0;  // where the index and the glyph area start
  std::size_t count_ = 0;
};

// The data compiled into the program.
const TStrokeData& BuiltInStrokeData();
// BuiltInStrokeData().Find(c).
TGlyph FindGlyph(char32_t c);
// The glyphs of each character of text, in order; the first character the
// data does not hold throws TStrokeDataError naming it.
std::vector<TGlyph> FindGlyphs(std::u32string_view text);
// 「X」の筆順データがありません for c.
std::string MissingGlyphMessage(char32_t c);
