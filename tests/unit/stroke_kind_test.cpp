/*
 * Checks tables of stroke kinds against the ending and turn read from them, then round-trips code
 * points through UTF-8 and feeds the decoder malformed bytes.
 */
#include "core/stroke_kind.h"

#include <gtest/gtest.h>

#include "core/utf8.h"

namespace {

using E = TStrokeEnding;

TEST(StrokeKind, EndingAndTurnFromTheKind) {
  // Unreadable kinds must give a plain Tome without a turn, not an error, even for the cut bytes
  // that DecodeUtf8 itself would reject.
  const struct {
    const char* kind;
    TStrokeShape shape;
  } cases[] = {
      {"㇐", {E::Tome, false}},       {"㇐a", {E::Tome, false}},  // a letter after the stroke
      {"㇑", {E::Tome, false}},       {"㇔", {E::Ten, false}},
      {"㇒", {E::HaraiLeft, false}},  {"㇏", {E::HaraiRight, false}},
      {"㇀", {E::HaraiUp, false}},    {"㇚", {E::Hane, false}},
      {"㇖", {E::Hane, false}},       {"㇕b", {E::Tome, true}},
      {"㇆/㇚", {E::Hane, true}},  // either: the first is read
      {"㇔/㇏", {E::Ten, false}},     {"㇇", {E::HaraiLeft, true}},
      {"㇟", {E::Hane, true}},        {"㇙", {E::HaraiUp, true}},
      {"㇣", {E::Tome, false}},  // the last CJK stroke
      {"", {E::Tome, false}},         {"x", {E::Tome, false}},
      {"\xE3\x87", {E::Tome, false}},  // cut UTF-8
      {"㇤", {E::Tome, false}},       // past the strokes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(StrokeShapeOf(c.kind), c.shape);
  }
  EXPECT_EQ(EndingName(E::HaraiRight), "右はらい");
  EXPECT_EQ(EndingName(E::Hane), "はね");
}

TEST(Utf8, DecodesAndEncodes) {
  EXPECT_EQ(DecodeUtf8("a永𠮟"), U"a永𠮟");
  // These cover one to four bytes of UTF-8; the counted constructor keeps U+0000 as one character,
  // where a literal would end at it.
  for (char32_t c : {U'\0', U'a', U'\u00e9', U'永', U'\U0002000B', U'\U0010FFFF'})
    EXPECT_EQ(DecodeUtf8(EncodeUtf8(c)), std::u32string(1, c));
  // A surrogate or a value past U+10FFFF has no UTF-8 form, so encoding gives U+FFFD instead of
  // throwing.
  EXPECT_EQ(EncodeUtf8(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(EncodeUtf8(0x110000), "\xEF\xBF\xBD");
}

TEST(Utf8, RejectsMalformedText) {
  const char* bad[] = {
      "\x80",              // a continuation first
      "\xE6\xB0",          // cut
      "\xC0\xAF",          // overlong "/"
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xFF",
      "\xE6\x41\xB8",  // a plain byte inside
  };
  // Well-formed bit patterns can still be invalid: C0 AF carries 0x2F in two bytes, ED A0 80
  // carries 0xD800.
  for (const char* text : bad) {
    EXPECT_THROW(DecodeUtf8(text), TUtf8Error) << text;
  }
}

}  // namespace
