// Feeds arbitrary bytes, line by line, to the replay-script parser, as a
// strokes file reaches it; every pointer line it takes is kept in a stroke
// record and must read back as the same line. The whole input, taken as a
// path, must stand on one line and read back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/replay_script.h"
#include "core/stroke_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TScriptParser parser;
  TStrokeRecord record;
  std::vector<std::string> kept;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    try {
      if (const auto line = parser.Parse(text.substr(at, end - at))) {
        if (IsPointerCommand(line->Command)) {
          record.AddPointer(line->Command, line->X, line->Y, line->Pointer);
          kept.push_back(PointerLine(line->Command, line->X, line->Y, line->Pointer));
        } else {
          record.AddLine(line->Command + ' ' + line->Rest);
          kept.push_back(line->Command + ' ' + line->Rest);
        }
      }
    } catch (const TScriptError&) {
    }
    at = end + 1;
  }
  TStrokeRecord::TReader reader = record.Read();
  TStrokeRecord::TStep step;
  for (const std::string& line : kept)
    if (!reader.Next(step) || TStrokeRecord::Line(step) != line) std::abort();
  if (reader.Next(step)) std::abort();
  if (!text.empty()) {
    const std::string written = "paste " + ScriptText(text) + " # a comment";
    TScriptParser again;
    const auto line = again.Parse(written);
    if (written.find_first_of("\r\n") != std::string::npos || !line || line->Rest != text)
      std::abort();
  }
  return 0;
}
