#include "core/stroke_matcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/model_writer.h"
#include "core/stroke_geometry.h"
#include "core/utf8.h"

namespace {

// A hand: how a learner's pen moves along a model stroke's centre line.
// `at` is a point of the line, `heading` the unit direction from the
// stroke's start to its end, `s` the arc length so far (glyph units).
using THand = std::function<TGlyphPoint(TGlyphPoint at, TGlyphPoint heading, double s)>;

const TCell kCell{40, 30, 300};

TGlyphPoint Exact(TGlyphPoint p, TGlyphPoint, double) {
  return p;
}

// The centre line a little off to one side of the stroke's way, along the
// whole stroke: a brush-wide line whose centre runs where its edge belongs.
THand Sideways(double units) {
  return [units](TGlyphPoint p, TGlyphPoint h, double) {
    return TGlyphPoint{p.X - h.Y * units, p.Y + h.X * units};
  };
}

THand Shifted(double dx, double dy) {
  return [dx, dy](TGlyphPoint p, TGlyphPoint, double) { return TGlyphPoint{p.X + dx, p.Y + dy}; };
}

// The whole character scaled and turned about the box's centre.
THand Scaled(double scale, double degrees = 0) {
  return [scale, degrees](TGlyphPoint p, TGlyphPoint, double) {
    const double a = degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
    const double x = (p.X - 54.5) * scale, y = (p.Y - 54.5) * scale;
    return TGlyphPoint{54.5 + x * c - y * s, 54.5 + x * s + y * c};
  };
}

// A person's wobble: the pen sways to either side, unevenly.
THand Wobbly(double amplitude) {
  return [amplitude](TGlyphPoint p, TGlyphPoint h, double s) {
    const double off = amplitude * (std::sin(s / 2.3) + 0.5 * std::sin(s / 0.9 + 1));
    return TGlyphPoint{p.X - h.Y * off, p.Y + h.X * off};
  };
}

// One stroke as a hand writes it, in paper pixels.
TWrittenStroke WriteStroke(const TPolyline& line, const THand& hand, const TCell& cell = kCell) {
  const double length = PathLength(line);
  const std::size_t n = std::max<std::size_t>(2, std::size_t(length / 0.7) + 2);
  const TPolyline even = Resample(line, n);
  const TGlyphPoint a = line.front(), b = line.back();
  const double d = Distance(a, b);
  const TGlyphPoint heading =
      d > 0 ? TGlyphPoint{(b.X - a.X) / d, (b.Y - a.Y) / d} : TGlyphPoint{1, 0};
  TWrittenStroke out;
  for (std::size_t k = 0; k < n; ++k)
    out.Points.push_back(cell.ToPaper(hand(even[k], heading, length * double(k) / double(n - 1))));
  return out;
}

// The glyph's strokes in the order given (1-based numbers), each by the hand.
std::vector<TWrittenStroke> WriteGlyph(const TGlyph& g, const THand& hand,
                                       std::vector<int> order = {}) {
  if (order.empty())
    for (std::size_t i = 0; i < g.Strokes.size(); ++i) order.push_back(int(i + 1));
  std::vector<TWrittenStroke> out;
  for (int n : order) out.push_back(WriteStroke(g.Strokes[std::size_t(n - 1)].Points, hand));
  return out;
}

std::vector<std::string> Faults(const TTensaku& t) {
  std::vector<std::string> out;
  for (const std::string& line : TensakuLines(t))
    if (line.find(": ok") == std::string::npos) out.push_back(line);
  return out;
}

// Good writing from several hands passes at 普通 for characters of every
// kind: straight, hooked, turning, sweeping, dotted, crowded, kana.
TEST(StrokeMatcher, GoodWritingOfSeveralHandsIsGood) {
  const struct {
    const char* name;
    THand hand;
  } hands[] = {
      {"exact", Exact},
      {"brush-wide, its centre a half width to one side", Sideways(3.5)},
      {"brush-wide to the other side", Sideways(-3.5)},
      {"shifted right and down", Shifted(8, 6)},
      {"shifted left and up", Shifted(-10, -7)},
      {"a little small", Scaled(0.88)},
      {"a little large", Scaled(1.1)},
      {"slightly tilted", Scaled(1, 3)},
      {"wobbly", Wobbly(1.2)},
      {"wobbly, small and shifted",
       [](TGlyphPoint p, TGlyphPoint h, double s) {
         return Shifted(5, -4)(Scaled(0.92)(Wobbly(1)(p, h, s), h, s), h, s);
       }},
  };
  for (const char32_t c : std::u32string_view(U"永三口右必あつ鬱")) {
    const TGlyph g = FindGlyph(c);
    for (const auto& hand : hands) {
      SCOPED_TRACE(std::string(hand.name) + " " + std::to_string(unsigned(c)));
      const TTensaku t = MatchStrokes({g}, {kCell}, WriteGlyph(g, hand.hand), TStrictness::Normal);
      EXPECT_EQ(Faults(t), std::vector<std::string>{"score " + std::to_string(g.Strokes.size()) +
                                                    "/" + std::to_string(g.Strokes.size())});
    }
  }
}

// The model's own brush hand, read back from its pointer events, is good
// writing at every strictness: the matcher and the writer agree.
TEST(StrokeMatcher, TheModelsOwnHandIsGood) {
  const std::vector<TCell> cells = LayOutCells(600, 800, 6);
  const std::vector<TGlyph> glyphs = FindGlyphs(U"永字八法あ鬱");
  const TModelWriting model = WriteModel(glyphs, cells);
  std::vector<TWrittenStroke> written;
  for (const TPenEvent& e : model.Events) {
    if (e.Kind == TPenEvent::TKind::Down) written.emplace_back();
    written.back().Points.push_back({e.X + 0.5, e.Y + 0.5});
  }
  for (TStrictness s : {TStrictness::Easy, TStrictness::Normal, TStrictness::Strict}) {
    const TTensaku t = MatchStrokes(glyphs, cells, written, s);
    EXPECT_EQ(t.Good, t.Total);
    EXPECT_EQ(t.Total, int(model.Strokes.size()));
    EXPECT_TRUE(t.Extra.empty());
  }
}

// Over every character the data holds: the model's own hand is good, and
// each fault made in the longest stroke (or the first two) is found.
TEST(StrokeMatcher, EveryCharacterJudgedAsATeacherWould) {
  const std::vector<TCell> cells = LayOutCells(400, 400, 1);
  std::vector<std::string> wrong;
  for (char32_t c : BuiltInStrokeData().Characters()) {
    const std::vector<TGlyph> glyphs{FindGlyph(c)};
    const TGlyph& g = glyphs[0];
    const TModelWriting model = WriteModel(glyphs, cells);
    std::vector<TWrittenStroke> own;
    for (const TPenEvent& e : model.Events) {
      if (e.Kind == TPenEvent::TKind::Down) own.emplace_back();
      own.back().Points.push_back({e.X + 0.5, e.Y + 0.5});
    }
    auto judge = [&](const std::vector<TWrittenStroke>& w) {
      return MatchStrokes(glyphs, cells, w, TStrictness::Normal);
    };
    const TTensaku good = judge(own);
    if (good.Good != good.Total || !good.Extra.empty()) wrong.push_back("own hand");
    if (g.Strokes.size() >= 2) {
      std::size_t longest = 0;
      for (std::size_t i = 1; i < g.Strokes.size(); ++i)
        if (PathLength(g.Strokes[i].Points) > PathLength(g.Strokes[longest].Points)) longest = i;
      std::vector<TWrittenStroke> w = own;
      std::reverse(w[longest].Points.begin(), w[longest].Points.end());
      if (judge(w).Strokes[longest].Verdict != TStrokeVerdict::Backwards)
        wrong.push_back("backwards");
      w = own;
      w.erase(w.begin() + std::ptrdiff_t(longest));
      if (judge(w).Strokes[longest].Verdict != TStrokeVerdict::Missing) wrong.push_back("missing");
      w = own;
      std::swap(w[0], w[1]);
      const TTensaku swapped = judge(w);
      if (swapped.Strokes[0].Verdict != TStrokeVerdict::Order &&
          swapped.Strokes[1].Verdict != TStrokeVerdict::Order)
        wrong.push_back("order");
    }
    for (std::string& what : wrong) ADD_FAILURE() << EncodeUtf8(c) << ": " << what;
    wrong.clear();
  }
}

// Each fault alone, in otherwise good writing.
TEST(StrokeMatcher, EachFaultAlone) {
  const TGlyph ei = FindGlyph(U'永');
  const TGlyph migi = FindGlyph(U'右');
  const TGlyph san = FindGlyph(U'三');
  auto with = [](std::vector<TWrittenStroke> w, std::size_t at, TWrittenStroke s) {
    w[at] = std::move(s);
    return w;
  };
  auto reversed = [](TWrittenStroke s) {
    std::reverse(s.Points.begin(), s.Points.end());
    return s;
  };
  const std::vector<TWrittenStroke> good = WriteGlyph(ei, Wobbly(1));
  std::vector<TWrittenStroke> withExtra = good;
  withExtra.push_back(WriteStroke({{20, 95}, {45, 100}}, Exact));  // a stray line low left
  std::vector<TWrittenStroke> dotTwice = good;
  dotTwice.insert(dotTwice.begin() + 1, good[0]);
  const struct {
    const char* name;
    TGlyph glyph;
    std::vector<TWrittenStroke> written;
    std::vector<std::string> faults;
  } cases[] = {
      // 右's horizontal before its left-falling stroke.
      {"order",
       migi,
       WriteGlyph(migi, Wobbly(1), {2, 1, 3, 4, 5}),
       {"cell 1 stroke 2: order 1", "score 4/5"}},
      {"order, last written first",
       ei,
       WriteGlyph(ei, Exact, {5, 1, 2, 3, 4}),
       {"cell 1 stroke 5: order 1", "score 4/5"}},
      {"backwards 右はらい",
       ei,
       with(good, 4, reversed(good[4])),
       {"cell 1 stroke 5: backwards", "score 4/5"}},
      {"backwards horizontal",
       san,
       with(WriteGlyph(san, Exact), 1, reversed(WriteGlyph(san, Exact)[1])),
       {"cell 1 stroke 2: backwards", "score 2/3"}},
      {"missing",
       ei,
       WriteGlyph(ei, Wobbly(1), {1, 2, 3, 5}),
       {"cell 1 stroke 4: missing", "score 4/5"}},
      {"missing all",
       ei,
       {},
       {"cell 1 stroke 1: missing", "cell 1 stroke 2: missing", "cell 1 stroke 3: missing",
        "cell 1 stroke 4: missing", "cell 1 stroke 5: missing", "score 0/5"}},
      {"far: the left-falling stroke well to the left",
       ei,
       with(good, 3, WriteStroke(ei.Strokes[3].Points, Shifted(-22, 4))),
       {"cell 1 stroke 4: far", "score 4/5"}},
      {"far: the dot dropped low",
       ei,
       with(good, 0, WriteStroke(ei.Strokes[0].Points, Shifted(0, 30))),
       {"cell 1 stroke 1: far", "score 4/5"}},
      {"extra", ei, withExtra, {"extra cell 1 stroke 6", "score 5/5"}},
      {"the dot twice", ei, dotTwice, {"extra cell 1 stroke 2", "score 5/5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Faults(MatchStrokes({c.glyph}, {kCell}, c.written, TStrictness::Normal)), c.faults);
  }
}

// A hook turned into a plain line, or a turn left out, is a different shape.
TEST(StrokeMatcher, WrongShapeIsNotTheStroke) {
  const TGlyph kuchi = FindGlyph(U'口');
  std::vector<TWrittenStroke> w = WriteGlyph(kuchi, Exact);
  // The ㇕ written as its horizontal alone, without the turn down.
  const TGlyphPoint start = kuchi.Strokes[1].Points.front();
  TGlyphPoint corner = start;
  for (const TGlyphPoint& p : kuchi.Strokes[1].Points) corner.X = std::max(corner.X, p.X);
  w[1] = WriteStroke({start, {corner.X, start.Y}}, Exact);
  const TTensaku t = MatchStrokes({kuchi}, {kCell}, w, TStrictness::Easy);
  EXPECT_EQ(t.Strokes[1].Verdict, TStrokeVerdict::Missing);
  ASSERT_EQ(t.Extra.size(), 1u);
  EXPECT_EQ(t.Extra[0].WrittenNumber, 2);
}

// The strictness moves the line between good and not: a sloppy hand passes
// 易しい but not 厳しい, a careful one passes all three.
TEST(StrokeMatcher, StrictnessSetsTheTolerance) {
  const TGlyph g = FindGlyph(U'永');
  const struct {
    const char* name;
    THand hand;
    bool easy, normal, strict;
  } cases[] = {
      {"careful", Wobbly(0.6), true, true, true},
      {"a little to one side", Sideways(5), true, true, true},
      {"off to one side", Sideways(7), true, true, false},
      {"far to one side", Sideways(10), true, false, false},
      {"shaky", Wobbly(2.5), true, true, false},
      {"very shaky", Wobbly(4), true, false, false},
      {"trembling", Wobbly(8), false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TWrittenStroke> w = WriteGlyph(g, c.hand);
    auto allGood = [&](TStrictness s) {
      const TTensaku t = MatchStrokes({g}, {kCell}, w, s);
      return t.Good == t.Total;
    };
    EXPECT_EQ(allGood(TStrictness::Easy), c.easy);
    EXPECT_EQ(allGood(TStrictness::Normal), c.normal);
    EXPECT_EQ(allGood(TStrictness::Strict), c.strict);
  }
}

// Strokes belong to the cell they are written in; a cell without a model
// only has extra strokes; a tap or an empty stroke is handled.
TEST(StrokeMatcher, CellByCell) {
  const std::vector<TCell> cells = LayOutCells(400, 560, 4);
  const TGlyph ichi = FindGlyph(U'一'), ni = FindGlyph(U'二');
  std::vector<TWrittenStroke> w;
  for (const TGlyphStroke& s : ni.Strokes) w.push_back(WriteStroke(s.Points, Exact, cells[1]));
  w.push_back(WriteStroke(ichi.Strokes[0].Points, Exact, cells[2]));  // a cell with no model
  w.push_back({{{cells[1].Left + 5.0, cells[1].Top + 5.0}}});         // a tap in a corner
  w.push_back({});                                                    // nothing at all
  const TTensaku t = MatchStrokes({ichi, ni}, cells, w, TStrictness::Normal);
  EXPECT_EQ(TensakuLines(t), (std::vector<std::string>{
                                 "cell 1 stroke 1: missing",
                                 "cell 2 stroke 1: ok",
                                 "cell 2 stroke 2: ok",
                                 "extra cell 2 stroke 3",
                                 "extra cell 3 stroke 1",
                                 "score 2/3",
                             }));
  EXPECT_EQ(t.Extra[1].Written, 2);
  EXPECT_EQ(t.Strokes[2].Written, 1);
  EXPECT_EQ(TensakuScoreText(t), "3画中2画");
}

// A cell scribbled over with hundreds of strokes is judged in bounded time:
// the first strokes are judged, the rest are extra.
TEST(StrokeMatcher, ScribbledCellIsBounded) {
  const TGlyph ni = FindGlyph(U'二');
  std::vector<TWrittenStroke> w = WriteGlyph(ni, Exact);
  for (int k = 0; k < 1000; ++k) {
    const double x = 20 + (k * 37) % 70, y = 20 + (k * 53) % 70;
    w.push_back(WriteStroke({{x, y}, {x + 3, y + 5}}, Exact));
  }
  w.push_back(WriteStroke(ni.Strokes[0].Points, Exact));  // past the judged ones
  const TTensaku t = MatchStrokes({ni}, {kCell}, w, TStrictness::Normal);
  EXPECT_EQ(t.Good, 2);
  EXPECT_EQ(t.Extra.size(), 1001u);
  EXPECT_EQ(t.Extra.back().WrittenNumber, 1003);
}

}  // namespace
