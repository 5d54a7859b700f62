/*
 * Reads replay script lines into checked TScriptLine values, and writes clock and pointer events
 * back in the same form. TScriptParser::Parse cuts the comment, splits the words and checks them
 * by command, throwing TScriptError at the first fault. The parser carries the line number, the
 * brush choice and the last event time from one line to the next, so a script's lines must go
 * through one parser in order. ScriptText, ClockLine and PointerLine are the writing side and have
 * to stay in step with what the parser accepts.
 */
#include "core/replay_script.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/practice_cells.h"

namespace {

constexpr std::string_view kSpaces = " \t\r\n\v\f";

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kSpaces);
  return text.substr(first, last - first + 1);
}

// Splits at spaces only: a run of them gives no empty word, and a tab inside the line stays part
// of its word.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// Parses into a long long first, so that a value just beyond int is reported as out of range and
// not as no number. The whole word must be used up: "12a" is refused.
int ToInt(const std::string& text, int min, int max) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    throw TScriptError("not a number: " + text);
  if (value < min || value > max) {
    throw TScriptError("out of range (" + std::to_string(min) + " to " + std::to_string(max) +
                       "): " + text);
  }
  return int(value);
}

// A quoted text from the '"' at `at` on: its end (after the closing
// quote) and its value, or nullopt when it is not closed or holds an escape
// that is none of \\ \" \n \r.
std::optional<std::size_t> QuotedEnd(std::string_view text, std::size_t at, std::string* value) {
  // With a null `value` this only looks for the end. On failure `value` may already hold part of
  // the text, so a caller must drop it.
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return i + 1;
    if (c == '\\') {
      if (++i == text.size()) return std::nullopt;
      const char e = text[i];
      // '\0' stands for an escape that is not known.
      const char plain = e == 'n' ? '\n' : e == 'r' ? '\r' : e == '\\' || e == '"' ? e : '\0';
      if (!plain) return std::nullopt;
      if (value) *value += plain;
    } else if (value) {
      *value += c;
    }
  }
  return std::nullopt;
}

// Where a line's comment starts: the first "#" outside a quoted text (a
// '"' that starts a word and is closed later on the line).
std::size_t CommentStart(std::string_view text) {
  // In `save "a#1.png" # note` the first # is skipped with its quoted text and the second starts
  // the comment. A quote that is not closed hides nothing, so the # in `save "a#b` does start one.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '#') return i;
    if (text[i] == '"' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t'))
      if (const auto end = QuotedEnd(text, i, nullptr)) i = *end - 1;
  }
  return std::string_view::npos;
}

// The rest of a line as the path or answer it names: a text in quotes is
// taken without them and its escapes; anything else as it stands, as every
// earlier script was read.
std::string Unquoted(std::string_view rest) {
  std::string value;
  // The closing quote must end the text: `"a" b` is returned as it stands, quotes included.
  if (rest.starts_with('"') && QuotedEnd(rest, 0, &value) == rest.size()) return value;
  return std::string(rest);
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// "@" and 1 to 15 digits.
bool IsTime(std::string_view word) {
  // Fifteen digits fit a long long, so std::stoll on a word that passed cannot overflow.
  return word.size() >= 2 && word.size() <= 16 && word[0] == '@' && AllDigits(word.substr(1));
}

// A decimal without sign or exponent: "1", "0.5", ".25", "1.".
bool IsDecimal(std::string_view number) {
  const std::size_t point = number.find('.');
  if (point == std::string_view::npos) return AllDigits(number);
  const std::string_view whole = number.substr(0, point), fraction = number.substr(point + 1);
  if (fraction.find('.') != std::string_view::npos) return false;
  if (whole.empty()) return AllDigits(fraction);
  return AllDigits(whole) && (fraction.empty() || AllDigits(fraction));
}

// The number of a "name=decimal" word ("-" allowed when `signed_`), or
// nullopt when it is not one.
std::optional<double> FieldNumber(std::string_view word, std::size_t nameLength, bool signed_) {
  std::string_view number = word.substr(nameLength);
  const bool negative = signed_ && number.starts_with('-');
  if (negative) number.remove_prefix(1);
  // from_chars alone would also take an exponent, "inf" or "nan", and would stop quietly at
  // trailing letters; this check leaves it only plain decimals.
  if (!IsDecimal(number)) return std::nullopt;
  const std::string text(number);
  double value = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) {
    // Too many digits for a double: too large when its whole part is not
    // 0, else too small to be anything but 0.
    const std::string_view whole = number.substr(0, number.find('.'));
    // from_chars leaves `value` unchanged when the result is out of range, so it is chosen here.
    // HUGE_VAL then fails the callers' range checks.
    value = whole.find_first_not_of('0') != std::string_view::npos ? HUGE_VAL : 0;
  }
  return negative ? -value : value;
}

// An angle field "name=DEG" of at most `limit` degrees either way, in
// angle steps.
int AngleField(const std::string& word, std::size_t nameLength, int limit, const char* what) {
  const std::optional<double> degrees = FieldNumber(word, nameLength, true);
  if (!degrees) throw TScriptError(std::string("not ") + what + ": " + word);
  // Checked before rounding, as AngleSteps clamps: with a limit of 60, "60.04" is an error and
  // does not become 60.
  if (*degrees < -limit || *degrees > limit) {
    throw TScriptError(std::string(what) + " out of range (-" + std::to_string(limit) + " to " +
                       std::to_string(limit) + "): " + word);
  }
  return AngleSteps(*degrees, limit * kAngleStepsPerDegree);
}

// Angle steps as the shortest exact decimal of degrees: "-12.5", "30".
std::string AngleText(int steps) {
  const int whole = std::abs(steps) / kAngleStepsPerDegree;
  const int tenth = std::abs(steps) % kAngleStepsPerDegree;
  // The sign comes from the steps, because the whole part of -5 steps is 0 and would lose it: the
  // text is "-0.5".
  std::string text = steps < 0 ? "-" : "";
  text += std::to_string(whole);
  if (tenth) {
    text += '.';
    text += char('0' + tenth);
  }
  return text;
}

// Counts words as split at spaces, so a quoted text with one space in it counts as two.
void Expect(const TScriptLine& line, std::size_t count) {
  if (line.Args.size() != count)
    throw TScriptError(line.Command + " takes " + std::to_string(count) + " arguments");
}

}  // namespace

bool IsPointerCommand(std::string_view command) {
  return command == "down" || command == "move" || command == "up";
}

bool IsPictureCommand(std::string_view command) {
  return command == "paste" || command == "open" || command == "snapshot";
}

// True when the text would come back unchanged from a line's end: a # could start a comment, a
// line break would end the line, and outer white space would be trimmed away.
bool FitsOnAScriptLine(std::string_view text) {
  return !text.empty() && text.find_first_of("\r\n#") == std::string_view::npos &&
         Trimmed(text) == text;
}

// The reverse of Unquoted. A text that itself starts with a quote is quoted too, or its own quotes
// could be taken off on reading: `"x"` is written as `"\"x\""`.
std::string ScriptText(std::string_view text) {
  if (FitsOnAScriptLine(text) && !text.starts_with('"')) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\r') {
      quoted += "\\r";
    } else {
      if (c == '\\' || c == '"') quoted += '\\';
      quoted += c;
    }
  }
  return quoted + '"';
}

std::string ScriptErrorText(int number, const std::string& reason) {
  return "line " + std::to_string(number) + ": " + reason;
}

std::optional<TScriptLine> TScriptParser::Parse(std::string_view text) {
  // Counted before any check, so blank lines, comment lines and lines that throw keep the numbers
  // in step with the script.
  ++number_;
  // The comment goes first, then the white space left before it; trimming also removes the '\r' of
  // a CRLF line end.
  const std::string_view code = Trimmed(text.substr(0, CommentStart(text)));
  if (code.empty()) return std::nullopt;
  TScriptLine line;
  line.Number = number_;
  std::vector<std::string> words = Words(code);
  // The trimmed code is not empty and starts with no space, so there is a first word and it begins
  // at offset 0, which the substr for Rest relies on.
  line.Command = words.front();
  line.Args.assign(words.begin() + 1, words.end());
  line.Rest = Unquoted(Trimmed(code.substr(line.Command.size())));
  const std::string& command = line.Command;
  if (command == "size") {
    Expect(line, 2);
    line.Numbers = {ToInt(line.Args[0], 0, kScriptMaxSize), ToInt(line.Args[1], 0, kScriptMaxSize)};
  } else if (IsPointerCommand(command)) {
    ParsePointer(line);
  } else if (command == "leave" || command == "reload" || command == "play" ||
             command == "kakijun" || command == "tensaku") {
    Expect(line, 0);
  } else if (command == "cells") {
    Expect(line, 1);
    line.Numbers = {ToInt(line.Args[0], 1, 6)};
    // The range above still lets 3 and 5 through.
    if (!IsCellCount(line.Numbers[0])) throw TScriptError("cells takes 1, 2, 4 or 6");
  } else if (command == "tehon") {
    if (line.Rest.empty()) throw TScriptError("tehon takes characters or none");
  } else if (command == "hane") {
    Expect(line, 1);
    if (line.Args[0] != "on" && line.Args[0] != "off") throw TScriptError("hane takes on or off");
  } else if (command == "brush") {
    Expect(line, 1);
    if (line.Args[0] != "classic" && line.Args[0] != "sumi")
      throw TScriptError("brush takes classic or sumi");
    // Remembered for the pointer lines that follow, whose coordinates have a narrower range with
    // the ink brush.
    ink_brush_ = line.Args[0] == "sumi";
  } else if (command == "paper") {
    Expect(line, 1);
    if (line.Args[0] != "window" && line.Args[0] != "hanshi")
      throw TScriptError("paper takes window or hanshi");
  } else if (command == "density") {
    Expect(line, 1);
    line.Numbers = {ToInt(line.Args[0], kScriptMinDensity, kScriptMaxDensity)};
  } else if (command == "zoom") {
    Expect(line, 1);
    // "fit" leaves Numbers empty, which tells it from a zoom given as a number.
    if (line.Args[0] != "fit") line.Numbers = {ToInt(line.Args[0], kScriptMinZoom, kScriptMaxZoom)};
  } else if (command == "save" || command == "view" || IsPictureCommand(command)) {
    if (line.Rest.empty()) throw TScriptError(command + " takes a path");
  } else if (command == "strokes") {
    if (line.Args.size() < 2 || (line.Args[0] != "save" && line.Args[0] != "open"))
      throw TScriptError("strokes takes save or open and a path");
    // Rest so far still begins with save or open. The search starts after the command, so it finds
    // that word and not a later one: in "strokes save my save.txt" `after` is 12 and Rest becomes
    // "my save.txt".
    const std::size_t after = code.find(line.Args[0], line.Command.size()) + line.Args[0].size();
    line.Rest = Unquoted(Trimmed(code.substr(after)));
  } else if (command == "clock") {
    ParseClock(line);
  } else if (command == "ComboBox1Change" || command == "ComboBox2Change") {
    Expect(line, 1);
    line.Numbers = {ToInt(line.Args[0], INT_MIN, INT_MAX)};
  } else if (command == "BrushSumiClick" || command == "BrushClassicClick") {
    // The click commands switch the same state as "brush", without an argument.
    ink_brush_ = command == "BrushSumiClick";
  } else if (command == "About1Click") {
    if (!line.Rest.empty() && line.Rest != "ok")
      throw TScriptError("About1Click takes ok or nothing");
  }
  // A command that matches no branch also gets here, with its words split but not checked.
  return line;
}

// "clock" alone: a clock that has heard no event; else "clock @MS move|still
// G..." with up to 7 gaps of 0 to 1000 ms. Pointer lines after it go on from
// its time, which may lie before the previous pointer line's.
void TScriptParser::ParseClock(TScriptLine& line) {
  if (line.Args.empty()) {
    last_time_.reset();
    return;
  }
  const std::vector<std::string>& args = line.Args;
  if (args.size() < 2 || args.size() > 9 || !IsTime(args[0]) ||
      (args[1] != "move" && args[1] != "still"))
    throw TScriptError("clock takes @MS, move or still and up to 7 gaps");
  line.Pointer.TimeMs = std::stoll(args[0].substr(1));
  for (std::size_t i = 2; i < args.size(); ++i) line.Numbers.push_back(ToInt(args[i], 0, 1000));
  // Set only once the gaps have passed, so a refused clock line leaves the earlier time in force.
  last_time_ = line.Pointer.TimeMs;
}

void TScriptParser::ParsePointer(TScriptLine& line) {
  // Seven words at most: X, Y, the time, the pressure, the two tilts and the rotation.
  if (line.Args.size() < 2 || line.Args.size() > 7)
    throw TScriptError(line.Command + " takes X Y [@MS] [p=P] [tx=X ty=Y] [r=R]");
  line.X = ToInt(line.Args[0], -kScriptMaxCoordinate, kScriptMaxCoordinate);
  line.Y = ToInt(line.Args[1], -kScriptMaxCoordinate, kScriptMaxCoordinate);
  if (ink_brush_) {
    for (const int value : {line.X, line.Y})
      if (value < -kScriptMaxInkCoordinate || value > kScriptMaxInkCoordinate)
        throw TScriptError("out of the ink brush's range (" +
                           std::to_string(-kScriptMaxInkCoordinate) + " to " +
                           std::to_string(kScriptMaxInkCoordinate) + "): " + std::to_string(value));
  }
  ParsePointerInfo(line, 2);
}

// The optional "@MS", "p=P", "tx=X ty=Y" and "r=R", in that order, after a pointer event's
// coordinates.
void TScriptParser::ParsePointerInfo(TScriptLine& line, std::size_t first) {
  const std::vector<std::string>& words = line.Args;
  TPointerInfo& info = line.Pointer;
  // `i` moves past each field that is present, so a field out of order or given twice is left over
  // and refused at the end: in "down 10 20 p=0.5 @30" that is "@30".
  std::size_t i = first;
  if (i < words.size() && words[i].starts_with('@')) {
    if (!IsTime(words[i])) throw TScriptError("not a time: " + words[i]);
    info.TimeMs = std::stoll(words[i].substr(1));
    // An equal time is allowed; only an earlier one is refused.
    if (last_time_ && *info.TimeMs < *last_time_)
      throw TScriptError("time goes back: " + words[i] + " after @" + std::to_string(*last_time_));
    ++i;
  }
  if (i < words.size() && words[i].starts_with("p=")) {
    const std::optional<double> p = FieldNumber(words[i], 2, false);
    if (!p) throw TScriptError("not a pressure: " + words[i]);
    if (*p > 1) throw TScriptError("pressure out of range (0 to 1): " + words[i]);
    info.Pressure = PressureSteps(*p);
    ++i;
  }
  if (i < words.size() && words[i].starts_with("tx=")) {
    // The size is tested first, since tx may be the last word.
    if (i + 1 == words.size() || !words[i + 1].starts_with("ty="))
      throw TScriptError("tx=X takes ty=Y after it: " + words[i]);
    constexpr int kLimit = kMaxTiltSteps / kAngleStepsPerDegree;
    info.Tilt = TPenTilt{AngleField(words[i], 3, kLimit, "a tilt"),
                         AngleField(words[i + 1], 3, kLimit, "a tilt")};
    i += 2;
  }
  if (i < words.size() && words[i].starts_with("r=")) {
    info.Rotation = AngleField(words[i], 2, kMaxRotationSteps / kAngleStepsPerDegree, "a rotation");
    ++i;
  }
  if (i < words.size())
    throw TScriptError("expected [@MS] [p=P] [tx=X ty=Y] [r=R] after X Y: " + words[i]);
  // A line without a time is placed one tick after the last event, or at 0 when there has been
  // none.
  if (!info.TimeMs) info.TimeMs = last_time_ ? *last_time_ + kBrushTickMs : 0;
  // Reached only when the whole line was accepted, so a line that throws does not move the time.
  last_time_ = info.TimeMs;
}

// Writes what ParseClock reads, such as "clock @120 move 8 16". A clock that has not started gives
// the bare word, which clears the parser's last time.
std::string ClockLine(const TBrushClock& clock) {
  if (!clock.Started()) return "clock";
  std::string line =
      "clock @" + std::to_string(clock.Now()) + (clock.LastWasMovement() ? " move" : " still");
  for (int gap : clock.LearnedGaps()) line += ' ' + std::to_string(gap);
  return line;
}

// The fields must be written in the order ParsePointerInfo reads them. Tilt and rotation are left
// out when the event has none, which keeps "not reported" apart from an angle of 0.
std::string PointerLine(std::string_view kind, int x, int y, const TPointerInfo& info) {
  std::string line = std::string(kind) + ' ' + std::to_string(x) + ' ' + std::to_string(y);
  if (info.TimeMs) line += " @" + std::to_string(*info.TimeMs);
  if (info.Pressure != kPressureOne) {
    // Steps of 1/1024 have at most ten decimals (10^10 / 1024 = 9765625):
    // the text is exact, and no locale's decimal comma gets into it.
    std::string p = "0";
    if (info.Pressure > 0) {
      const std::string digits = std::to_string(std::int64_t{info.Pressure} * 9765625);
      // Padded to ten decimals before the end zeros go: 512 steps give 5000000000 and "0.5", 1
      // step gives 9765625 and "0.0009765625".
      p = "0." + std::string(10 - digits.size(), '0') + digits;
      while (p.ends_with('0')) p.pop_back();
    }
    line += " p=" + p;
  }
  if (info.Tilt) line += " tx=" + AngleText(info.Tilt->X) + " ty=" + AngleText(info.Tilt->Y);
  if (info.Rotation) line += " r=" + AngleText(*info.Rotation);
  return line;
}
