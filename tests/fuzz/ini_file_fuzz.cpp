// Feeds arbitrary bytes to the profile integer parser and, as file text, to
// the key lookup and the key update; an update must read back what it wrote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ParseProfileInteger(bytes);
  if (auto value = FindProfileValue(bytes, "WINDOW", "TOP")) ParseProfileInteger(*value);
  const std::string updated = SetProfileValue(bytes, "window", "top", "-20");
  if (FindProfileValue(updated, "WINDOW", "TOP") != "-20") std::abort();
  if (FindProfileValue(updated, "OTHER", "KEY") != FindProfileValue(bytes, "OTHER", "KEY")) {
    std::abort();
  }
  return 0;
}
