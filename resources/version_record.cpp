// The version record inside the program file, for a system without Windows
// resources: an ELF note with owner "TALVEN" and type 1 (NT_VERSION), so
// `readelf -n` lists it. Its data is the record as NUL-terminated
// "Name=Value" texts, in the order of resources/talven.rc, so `strings`
// and `readelf -p .note.talven.version` show it. Linked into the program
// itself, not into the form library, where nothing would pull it in.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resources/talven_version.h"

namespace {

using Entry = std::array<std::string_view, 2>;
constexpr Entry kEntries[] = {
    {"FILEVERSION", VersionInfo::NumbersText},
    {"PRODUCTVERSION", VersionInfo::NumbersText},
    {"FILEFLAGS", VersionInfo::FileFlags},
    {"FILEOS", VersionInfo::FileOS},
    {"FILETYPE", VersionInfo::FileType},
    {"StringFileInfo", "041103A4"},
    {"CompanyName", VersionInfo::CompanyName},
    {"FileDescription", VersionInfo::FileDescription},
    {"FileVersion", VersionInfo::FileVersion},
    {"InternalName", VersionInfo::InternalName},
    {"LegalCopyright", VersionInfo::LegalCopyright},
    {"LegalTrademarks", VersionInfo::LegalTrademarks},
    {"OriginalFilename", VersionInfo::OriginalFilename},
    {"ProductName", VersionInfo::ProductName},
    {"ProductVersion", VersionInfo::ProductVersion},
    {"Comments", VersionInfo::Comments},
    {"Translation", "0x0411, 932"},
};

constexpr std::size_t TextSize() {
  std::size_t size = 0;
  for (const Entry& e : kEntries) size += e[0].size() + 1 + e[1].size() + 1;
  return size;
}

// Note data is padded to a multiple of four bytes.
constexpr std::size_t kPaddedSize = (TextSize() + 3) / 4 * 4;

constexpr std::array<char, kPaddedSize> Text() {
  std::array<char, kPaddedSize> text{};
  std::size_t at = 0;
  for (const Entry& e : kEntries) {
    for (char c : e[0]) text[at++] = c;
    text[at++] = '=';
    for (char c : e[1]) text[at++] = c;
    text[at++] = '\0';
  }
  return text;
}

struct VersionNote {
  std::uint32_t nameSize = 7;  // "TALVEN" and its NUL
  std::uint32_t dataSize = TextSize();
  std::uint32_t type = 1;  // NT_VERSION
  char name[8] = "TALVEN";
  std::array<char, kPaddedSize> data = Text();
};

[[gnu::section(".note.talven.version"), gnu::used,
  gnu::aligned(4)]] constexpr VersionNote kVersionNote{};

}  // namespace
