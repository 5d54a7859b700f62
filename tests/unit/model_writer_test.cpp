#include "core/model_writer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/ink_footprint.h"
#include "core/stroke_geometry.h"
#include "core/stroke_kind.h"

namespace {

using TKind = TPenEvent::TKind;

TModelWriting Write(std::u32string_view text, int width, int height, int count) {
  return WriteModel(FindGlyphs(text), LayOutCells(width, height, count));
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Pixels(), a.Pixels() + std::size_t(a.Width()) * a.Height(), b.Pixels());
}

bool Inked(const TBitmap& paper, double x, double y) {
  const int px = int(x), py = int(y);
  if (px < 0 || py < 0 || px >= paper.Width() || py >= paper.Height()) return false;
  return (paper.Pixels()[std::size_t(py) * paper.Width() + px] & 0xFF) < 128;
}

TEST(ModelWriter, SameCharactersGiveTheSameEventsAndPixels) {
  const TModelWriting a = Write(U"永字八法あ鬱", 600, 800, 6);
  const TModelWriting b = Write(U"永字八法あ鬱", 600, 800, 6);
  EXPECT_EQ(a.Events, b.Events);
  EXPECT_EQ(a.Ink.BrushSize, b.Ink.BrushSize);
  TBitmap pa(600, 800), pb(600, 800);
  DrawModel(pa, a);
  DrawModel(pb, b);
  EXPECT_TRUE(SamePixels(pa, pb));
  // And another text gives other pixels.
  TBitmap pc(600, 800);
  DrawModel(pc, Write(U"永字八法い鬱", 600, 800, 6));
  EXPECT_FALSE(SamePixels(pa, pc));
}

// Each stroke is one press, moves and one release, inside its cell, in time
// order, one stroke after another in the glyphs' order.
TEST(ModelWriter, EachStrokeIsOnePressToARelease) {
  const std::u32string text = U"永あ口鬱";
  const std::vector<TCell> cells = LayOutCells(500, 700, 4);
  const TModelWriting model = WriteModel(FindGlyphs(text), cells);
  std::size_t strokes = 0;
  for (char32_t c : text) strokes += FindGlyph(c).Strokes.size();
  ASSERT_EQ(model.Strokes.size(), strokes);
  EXPECT_EQ(model.Strokes.back().EndEvent, model.Events.size());
  for (std::size_t i = 1; i < model.Events.size(); ++i)
    ASSERT_LE(model.Events[i - 1].TimeMs, model.Events[i].TimeMs) << i;
  std::size_t next = 0;
  for (const TModelStroke& s : model.Strokes) {
    SCOPED_TRACE(std::to_string(s.Cell) + "/" + std::to_string(s.Stroke));
    ASSERT_EQ(s.FirstEvent, next);
    ASSERT_GE(s.EndEvent, s.FirstEvent + 3);
    next = s.EndEvent;
    const TCell& cell = cells[std::size_t(s.Cell)];
    const int slack = cell.Side / 20;
    for (std::size_t e = s.FirstEvent; e < s.EndEvent; ++e) {
      const TPenEvent& ev = model.Events[e];
      const TKind want = e == s.FirstEvent     ? TKind::Down
                         : e + 1 == s.EndEvent ? TKind::Up
                                               : TKind::Move;
      EXPECT_EQ(ev.Kind, want);
      EXPECT_TRUE(ev.Pressure >= 1 && ev.Pressure <= 1024);
      EXPECT_TRUE(ev.X >= cell.Left - slack && ev.X <= cell.Left + cell.Side + slack);
      EXPECT_TRUE(ev.Y >= cell.Top - slack && ev.Y <= cell.Top + cell.Side + slack);
    }
    EXPECT_TRUE(cell.Contains(s.Start));
  }
}

struct StrokeMotion {
  std::int64_t restBeforeRelease;  // ms from the last movement to the release
  double releaseSpeed;             // the brush's filtered speed at the release, px/s
  int longestStill;                // most events in a row at one place inside the stroke
  double fastest;                  // fastest event-to-event speed, px/s
};

StrokeMotion MotionOf(const TModelWriting& model, const TModelStroke& s) {
  StrokeMotion m{};
  TInkMotion motion;
  const TPenEvent& down = model.Events[s.FirstEvent];
  motion.Start(down.X, down.Y, down.TimeMs);
  int still = 0;
  for (std::size_t e = s.FirstEvent + 1; e + 1 < s.EndEvent; ++e) {
    const TPenEvent& a = model.Events[e - 1];
    const TPenEvent& b = model.Events[e];
    motion.Advance(b.X, b.Y, b.TimeMs);
    const double d = std::hypot(b.X - a.X, b.Y - a.Y);
    still = d == 0 ? still + 1 : 0;
    if (e + 2 < s.EndEvent) m.longestStill = std::max(m.longestStill, still);
    if (b.TimeMs > a.TimeMs)
      m.fastest = std::max(m.fastest, d * 1000 / double(b.TimeMs - a.TimeMs));
  }
  m.restBeforeRelease = model.Events[s.EndEvent - 1].TimeMs - motion.LastMoved();
  m.releaseSpeed = motion.Speed();
  return m;
}

// とめ and 点 rest before the lift; はね and はらい leave while moving fast
// enough for the brush to sweep on; a 折れ rests at its corner; the pace
// stays a person's.
TEST(ModelWriter, EndingsFollowTheStrokesKinds) {
  const std::u32string text = U"永口右";
  const TModelWriting model = Write(text, 900, 450, 4);
  std::vector<TGlyphStroke> strokes;
  for (char32_t c : text)
    for (const TGlyphStroke& s : FindGlyph(c).Strokes) strokes.push_back(s);
  ASSERT_EQ(model.Strokes.size(), strokes.size());
  int turns = 0;
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    const TStrokeShape shape = StrokeShapeOf(strokes[i].Kind);
    const StrokeMotion m = MotionOf(model, model.Strokes[i]);
    SCOPED_TRACE(std::to_string(i) + " " + strokes[i].Kind);
    if (shape.Ending == TStrokeEnding::Tome || shape.Ending == TStrokeEnding::Ten) {
      EXPECT_GE(m.restBeforeRelease, kInkRestMs);
    } else {
      EXPECT_LT(m.restBeforeRelease, kInkRestMs);
      EXPECT_GE(m.releaseSpeed, kSweepMinSpeed);
    }
    if (shape.Turns && shape.Ending != TStrokeEnding::Hane) {
      EXPECT_GE(m.longestStill, 3);
      ++turns;
    }
    EXPECT_LT(m.fastest, 1200);
    // 起筆: lands on the start, light, and is pressed in before it moves,
    // except the light 右はらい.
    const TModelStroke& s = model.Strokes[i];
    const TPenEvent& down = model.Events[s.FirstEvent];
    EXPECT_EQ(down.X, int(s.Start.X));
    EXPECT_EQ(down.Y, int(s.Start.Y));
    if (shape.Ending != TStrokeEnding::HaraiRight && shape.Ending != TStrokeEnding::Ten) {
      const TPenEvent& pressed = model.Events[s.FirstEvent + 4];
      EXPECT_EQ(pressed.X, down.X);
      EXPECT_EQ(pressed.Y, down.Y);
      EXPECT_GT(pressed.TimeMs, down.TimeMs);
      EXPECT_GT(pressed.Pressure, down.Pressure);
    }
  }
  EXPECT_GE(turns, 3);  // 永's ㇇, 口's and 右's ㇕
}

// The ink lies along every stroke's centre line, and stays in its cell.
TEST(ModelWriter, InkFollowsTheCentreLines) {
  const std::vector<TCell> cells = LayOutCells(320, 320, 1);
  const TGlyph ei = FindGlyph(U'永');
  const TModelWriting model = WriteModel({ei}, cells);
  TBitmap paper(320, 320);
  DrawModel(paper, model);
  for (const TGlyphStroke& s : ei.Strokes) {
    const TPolyline line = Resample(s.Points, 20);
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {  // a sweep may end short of the end
      const TPaperPoint p = cells[0].ToPaper(line[k]);
      EXPECT_TRUE(Inked(paper, p.X, p.Y)) << s.Kind << " " << k;
    }
  }
  const int slack = cells[0].Side / 20;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool outside = x < cells[0].Left - slack ||
                           x >= cells[0].Left + cells[0].Side + slack || y < cells[0].Top - slack ||
                           y >= cells[0].Top + cells[0].Side + slack;
      if (outside) {
        ASSERT_FALSE(Inked(paper, x, y)) << x << "," << y;
      }
    }
}

TEST(ModelWriter, OnlyAsManyGlyphsAsCells) {
  const TModelWriting model = Write(U"一二三", 400, 560, 2);
  ASSERT_EQ(model.Strokes.size(), 3u);  // 一 and 二
  EXPECT_EQ(model.Strokes.back().Cell, 1);
  EXPECT_TRUE(WriteModel({}, LayOutCells(400, 560, 2)).Events.empty());
  EXPECT_TRUE(WriteModel(FindGlyphs(U"一"), {}).Events.empty());
  // A paper too small for a cell still gives a well-formed writing.
  const TModelWriting none = WriteModel(FindGlyphs(U"永"), LayOutCells(0, 0, 1));
  ASSERT_EQ(none.Strokes.size(), 5u);
  for (const TPenEvent& e : none.Events) EXPECT_TRUE(e.X == 0 && e.Y == 0);
}

}  // namespace
