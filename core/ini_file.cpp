/*
 * Parses and edits profile text in memory, and wraps that in whole-file loads and rewrites.
 * ForEachLine cuts the text into lines and ParseLine classifies each one; lookup and edit are both
 * built on this pair, so they agree on which section and key match. A read loads the file again on
 * each call and falls back to the default when loading or lookup yields nothing. A write applies
 * its changes one after another to a single loaded text and saves the result once.
 */
#include "core/ini_file.h"

#include <sys/stat.h>

#include <stdexcept>

#include "core/file_io.h"
#include "core/file_lock.h"

namespace {

// Values are read through a 1024-byte buffer, terminator included.
constexpr std::size_t kMaxValueLength = 1023;

// Strips spaces and tabs only, and returns a view into the same characters; all-blank input gives
// an empty view.
std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Bytes outside A to Z pass through unchanged whatever the locale, so non-ASCII names must match
// byte for byte.
char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Offsets into the whole text, so an edit can splice around a line. In "a=1\r\nb=2" the first line
// has begin 0, end 3 and next 5.
struct Line {
  std::size_t begin;  // first character
  std::size_t end;    // past the content, before "\r\n" or "\n"
  std::size_t next;   // first character of the following line
};

// Calls visit(line, content) for each line until it returns false.
template <class Visit>
void ForEachLine(std::string_view text, Visit visit) {
  std::size_t pos = 0;
  // Text that ends in a newline gives no extra empty line after it, and empty text gives no visit
  // at all.
  while (pos < text.size()) {
    const std::size_t newline = text.find('\n', pos);
    Line line{pos, newline == std::string_view::npos ? text.size() : newline, 0};
    line.next = newline == std::string_view::npos ? text.size() : newline + 1;
    if (line.end > line.begin && text[line.end - 1] == '\r') --line.end;
    if (!visit(line, text.substr(line.begin, line.end - line.begin))) return;
    pos = line.next;
  }
}

enum class LineKind { kOther, kSection, kKey };

// Both views point into the text that was parsed, which must outlive them.
struct ParsedLine {
  LineKind kind = LineKind::kOther;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed
};

// Blank lines, ";" comments and lines without "=" are kOther: kept on
// writing, ignored on reading.
ParsedLine ParseLine(std::string_view content) {
  const std::string_view t = Trim(content);
  if (t.empty() || t[0] == ';') return {};
  if (t[0] == '[') {
    // Text after "]" is ignored; without a "]" the rest of the line is the name.
    const std::size_t close = t.find(']');
    return {LineKind::kSection,
            Trim(t.substr(1, close == std::string_view::npos ? t.npos : close - 1)),
            {}};
  }
  // The first "=" splits the line, so "a=b=c" is key "a" with value "b=c".
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return {};
  return {LineKind::kKey, Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

std::optional<std::int32_t> ParseHex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (AsciiLower(c) >= 'a' && AsciiLower(c) <= 'f') {
      digit = AsciiLower(c) - 'a' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + static_cast<std::uint64_t>(digit);
    // Checking after every digit keeps the value within 32 bits before the next multiplication, so
    // the 64-bit arithmetic cannot overflow however long the text is.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  // The bits are reinterpreted as signed: FFFFFFFF gives -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // The bound is one above the int32 maximum so that "-2147483648" gets through; the check after
    // the sign is applied rejects the same digits without a minus.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Reading treats kMissing and kFailed alike, but a write may start from nothing on kMissing and
// must stop on kFailed.
enum class LoadResult { kLoaded, kMissing, kFailed };

// Reads a regular file of at most kMaxProfileFileSize bytes.
LoadResult LoadFile(const std::string& path, std::string& contents) {
  struct stat info {};
  fileio::OpenStatus status;
  const fileio::UniqueFd fd = fileio::OpenRegularForReading(path, info, status);
  if (status == fileio::OpenStatus::kMissing) return LoadResult::kMissing;
  if (!fd.Valid() || static_cast<std::uint64_t>(info.st_size) > kMaxProfileFileSize)
    return LoadResult::kFailed;
  // The file may grow after fstat, so read at most one byte past the limit.
  contents.resize(kMaxProfileFileSize + 1);
  const ssize_t n = fileio::ReadFull(fd.Get(), contents.data(), contents.size());
  // A count past the limit means the file outgrew the size checked above. The partial contents are
  // dropped, so callers see either the whole file or nothing.
  if (n < 0 || static_cast<std::size_t>(n) > kMaxProfileFileSize) {
    contents.clear();
    return LoadResult::kFailed;
  }
  contents.resize(static_cast<std::size_t>(n));
  return LoadResult::kLoaded;
}

}  // namespace

std::optional<std::int32_t> ParseProfileInteger(std::string_view text) {
  // This test runs before spaces are skipped, so "0x10" gives 16 while " 0x10" reaches
  // ParseDecimal and is rejected at the "x".
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return ParseHex(text.substr(2));
  }
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  text.remove_prefix(start);
  if (text[0] == '$') return ParseHex(text.substr(1));
  return ParseDecimal(text);
}

std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key) {
  std::optional<std::string> found;
  bool in_section = false;
  bool section_seen = false;
  ForEachLine(text, [&](const Line&, std::string_view content) {
    const ParsedLine parsed = ParseLine(content);
    if (parsed.kind == LineKind::kSection) {
      if (section_seen) return false;  // only the first matching section counts
      // Keys ahead of the first header belong to no section, since in_section starts false and
      // only a matching header sets it.
      in_section = section_seen = EqualsIgnoringCase(parsed.name, section);
    } else if (parsed.kind == LineKind::kKey && in_section &&
               EqualsIgnoringCase(parsed.name, key)) {
      // Copied out because parsed.value is a view into text. A key with nothing after "=" yields
      // an empty string, not nullopt, so ReadString returns that rather than its default.
      found = std::string(parsed.value);
      return false;
    }
    return true;
  });
  return found;
}

std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value) {
  // The first line's ending decides for the whole text; with no newline at all, LF is used.
  const std::size_t first_newline = text.find('\n');
  const std::string_view eol =
      (first_newline != text.npos && first_newline > 0 && text[first_newline - 1] == '\r') ? "\r\n"
                                                                                           : "\n";
  bool in_section = false;
  bool section_seen = false;
  std::optional<Line> replace;     // the key's line, when present
  std::optional<std::size_t> add;  // after the section's header or last key
  ForEachLine(text, [&](const Line& line, std::string_view content) {
    const ParsedLine parsed = ParseLine(content);
    if (parsed.kind == LineKind::kSection) {
      if (section_seen) return false;
      in_section = section_seen = EqualsIgnoringCase(parsed.name, section);
      // Starting right after the header gives a section without keys a place for its first one.
      if (in_section) add = line.next;
    } else if (parsed.kind == LineKind::kKey && in_section) {
      if (EqualsIgnoringCase(parsed.name, key)) {
        replace = line;
        return false;
      }
      // Moves only past keys, so blank lines and comments closing the section stay below the new
      // key. Adding y=2 to section a of "[a]\nx=1\n\n[b]\n" moves the offset from 4 to 8 and gives
      // "[a]\nx=1\ny=2\n\n[b]\n".
      add = line.next;
    }
    return true;
  });

  std::string result;
  result.reserve(text.size() + section.size() + key.size() + value.size() + 8);
  if (replace) {
    // Keep the key's spelling from the file; the rest of the line is rebuilt.
    const std::string_view old_key =
        ParseLine(text.substr(replace->begin, replace->end - replace->begin)).name;
    result.append(text.substr(0, replace->begin));
    result.append(old_key).append("=").append(value);
    // Resuming at end rather than next keeps the line's own terminator: "  Key = 1\r\n" set to 5
    // becomes "Key=5\r\n".
    result.append(text.substr(replace->end));
    return result;
  }
  const std::size_t at = add.value_or(text.size());
  result.append(text.substr(0, at));
  // End an unterminated last line first; a "\r" already there becomes part of
  // its CRLF rather than part of its value.
  if (at > 0 && text[at - 1] != '\n') result.append(text[at - 1] == '\r' ? "\n" : eol);
  // An empty add means no header matched, so the section is created here at the end of the text.
  if (!add) result.append("[").append(section).append("]").append(eol);
  result.append(key).append("=").append(value).append(eol);
  result.append(text.substr(at));
  return result;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  std::string contents;
  std::string value = def;
  if (LoadFile(path_, contents) == LoadResult::kLoaded) {
    if (auto found = FindProfileValue(contents, section, key)) value = std::move(*found);
  }
  // The limit counts bytes and applies to def as well as to a value from the file.
  if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
  return value;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  return ParseProfileInteger(ReadString(section, key, "")).value_or(def);
}

void TIniFile::WriteValues(const std::string& section,
                           const std::vector<std::pair<std::string, std::string>>& values) {
  WriteSections({{section, values}});
}

void TIniFile::WriteSections(const std::vector<SectionValues>& sections) {
  // Must come before LoadFile: if the text were loaded first, another writer could save in between
  // and this update would overwrite its keys with stale text.
  fileio::UpdateLock lock(path_, kUpdateLockWait);
  // A file that exists but cannot be read whole (too large, not a regular
  // file, no permission) is not rewritten: its contents would be lost.
  std::string text;
  const LoadResult loaded = LoadFile(path_, text);
  // Each pass edits the previous pass's result, so a key listed twice ends with its last value.
  // For a missing file the text starts empty and the passes build it from scratch.
  for (const SectionValues& each : sections)
    for (const auto& [key, value] : each.values)
      text = SetProfileValue(text, each.section, key, value);
  // The || skips SaveFile after a failed load, so the text built from nothing never reaches the
  // disk; both failures share the cleanup and the exception.
  if (loaded == LoadResult::kFailed || fileio::SaveFile(path_, text.size(), [&](int fd) {
                                         return fileio::WriteAll(fd, text.data(), text.size());
                                       }) != fileio::SaveStatus::kSaved) {
    lock.RemoveCreated(path_);
    throw std::runtime_error(path_ + " に書き込めません");
  }
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  WriteValues(section, {{key, value}});
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  // ParseDecimal accepts the decimal text written here, minus sign included, so ReadInteger gets
  // the same number back.
  WriteString(section, key, std::to_string(value));
}
