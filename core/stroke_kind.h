// What a stroke's kind means for the writing hand: how the brush leaves the
// paper at its end, and whether it turns a corner (折れ) on the way.
#pragma once

#include <string_view>

enum class TStrokeEnding {
  Tome,        // とめ: the brush stops and is lifted where it rests
  Hane,        // はね: stops, then flicks off along the hook
  HaraiLeft,   // 左はらい: sweeps off down and to the left, speeding up
  HaraiRight,  // 右はらい: presses, then sweeps off flat to the right
  HaraiUp,     // はらい up and to the right (㇀)
  Ten,         // 点: a short pressed dot
};

struct TStrokeShape {
  TStrokeEnding Ending = TStrokeEnding::Tome;
  bool Turns = false;  // a 折れ: the brush stops at a corner and sets off anew
  friend bool operator==(const TStrokeShape&, const TStrokeShape&) = default;
};

// The shape of a kind as the data names it: its first CJK stroke character
// decides ("㇆/㇚" is read as ㇆, "㇐a" as ㇐). A kind that names no CJK
// stroke is a plain とめ.
TStrokeShape StrokeShapeOf(std::string_view kind);
// The ending's name: "とめ", "はね", "左はらい", "右はらい", "はらい", "点".
std::string_view EndingName(TStrokeEnding ending);
