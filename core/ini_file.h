// Profile ("ini") files: sections in square brackets, "key=value" lines.
// Section and key names match without regard to ASCII case; blanks around
// names and values do not belong to them; lines starting with ";" are
// comments. Reading never fails (anything unreadable gives the default);
// writing saves the file by fileio::SaveFile or throws.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Files larger than this are not loaded: reading gives the defaults and
// writing refuses rather than allocate without bound.
inline constexpr std::size_t kMaxProfileFileSize = 1024 * 1024;

// A value text as the integer it stands for, or nullopt when it does not
// follow the syntax: leading spaces, then an optional sign and decimal digits
// within the int32 range, or "$" and hex digits up to FFFFFFFF (two's
// complement). A text longer than 2 characters that begins with "0x" or "0X"
// is read as "$" followed by the rest.
std::optional<std::int32_t> ParseProfileInteger(std::string_view text);

// The value of the first `key` in the first `section` of profile text, blanks
// trimmed; nullopt when the section or key is missing. Accepts LF and CRLF.
std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);

// `text` with `key` of `section` set to `value`: the existing line is replaced
// (keeping the key's spelling), or the key is added after the last key of the
// section, or the section and key are added at the end. Every other line is
// kept as it was; added lines use the file's line ending (CRLF or LF).
std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value);

class TIniFile {
 public:
  // Only records the path; the file is opened by each read or write.
  explicit TIniFile(std::string path) : path_(std::move(path)) {}

  const std::string& FileName() const { return path_; }

  // The key's value text (at most 1023 characters), or `def` when the file,
  // section or key is missing.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  // The key's value by ParseProfileInteger, or `def` when missing or invalid.
  int ReadInteger(const std::string& section, const std::string& key, int def) const;

  // Sets several keys of one section in one update of the file: read, change
  // and replace it while holding an exclusive lock on it (fileio::UpdateLock,
  // waiting up to kUpdateLockWait for other writers), so that programs
  // writing at the same time each leave all their keys and none loses
  // another's. The file is saved by fileio::SaveFile (a symbolic link is
  // followed; where the file cannot be replaced safely it is written in place
  // once the space is reserved). Throws std::runtime_error("<path>
  // に書き込めません") when the file cannot be written; the old file is then
  // whole.
  void WriteValues(const std::string& section,
                   const std::vector<std::pair<std::string, std::string>>& values);
  // Keys of several sections, in the same one update.
  struct SectionValues {
    std::string section;
    std::vector<std::pair<std::string, std::string>> values;
  };
  void WriteSections(const std::vector<SectionValues>& sections);
  // One key, as WriteValues.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);

  static constexpr std::chrono::milliseconds kUpdateLockWait{3000};

 private:
  std::string path_;
};
