#include "core/stroke_kind.h"

#include "core/utf8.h"

namespace {

using E = TStrokeEnding;

// The CJK strokes U+31C0..U+31E3 in order, with their Unicode short names in
// the comments (H 横, S 竖, P 撇, N 捺, D 点, T 提, Z 折, W 弯, G 钩, X 斜, B 扁, Q 圈).
// The last letter sets the ending; a Z, or a bend into another direction,
// makes a turn.
constexpr TStrokeShape kShapes[] = {
    {E::HaraiUp, false},     // ㇀ T
    {E::Hane, false},        // ㇁ WG
    {E::Hane, false},        // ㇂ XG
    {E::Hane, true},         // ㇃ BXG
    {E::Tome, true},         // ㇄ SW
    {E::Tome, true},         // ㇅ HZZ
    {E::Hane, true},         // ㇆ HZG
    {E::HaraiLeft, true},    // ㇇ HP
    {E::Hane, true},         // ㇈ HZWG
    {E::Hane, true},         // ㇉ SZWG
    {E::HaraiUp, true},      // ㇊ HZT
    {E::HaraiLeft, true},    // ㇋ HZZP
    {E::Hane, true},         // ㇌ HPWG
    {E::Tome, true},         // ㇍ HZW
    {E::Tome, true},         // ㇎ HZZZ
    {E::HaraiRight, false},  // ㇏ N
    {E::Tome, false},        // ㇐ H
    {E::Tome, false},        // ㇑ S
    {E::HaraiLeft, false},   // ㇒ P
    {E::HaraiLeft, false},   // ㇓ SP
    {E::Ten, false},         // ㇔ D
    {E::Tome, true},         // ㇕ HZ
    {E::Hane, false},        // ㇖ HG
    {E::Tome, true},         // ㇗ SZ
    {E::Tome, true},         // ㇘ SWZ
    {E::HaraiUp, true},      // ㇙ ST
    {E::Hane, false},        // ㇚ SG
    {E::Tome, true},         // ㇛ PD
    {E::Tome, true},         // ㇜ PZ
    {E::HaraiRight, false},  // ㇝ TN
    {E::Tome, true},         // ㇞ SZZ
    {E::Hane, true},         // ㇟ SWG
    {E::Hane, true},         // ㇠ HXWG
    {E::Hane, true},         // ㇡ HZZZG
    {E::Hane, false},        // ㇢ PG
    {E::Tome, false},        // ㇣ Q
};
constexpr char32_t kFirstStroke = 0x31C0;
constexpr char32_t kLastStroke = kFirstStroke + sizeof kShapes / sizeof kShapes[0] - 1;

}  // namespace

TStrokeShape StrokeShapeOf(std::string_view kind) {
  std::u32string chars;
  try {
    chars = DecodeUtf8(kind);
  } catch (const TUtf8Error&) {
    return {};
  }
  for (char32_t c : chars) {
    if (c >= kFirstStroke && c <= kLastStroke) return kShapes[c - kFirstStroke];
  }
  return {};
}

std::string_view EndingName(TStrokeEnding ending) {
  switch (ending) {
    case E::Tome:
      return "とめ";
    case E::Hane:
      return "はね";
    case E::HaraiLeft:
      return "左はらい";
    case E::HaraiRight:
      return "右はらい";
    case E::HaraiUp:
      return "はらい";
    case E::Ten:
      return "点";
  }
  return "とめ";
}
