/*
 * Checks three layers that must agree on one text form: the parser that turns script lines into
 * values, the writers that turn pointer events and clock state back into lines, and the record
 * that stores steps compactly. Parser tests feed literal lines and compare fields or exact error
 * texts. Writer tests send their output through a parser again, so a change to one side alone
 * shows up as a failed round trip. Record tests add steps, read them back in order with a reader,
 * and bound the storage used. A parser carries its line count and last pointer time from call to
 * call, so the order of lines within a test matters.
 */
#include "core/stroke_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/replay_script.h"

namespace {

// --- the parser --------------------------------------------------------------

TEST(ScriptParser, LinesItKnowsAndTheirValues) {
  // One parser serves the whole test on purpose: the expected times below depend on the lines
  // before them. Adding or moving a pointer or clock line shifts the later values.
  TScriptParser parser;
  // A line with nothing to run gives an empty result rather than an error, yet it still counts as
  // a line.
  EXPECT_FALSE(parser.Parse("   # only a comment"));
  EXPECT_FALSE(parser.Parse(""));
  auto size = parser.Parse("size 32767 0  # the largest");
  ASSERT_TRUE(size);
  // The comment line and the empty line were 1 and 2, so this one is 3. Error texts can then point
  // at the right line of a script.
  EXPECT_EQ(size->Number, 3);
  EXPECT_EQ(size->Numbers, (std::vector<int>{32767, 0}));

  // A pointer line without a time comes 8 ms after the one before (the
  // first at 0); a clock line sets where the times go on from.
  auto down = parser.Parse("down -1073741823 5");
  EXPECT_EQ(down->X, -1073741823);
  EXPECT_EQ(*down->Pointer.TimeMs, 0);
  auto move = parser.Parse("move 1 2 p=.5");
  EXPECT_EQ(*move->Pointer.TimeMs, 8);
  // Pressure is held in steps of 1/1024, so .5 becomes 512. The leading zero may be left out.
  EXPECT_EQ(move->Pointer.Pressure, 512);
  // The clock line sets the time to 3 although the last move was at 8. A pointer line may not go
  // back like that. The numbers after the word are gaps, kept apart from the time.
  auto clock = parser.Parse("clock @3 move 8 1000 0");
  EXPECT_EQ(*clock->Pointer.TimeMs, 3);
  EXPECT_EQ(clock->Numbers, (std::vector<int>{8, 1000, 0}));
  // 3 from the clock line plus the usual 8 gives 11, which shows that the clock's time replaced
  // the move's.
  EXPECT_EQ(*parser.Parse("up 1 2")->Pointer.TimeMs, 11) << "the clock's time may lie before";

  // Spaces around the path are dropped, while those inside it belong to the name.
  auto paste = parser.Parse("paste  my picture-1.bmp ");
  EXPECT_EQ(paste->Rest, "my picture-1.bmp");
  EXPECT_EQ(parser.Parse("zoom 25")->Numbers, std::vector<int>{25});
  EXPECT_EQ(parser.Parse("zoom 400")->Numbers, std::vector<int>{400});
  EXPECT_TRUE(parser.Parse("zoom fit")->Numbers.empty()) << "fit: no number";
  EXPECT_EQ(parser.Parse("view out/the window.bmp")->Rest, "out/the window.bmp");
  auto strokes = parser.Parse("strokes save /tmp/a b.txt");
  EXPECT_EQ(strokes->Rest, "/tmp/a b.txt");
  auto answer = parser.Parse("SpeedButton9Click FF0000");
  EXPECT_EQ(answer->Rest, "FF0000");

  EXPECT_EQ(parser.Parse("cells 6")->Numbers, (std::vector<int>{6}));
  EXPECT_EQ(parser.Parse("tehon  永 木 ")->Rest, "永 木");
  EXPECT_EQ(parser.Parse("view out/a b.png")->Rest, "out/a b.png");
}

TEST(ScriptParser, LinesItCannotRunSayWhy) {
  struct Case {
    const char* line;
    const char* reason;
  };
  // The reasons are compared word for word, so they also fix which check speaks first. "cells 0"
  // fails the range 1 to 6, while "cells 3" passes it and is then refused by the list of allowed
  // counts. The optional pointer fields have one fixed order, and the message names the first
  // field found out of place: in "r=5 tx=1 ty=1" that is tx=1.
  const Case cases[] = {
      {"size 10", "size takes 2 arguments"},
      {"size 32768 1", "out of range (0 to 32767): 32768"},
      {"density 9", "out of range (10 to 100): 9"},
      {"down 1 1 @99999999999999999", "not a time: @99999999999999999"},
      {"move 1 1 p=1e0", "not a pressure: p=1e0"},
      {"move 1 1 p=1.0001", "pressure out of range (0 to 1): p=1.0001"},
      {"move +1 1", "not a number: +1"},
      {"paste", "paste takes a path"},
      {"snapshot   ", "snapshot takes a path"},
      {"strokes load a.txt", "strokes takes save or open and a path"},
      {"strokes save", "strokes takes save or open and a path"},
      {"clock @5", "clock takes @MS, move or still and up to 7 gaps"},
      {"clock 5 move", "clock takes @MS, move or still and up to 7 gaps"},
      {"clock @5 still 1 2 3 4 5 6 7 8", "clock takes @MS, move or still and up to 7 gaps"},
      {"clock @5 still 1001", "out of range (0 to 1000): 1001"},
      {"play now", "play takes 0 arguments"},
      {"reload 1", "reload takes 0 arguments"},
      {"cells 3", "cells takes 1, 2, 4 or 6"},
      {"cells 0", "out of range (1 to 6): 0"},
      {"cells", "cells takes 1 arguments"},
      {"tehon", "tehon takes characters or none"},
      {"kakijun 2", "kakijun takes 0 arguments"},
      {"tensaku easy", "tensaku takes 0 arguments"},
      {"view", "view takes a path"},
      {"ComboBox1Change 99999999999", "out of range (-2147483648 to 2147483647): 99999999999"},
      {"zoom", "zoom takes 1 arguments"},
      {"zoom 24", "out of range (25 to 400): 24"},
      {"zoom 401", "out of range (25 to 400): 401"},
      {"zoom 100%", "not a number: 100%"},
      {"zoom fit 100", "zoom takes 1 arguments"},
      {"view", "view takes a path"},
      {"move 1 1 tx=60.1 ty=0", "a tilt out of range (-60 to 60): tx=60.1"},
      {"move 1 1 tx=0 ty=-61", "a tilt out of range (-60 to 60): ty=-61"},
      {"move 1 1 tx=1e1 ty=0", "not a tilt: tx=1e1"},
      {"move 1 1 tx=+5 ty=0", "not a tilt: tx=+5"},
      {"move 1 1 tx=--5 ty=0", "not a tilt: tx=--5"},
      {"move 1 1 tx=- ty=0", "not a tilt: tx=-"},
      {"move 1 1 tx=5", "tx=X takes ty=Y after it: tx=5"},
      {"move 1 1 tx=5 r=3", "tx=X takes ty=Y after it: tx=5"},
      {"move 1 1 ty=5 tx=5", "expected [@MS] [p=P] [tx=X ty=Y] [r=R] after X Y: ty=5"},
      {"move 1 1 r=180.01", "a rotation out of range (-180 to 180): r=180.01"},
      {"move 1 1 r=", "not a rotation: r="},
      {"move 1 1 r=5 tx=1 ty=1", "expected [@MS] [p=P] [tx=X ty=Y] [r=R] after X Y: tx=1"},
      {"move 1 1 r=5 p=1", "expected [@MS] [p=P] [tx=X ty=Y] [r=R] after X Y: p=1"},
      {"move 1 1 tx=1 ty=1 @5", "expected [@MS] [p=P] [tx=X ty=Y] [r=R] after X Y: @5"},
      {"move 1 1 @1 p=1 tx=1 ty=1 r=1 x", "move takes X Y [@MS] [p=P] [tx=X ty=Y] [r=R]"},
  };
  for (const Case& c : cases) {
    // A new parser for each case keeps a time or line count left by one line from changing the
    // outcome of the next.
    TScriptParser parser;
    try {
      parser.Parse(c.line);
      // Reached only when Parse returns without throwing, which would otherwise let a wrongly
      // accepted line pass unnoticed.
      ADD_FAILURE() << c.line << " was taken";
    } catch (const TScriptError& e) {
      EXPECT_EQ(std::string(e.what()), c.reason) << c.line;
    }
  }
  // Numbers with more digits than a double holds are out of range, not 0.
  for (const std::string& line :
       {"move 1 1 p=1" + std::string(400, '0'), "move 1 1 r=1" + std::string(400, '0'),
        "move 1 1 tx=-9" + std::string(400, '9') + " ty=0"}) {
    // A 1 with 400 zeros lies far beyond the largest double, about 1.8e308. Only the exception
    // type is checked here, and the failure text is cut to 14 characters to stay readable.
    TScriptParser parser;
    EXPECT_THROW(parser.Parse(line), TScriptError) << line.substr(0, 14);
  }
  EXPECT_EQ(ScriptErrorText(7, "unknown command: x"), "line 7: unknown command: x");
}

// Any path or answer written as the rest of a line reads back as itself,
// and a rest that is no whole quoted text is read as every earlier script
// was.
TEST(ScriptParser, PathsAndAnswersOfAnyTextReadBack) {
  // The samples cover what could be lost on a plain line: spaces at either end, the comment sign,
  // quotes, backslashes, line ends and an empty text.
  const std::string texts[] = {"plain.bmp",   " lead.txt", "trail ",  "take#1.txt",
                               "\"",          "\"a\".txt", "a\\b",    "\\\"",
                               "line\nbreak", "cr\r",      "tab\tin", "a\"b",
                               "x # y \" z",  "",          "#"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string written = ScriptText(text);
    // Scripts are read a line at a time, so a raw line end inside a written text would split it
    // into two commands.
    EXPECT_EQ(written.find_first_of("\r\n"), std::string::npos);
    // Text is written unchanged exactly when it fits on a line and does not begin with a quote. A
    // leading quote forces quoting because the reader could take it for the start of a quoted
    // text, while a quote further in, as in a"b, is harmless.
    EXPECT_EQ(written == text, FitsOnAScriptLine(text) && !text.starts_with('"'));
    TScriptParser parser;
    // Three kinds of command share the check, the first with a comment after the text: a # inside
    // the quoted text must be kept while the one behind it still starts a comment.
    for (const std::string& line : {"paste " + written + "  # a comment", "strokes save " + written,
                                    "FileSaveAs " + written}) {
      // A paste needs a path, so the empty text is not tried with it. The other two commands must
      // still give the empty text back.
      const auto parsed =
          text.empty() && line.starts_with("paste") ? std::nullopt : parser.Parse(line);
      if (!parsed) continue;
      EXPECT_EQ(parsed->Rest, text) << line;
    }
  }
  struct Old {
    const char* line;
    const char* rest;
  };
  // Quoting counts only if the rest is one complete quoted text. An unclosed quote, an unknown
  // escape such as \q, or words after the closing quote leave the characters as they stand, and a
  // # then cuts the line as usual: "a # b with no closing quote gives "a.
  for (const Old& old :
       {Old{"paste \"a.bmp", "\"a.bmp"}, Old{"paste a#b", "a"}, Old{"paste \"x\\q\"", "\"x\\q\""},
        Old{"paste \"a\" b", "\"a\" b"}, Old{"paste \"a # b", "\"a"}, Old{"paste a\"#\"", "a\""}}) {
    TScriptParser parser;
    EXPECT_EQ(parser.Parse(old.line)->Rest, old.rest) << old.line;
  }
}

// A pen's tilt and rotation, to a tenth of a degree; a line without them
// is a mouse's.
TEST(ScriptParser, PenAnglesAndTheirAbsence) {
  struct Case {
    const char* line;
    std::optional<TPenTilt> tilt;
    std::optional<int> rotation;
    int pressure;
  };
  // Angles are whole tenths of a degree, so 12.5 is 125. Rounding goes to the nearest tenth with
  // halves away from zero: .04 gives 0 and -.05 gives -1. A tilt of 0,0 is still a pen's tilt and
  // differs from no tilt. A line without p= has full pressure.
  const std::vector<Case> cases = {
      {"move 1 2 @5 p=0.5", {}, {}, 512},
      {"move 1 2 tx=12.5 ty=-3", TPenTilt{125, -30}, {}, kPressureOne},
      {"move 1 2 @5 p=1 tx=60 ty=-60 r=-180", TPenTilt{600, -600}, -1800, kPressureOne},
      {"move 1 2 r=180", {}, 1800, kPressureOne},
      {"move 1 2 tx=.04 ty=-.05 r=1.", TPenTilt{0, -1}, 10, kPressureOne},  // to the nearest tenth
      {"move 1 2 tx=-0 ty=0.0", TPenTilt{0, 0}, {}, kPressureOne},
      {"move 1 2 tx=0.00000000000000000000000000001 ty=0", TPenTilt{0, 0}, {}, kPressureOne},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TScriptParser parser;
    const auto line = parser.Parse(c.line);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Pointer.Tilt, c.tilt);
    EXPECT_EQ(line->Pointer.Rotation, c.rotation);
    EXPECT_EQ(line->Pointer.Pressure, c.pressure);
  }
}

TEST(ScriptParser, ATimeGoingBackStopsTheScriptButLeavesTheLastTime) {
  TScriptParser parser;
  parser.Parse("move 1 1 @20");
  EXPECT_THROW(parser.Parse("move 1 1 @19"), TScriptError);
  // The refused line must not move the parser's time: it stays at 20, not 19.
  EXPECT_EQ(*parser.LastPointerTime(), 20);
}

// Every pressure step is written exactly and reads back as itself.
TEST(PointerLine, EveryPressureStepRoundTrips) {
  for (int p = 0; p <= kPressureOne; ++p) {
    // 1/1024 has a finite decimal form of ten places, 0.0009765625, so exact text is possible for
    // each step and no rounding is needed on the way back.
    const std::string text = PointerLine("move", -3, 4, {12, p});
    TScriptParser parser;
    const auto line = parser.Parse(text);
    ASSERT_TRUE(line) << text;
    ASSERT_EQ(line->Pointer.Pressure, p) << text;
  }
  EXPECT_EQ(PointerLine("up", -3, 4, {12, 1}), "up -3 4 @12 p=0.0009765625");
  // Zero pressure has to be written out, since a missing p= reads as full pressure. A missing time
  // is simply left off.
  EXPECT_EQ(PointerLine("down", 0, 0, {{}, 0}), "down 0 0 p=0");
  EXPECT_EQ(PointerLine("move", 5, 6, {7, kPressureOne}), "move 5 6 @7");
}

// Every angle step is written exactly and reads back as itself; a mouse's
// line has no angle fields.
TEST(PointerLine, EveryAngleStepRoundTrips) {
  for (int step = -kMaxRotationSteps; step <= kMaxRotationSteps; ++step) {
    TPointerInfo info{12, 700};
    info.Rotation = step;
    // Rotation runs to 180 degrees but tilt only to 60, so the outer steps carry rotation alone.
    // The opposite signs of X and Y would expose the two being swapped.
    if (std::abs(step) <= kMaxTiltSteps) info.Tilt = TPenTilt{step, -step};
    const std::string text = PointerLine("move", 1, 2, info);
    TScriptParser parser;
    const auto line = parser.Parse(text);
    ASSERT_TRUE(line) << text;
    ASSERT_EQ(line->Pointer.Tilt, info.Tilt) << text;
    ASSERT_EQ(line->Pointer.Rotation, info.Rotation) << text;
  }
  // Only the time is given, and the lines expected below have no p=, so the pressure starts out
  // full.
  TPointerInfo pen{7};
  pen.Tilt = TPenTilt{-5, 300};
  pen.Rotation = -1234;
  EXPECT_EQ(PointerLine("down", 5, 6, pen), "down 5 6 @7 tx=-0.5 ty=30 r=-123.4");
  // Rotation does not depend on tilt and is written without it.
  pen.Tilt.reset();
  EXPECT_EQ(PointerLine("down", 5, 6, pen), "down 5 6 @7 r=-123.4");
  EXPECT_EQ(PointerLine("down", 5, 6, {7}), "down 5 6 @7");
}

TEST(ClockLine, CarriesWhatTheClockLearnt) {
  EXPECT_EQ(ClockLine(TBrushClock()), "clock");
  TBrushClock clock;
  std::int64_t t = 100;
  // The first event only gives the clock a starting point; gaps begin with the second.
  clock.Event(t, false);
  for (int gap : {16, 17, 15, 16, 900, 16, 17, 16, 15}) clock.Event(t += gap, true);
  const std::string line = ClockLine(clock);
  // The nine gaps add up to 1028, which from 100 gives 1128. The oldest two, 16 and 17, have
  // dropped out.
  EXPECT_EQ(line, "clock @1128 move 15 16 900 16 17 16 15") << "the last seven gaps";
  TScriptParser parser;
  const auto parsed = parser.Parse(line);
  // Args holds the words after the command, so Args[0] is the time and Args[1] is "move" or
  // "still".
  const TBrushClock again =
      TBrushClock::Learnt(*parsed->Pointer.TimeMs, parsed->Args[1] == "move", parsed->Numbers);
  // Comparing the interval and the current time as well as the gaps shows that the line carries
  // enough to go on as the first clock would.
  EXPECT_EQ(again.LearnedGaps(), clock.LearnedGaps());
  EXPECT_EQ(again.ReportInterval(), clock.ReportInterval());
  EXPECT_EQ(again.Now(), clock.Now());
  EXPECT_EQ(ClockLine(again), line);
}

// --- the record ----------------------------------------------------------------

// A record of random steps reads back step for step, and its script lines
// parse back to the same pointer events.
TEST(StrokeRecord, StepsReadBackAsTheyWereAdded) {
  // The fixed seed gives the same steps on each run, so a failure can be repeated.
  std::mt19937 random(7);
  TStrokeRecord record;
  std::vector<std::string> expected;
  const TBitmap picture(3, 2, RGB(255, 0, 0));
  // The start lies far above what 32 bits hold, so times cut to that width would show.
  std::int64_t t = 1'000'000'000'000;
  std::optional<TPenTilt> lean;
  for (int i = 0; i < 5000; ++i) {
    // Of ten values, seven make a pointer event, two a text line and one a picture, so the kinds
    // are mixed closely in the record.
    const int what = random() % 10;
    if (what < 7) {
      const char* kind = what == 0 ? "down" : what == 1 ? "up" : "move";
      // Gives -1073741823 to 1073741823, so differences between neighbouring points can be nearly
      // as large as an int holds.
      const int x = int(random() % 2147483647) - 1073741823;
      const int y = random() % 2 ? int(random() % 100) : -int(random() % 1073741823);
      // About a third of the events repeat the last time. Times never fall, and the pressure
      // covers 0 to 1024 inclusive.
      TPointerInfo info{t += random() % 3 == 0 ? 0 : random() % 100000, int(random() % 1025)};
      // The time drawn is dropped but t has already moved on, so the next timed event follows a
      // gap in the record.
      if (random() % 50 == 0) info.TimeMs.reset();
      // Runs of a pen's events with angles between a mouse's without.
      if (i / 100 % 3 == 1) {
        // A lean anywhere, or wavering a little from the last one.
        if (random() % 2 || !lean)
          lean = TPenTilt{int(random() % 1201) - 600, int(random() % 1201) - 600};
        else
          lean->X += int(random() % 17) - 8, lean->Y += int(random() % 19) - 9;
        // An axis at exactly zero is an edge case that random leans would seldom reach.
        if (random() % 4 == 0) lean->X = 0;
        // The wavering could carry the lean past 60 degrees, so it is held to the range a script
        // line accepts.
        lean->X = std::clamp(lean->X, -600, 600), lean->Y = std::clamp(lean->Y, -600, 600);
        info.Tilt = lean;
      }
      // In each 300 steps the first hundred have no angles, the second have tilt and perhaps
      // rotation, and the third at most rotation, so angles appear and vanish independently.
      if (i / 100 % 3 != 0 && random() % 2) info.Rotation = int(random() % 3601) - 1800;
      record.AddPointer(kind, x, y, info);
      expected.push_back(PointerLine(kind, x, y, info));
    } else if (what < 9) {
      const std::string line = "EditUndo " + std::to_string(i);
      record.AddLine(line);
      expected.push_back(line);
    } else {
      record.AddPicture("paste", picture);
      std::string line = "paste p";
      // The count is read after the add, so it is this picture's own number; the reader must
      // report the same one in PictureNumber.
      line += std::to_string(record.PictureCount());
      expected.push_back(line);
    }
  }
  ASSERT_EQ(record.StepCount(), expected.size());
  TStrokeRecord::TReader reader = record.Read();
  // One step object is reused for the whole read, so a field left over from an earlier step would
  // show in the next line.
  TStrokeRecord::TStep step;
  for (const std::string& line : expected) {
    ASSERT_TRUE(reader.Next(step));
    std::string name = "p";
    name += std::to_string(step.PictureNumber);
    ASSERT_EQ(TStrokeRecord::Line(step, name), line);
    if (step.Kind == TStrokeRecord::skPicture) {
      // The picture is one colour throughout, so its far corner must match the first pixel.
      EXPECT_EQ(step.Picture->Pixel(2, 1), picture.Pixel(0, 0));
    }
  }
  EXPECT_FALSE(reader.Next(step));
}

// Steps past the first megabytes and a line longer than a chunk: the
// record grows in chunks, reads back across their edges, and reserves
// little more than it uses.
TEST(StrokeRecord, LongRecordsReadBackAcrossTheirChunks) {
  TStrokeRecord record;
  const std::string longLine = "SpeedButton9Click " + std::string(3 << 20, 'x');
  TPointerInfo info{0, kPressureOne};
  for (int i = 0; i < 600'000; ++i) {
    // The long line goes in just before move 1234, and the reading loop below looks for it at the
    // same point.
    if (i == 1234) record.AddLine(longLine);
    info.TimeMs = i * 8;
    record.AddPointer("move", i % 1000, -i, info);
  }
  // The long line takes 3 of the 12 MiB, which leaves under 16 bytes for each move, unused reserve
  // included.
  EXPECT_LE(record.StepBytes(), (std::size_t{12} << 20)) << "reserved";
  TStrokeRecord::TReader reader = record.Read();
  TStrokeRecord::TStep step;
  for (int i = 0; i < 600'000; ++i) {
    if (i == 1234) {
      ASSERT_TRUE(reader.Next(step));
      ASSERT_EQ(step.Text, longLine);
    }
    ASSERT_TRUE(reader.Next(step));
    ASSERT_EQ(step.X, i % 1000);
    ASSERT_EQ(step.Y, -i);
    ASSERT_EQ(*step.Pointer.TimeMs, i * 8);
  }
  EXPECT_FALSE(reader.Next(step));
  // The copy is made before the clear and must keep its steps when the first record gives up its
  // storage.
  const TStrokeRecord copy = record;
  record.Clear();
  EXPECT_EQ(record.StepBytes(), 0u);
  EXPECT_EQ(copy.StepCount(), 600'001u);
}

// An hour of drawing without pause at 1000 Hz: 3.6 million pointer events
// in strokes of two seconds, of a mouse (full pressure) and of a pen whose
// pressure changes with every event.
std::size_t HourAt1000Hz(bool pen, bool tilted = false) {
  TStrokeRecord record;
  std::mt19937 random(1);
  int x = 400, y = 300, pressure = kPressureOne;
  std::int64_t t = 5'000'000;
  TPointerInfo info;
  if (tilted) info.Tilt = TPenTilt{300, 250}, info.Rotation = 0;
  // Captures by reference, so each call records the position, time and pressure as they are at
  // that moment.
  auto add = [&](const char* kind) {
    info.TimeMs = t, info.Pressure = pressure;
    record.AddPointer(kind, x, y, info);
  };
  for (int stroke = 0; stroke < 1800; ++stroke) {
    add("down");
    for (int i = 0; i < 1998; ++i) {
      x += int(random() % 9) - 4, y += int(random() % 9) - 4;
      // Pressures from 400 to 599 stay below full, so a pen's event always has one to store.
      if (pen) pressure = 400 + int(random() % 200);
      // A hand's lean wavers by a few tenths of a degree from report to report.
      if (tilted) info.Tilt->X += int(random() % 5) - 2, info.Tilt->Y += int(random() % 5) - 2;
      ++t;
      add("move");
    }
    ++t;
    // t does not advance between strokes, so the next down has the same time as this up.
    add("up");
  }
  // 1800 strokes of one down, 1998 moves and one up. An ASSERT cannot stand here because it
  // returns without a value, and this function returns one.
  EXPECT_EQ(record.StepCount(), 3'600'000u);
  return record.StepBytes();
}

TEST(StrokeRecord, AnHourAt1000HzStaysWithin32MB) {
  const std::size_t mouse = HourAt1000Hz(false), pen = HourAt1000Hz(true),
                    tilted = HourAt1000Hz(true, true);
  std::printf("an hour at 1000 Hz: mouse %zu bytes, pen %zu bytes, tilted pen %zu bytes\n", mouse,
              pen, tilted);
  // 32 MiB over 3.6 million events is about 9.3 bytes each, so one more byte per event costs
  // roughly 3.4 MiB of the margin.
  EXPECT_LE(mouse, std::size_t{32} << 20);
  EXPECT_LE(pen, std::size_t{32} << 20);
  EXPECT_LE(tilted, std::size_t{32} << 20);
}

}  // namespace
