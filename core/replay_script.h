// The lines of a talven-replay script, the one text form of everything the
// sheet is made of: the replay tool runs them, the event record and the
// strokes file are written in them, and the playback reads them. One command
// a line, "#" starts a comment:
//
//   size W H                      the paper's size (0 to 32767)
//   down|move|up X Y [@MS] [p=P] [tx=X ty=Y] [r=R]
//                                 pointer events on the paper at time MS
//                                 (whole milliseconds, never going back;
//                                 none: 8 ms after the previous one, the
//                                 first at 0) with pen pressure P (0 to 1),
//                                 the pen's tilt toward the right and the
//                                 bottom (-60 to 60 degrees) and its
//                                 rotation (-180 to 180 degrees), to
//                                 0.1 degree; a mouse has none of them
//   leave | hane on|off | brush classic|sumi | density N (10 to 100)
//   paper window|hanshi           the window-sized paper or the 半紙 (a new
//                                 sheet on it; on the 半紙 pointer lines
//                                 are in the sheet's pixels)
//   paste|open|snapshot PATH      a picture kept beside the script
//   clock [@MS move|still G...]   the brush's clock as a run left it: its
//                                 last event's time and kind, the movement
//                                 gaps it learnt (alone: a new clock)
//   reload | play | save PATH | strokes save|open PATH
//   zoom PERCENT|fit              the view of a sheet (25 to 400 %, or fitted)
//   cells 1|2|4|6 | tehon TEXT|none  the sheet's cells and its written model
//   kakijun | tensaku | view PATH    the model's stroke order run to its end,
//                                    添削's lines printed, the window's paper
//                                    as shown written to a picture
//   <handler> [answer]            a command by its handler's name
//
// A path or an answer may stand in double quotes ("a #1.bmp"), with \\, \"
// \n and \r escaped inside; a "#" within them starts no comment. A rest
// that is not such a quoted text is taken as it stands.
//
// The parser checks a line's shape (argument counts, numbers and their
// ranges, times and pressures); which handler names exist is for whoever
// runs the line. Errors carry the reason; the caller says "line N: reason".
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/brush_clock.h"

// A line that cannot run; what() is the reason.
class TScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sizes: the largest window a desktop can show; the paper takes any size up
// to it without overflow.
inline constexpr int kScriptMaxSize = 32767;
// Coordinates: the selection takes differences of two of them as int, so
// each must lie within half the int range.
inline constexpr int kScriptMaxCoordinate = (1 << 30) - 1;
// Coordinates while the ink brush is chosen: its coverage and streaks are
// worked out in floats from the stroke's own discs, which place a pixel to
// 1/64 px within 2^17 of them and lose it far beyond (a stroke from 2^30
// comes out in solid bands). This is twice the range the window system
// reports on a screen, so every event a window gives, and every record of
// one, lies within it.
inline constexpr int kScriptMaxInkCoordinate = (1 << 16) - 1;
// The zoom of a sheet's view in percent.
inline constexpr int kScriptMinZoom = 25;
inline constexpr int kScriptMaxZoom = 400;
// The ink brush's density in percent.
inline constexpr int kScriptMinDensity = 10;
inline constexpr int kScriptMaxDensity = 100;

struct TScriptLine {
  int Number = 0;                 // in the script, from 1
  std::string Command;            // the first word
  std::vector<std::string> Args;  // the words after it
  std::string Rest;               // the text after the first word: an answer or a path
  // Pointer lines: the position, and the time (filled in), pressure, tilt
  // and rotation.
  int X = 0;
  int Y = 0;
  TPointerInfo Pointer;
  // size, density, zoom (none for fit), ComboBox1Change, ComboBox2Change,
  // clock's gaps: the numbers. clock's time is in Pointer.TimeMs.
  std::vector<int> Numbers;
};

class TScriptParser {
 public:
  // The next line of the script: nullopt for a blank or comment-only line.
  // Throws TScriptError with the reason for a line that cannot run.
  std::optional<TScriptLine> Parse(std::string_view text);
  // The number of the line parsed last.
  int LineNumber() const { return number_; }
  // The time of the last pointer line.
  std::optional<std::int64_t> LastPointerTime() const { return last_time_; }

 private:
  void ParseClock(TScriptLine& line);
  void ParsePointer(TScriptLine& line);
  void ParsePointerInfo(TScriptLine& line, std::size_t first);

  int number_ = 0;
  std::optional<std::int64_t> last_time_;
  bool ink_brush_ = false;  // a script starts with the classic brush
};

// "line N: reason", as the replay tool prints a script error.
std::string ScriptErrorText(int number, const std::string& reason);

// "down|move|up X Y @MS", with " p=P" unless the pressure is full and
// " tx=X ty=Y", " r=R" where the pen reported them.
std::string PointerLine(std::string_view kind, int x, int y, const TPointerInfo& info);

// "clock ..." for the clock's state (see above).
std::string ClockLine(const TBrushClock& clock);

// The command names of pointer lines, and the lines naming a picture kept
// beside the script.
bool IsPointerCommand(std::string_view command);
bool IsPictureCommand(std::string_view command);

// Whether an answer or a path can stand on a script line as the rest of
// it as it is: no line break, no "#", no spaces at its ends, not empty.
bool FitsOnAScriptLine(std::string_view text);

// An answer or a path as the rest of a script line: as it is where it fits
// and does not start with '"'; else in double quotes, with \\, \" and the
// line breaks \n and \r escaped. The parser gives the text back in Rest.
std::string ScriptText(std::string_view text);
