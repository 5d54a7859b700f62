#include "core/stroke_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/stroke_kind.h"
#include "core/utf8.h"

namespace {

std::u32string JoyoKanji() {
  std::ifstream in(TALVEN_SOURCE_DIR "/data/kanjivg/joyo_kanji.txt");
  std::u32string out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    out += DecodeUtf8(line);
  }
  return out;
}

std::string Kinds(const TGlyph& g) {
  std::string out;
  for (const TGlyphStroke& s : g.Strokes) out += (out.empty() ? "" : " ") + s.Kind;
  return out;
}

TEST(StrokeData, HoldsEveryJoyoKanjiKanaAndMark) {
  const std::u32string joyo = JoyoKanji();
  EXPECT_EQ(joyo.size(), 2136u);
  for (char32_t c : std::u32string_view(U"𠮟塡剝頰亜腕"))
    EXPECT_NE(joyo.find(c), std::u32string::npos) << EncodeUtf8(c);
  std::u32string all = joyo;
  for (char32_t c = 0x3041; c <= 0x3096; ++c) all += c;
  for (char32_t c = 0x30A1; c <= 0x30FA; ++c) all += c;
  all += U"々ー";  // the repeat and long vowel marks of everyday text
  const TStrokeData& data = BuiltInStrokeData();
  for (char32_t c : all) {
    ASSERT_TRUE(data.Has(c)) << EncodeUtf8(c);
    const TGlyph g = data.Find(c);
    EXPECT_EQ(g.Char, c);
    ASSERT_FALSE(g.Strokes.empty()) << EncodeUtf8(c);
    for (const TGlyphStroke& s : g.Strokes) {
      ASSERT_GE(s.Points.size(), 2u) << EncodeUtf8(c);
      for (const TGlyphPoint& p : s.Points) {
        EXPECT_TRUE(p.X >= 0 && p.X <= kGlyphBox && p.Y >= 0 && p.Y <= kGlyphBox) << EncodeUtf8(c);
      }
    }
  }
  // Nothing else: the data is exactly these characters.
  EXPECT_EQ(data.Characters().size(), all.size());
}

// Every stroke's kind names a CJK stroke, kana included (theirs come from
// their shape), so the brush knows how to end each one.
TEST(StrokeData, EveryStrokeHasAKindTheBrushKnows) {
  for (char32_t c : BuiltInStrokeData().Characters()) {
    for (const TGlyphStroke& s : FindGlyph(c).Strokes) {
      const std::u32string kind = DecodeUtf8(s.Kind);
      ASSERT_FALSE(kind.empty()) << EncodeUtf8(c);
      EXPECT_TRUE(kind[0] >= 0x31C0 && kind[0] <= 0x31E3) << EncodeUtf8(c) << " " << s.Kind;
    }
  }
}

TEST(StrokeData, KnownCharactersInTheirOrder) {
  struct Case {
    const char* text;
    const char* kinds;
  };
  const Case cases[] = {
      {"永", "㇔ ㇆/㇚ ㇇ ㇒ ㇏"},
      {"一", "㇐"},
      {"三", "㇐ ㇐ ㇐"},
      {"口", "㇑ ㇕b ㇐b"},
      {"必", "㇔ ㇒ ㇃ ㇔ ㇔"},
      {"十", "㇐ ㇑"},
      // 右 starts with the left-falling stroke, 左 with the horizontal.
      {"右", "㇒ ㇐ ㇑ ㇕b ㇐b"},
      {"左", "㇐ ㇒ ㇐ ㇑a ㇐"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Kinds(FindGlyph(DecodeUtf8(c.text)[0])), c.kinds);
  }
  struct Count {
    const char* text;
    std::size_t strokes;
  };
  const Count counts[] = {{"飛", 9}, {"鬱", 29}, {"あ", 3}, {"ア", 2}, {"ン", 2}, {"が", 5}};
  for (const Count& c : counts) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FindGlyph(DecodeUtf8(c.text)[0]).Strokes.size(), c.strokes);
  }
}

// The centre lines run the way the brush goes: 一 left to right, 十's
// vertical top to bottom, 永's last stroke down to the right.
TEST(StrokeData, StrokesRunInWritingDirection) {
  const TGlyph one = FindGlyph(U'一');
  EXPECT_LT(one.Strokes[0].Points.front().X + 40, one.Strokes[0].Points.back().X);
  const TGlyph ten = FindGlyph(U'十');
  EXPECT_LT(ten.Strokes[1].Points.front().Y + 40, ten.Strokes[1].Points.back().Y);
  const TGlyph ei = FindGlyph(U'永');
  const TGlyphStroke& last = ei.Strokes[4];
  EXPECT_LT(last.Points.front().X, last.Points.back().X);
  EXPECT_LT(last.Points.front().Y, last.Points.back().Y);
}

TEST(StrokeData, MissingCharacterIsNamed) {
  const struct {
    char32_t c;
    const char* message;
  } cases[] = {
      {U'A', "「A」の筆順データがありません"},
      {U'龘', "「龘」の筆順データがありません"},  // not a 常用漢字
      {U'ゟ', "「ゟ」の筆順データがありません"},  // past the hiragana held
      {U'\U0002000B', "「\xF0\xA0\x80\x8B」の筆順データがありません"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(BuiltInStrokeData().Has(c.c));
    try {
      FindGlyph(c.c);
      ADD_FAILURE() << c.message;
    } catch (const TStrokeDataError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // The first character without data stops a whole text.
  try {
    FindGlyphs(U"永A字");
    ADD_FAILURE();
  } catch (const TStrokeDataError& e) {
    EXPECT_STREQ(e.what(), "「A」の筆順データがありません");
  }
  EXPECT_EQ(FindGlyphs(U"永字").size(), 2u);
}

// A small blob in the file's layout: two kinds, glyphs U+0041 (one stroke of
// two points) and U+0042.
std::vector<unsigned char> SmallBlob() {
  std::vector<unsigned char> b = {'T', 'K', 'V', 'G', 1, 2, 2, 0};
  for (const char* kind : {"\xE3\x87\x90", "\xE3\x87\x91"}) {  // ㇐ ㇑
    b.push_back(3);
    b.insert(b.end(), kind, kind + 3);
  }
  const unsigned char index[] = {0x41, 0, 0, 0, 0, 0, 0, 0, 0x42, 0, 0, 0, 7, 0, 0, 0};
  b.insert(b.end(), index, index + sizeof index);
  const unsigned char area[] = {1, 0, 2, 10, 20, 30,  40,    // A: ㇐ (5,10)-(15,20)
                                1, 1, 2, 0,  0,  218, 218};  // B: ㇑ (0,0)-(109,109)
  b.insert(b.end(), area, area + sizeof area);
  return b;
}

TEST(StrokeData, ReadsItsLayout) {
  const std::vector<unsigned char> blob = SmallBlob();
  const TStrokeData data(blob.data(), blob.size());
  EXPECT_EQ(data.Characters(), (std::vector<char32_t>{U'A', U'B'}));
  const TGlyph a = data.Find(U'A');
  ASSERT_EQ(a.Strokes.size(), 1u);
  EXPECT_EQ(a.Strokes[0].Kind, "㇐");
  EXPECT_EQ(a.Strokes[0].Points, (std::vector<TGlyphPoint>{{5, 10}, {15, 20}}));
  EXPECT_EQ(data.Find(U'B').Strokes[0].Points.back(), (TGlyphPoint{109, 109}));
  EXPECT_FALSE(data.Has(U'C'));
}

// Damaged data is reported, never read past its end.
TEST(StrokeData, DamagedDataIsAnError) {
  const std::size_t index = 8 + 2 * 4, area = index + 16;
  struct Case {
    const char* name;
    void (*damage)(std::vector<unsigned char>&);
    bool atOpen;  // found when opened, else when the glyph is read
  };
  const Case cases[] = {
      {"bad magic", [](auto& b) { b[0] = 'X'; }, true},
      {"other version", [](auto& b) { b[4] = 2; }, true},
      {"cut in the header", [](auto& b) { b.resize(6); }, true},
      {"cut in the kinds", [](auto& b) { b.resize(10); }, true},
      {"cut in the index", [](auto& b) { b.resize(index + 12); }, true},
      {"offset past the end", [](auto& b) { b[index + 12] = 200; }, true},
      {"codes not ascending", [](auto& b) { b[index + 8] = 0x40; }, true},
      {"no strokes", [](auto& b) { b[area] = 0; }, false},
      {"kind out of range", [](auto& b) { b[area + 1] = 9; }, false},
      {"one point", [](auto& b) { b[area + 2] = 1; }, false},
      {"points past the end", [](auto& b) { b[area + 7 + 2] = 40; }, false},
      {"strokes past the end", [](auto& b) { b[area + 7] = 3; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> blob = SmallBlob();
    c.damage(blob);
    try {
      const TStrokeData data(blob.data(), blob.size());
      EXPECT_FALSE(c.atOpen);
      data.Find(U'A');
      data.Find(U'B');
      ADD_FAILURE() << "read damaged data";
    } catch (const TStrokeDataError& e) {
      EXPECT_STREQ(e.what(), "筆順データが壊れています");
    }
  }
}

}  // namespace
