// The strokes file: a sheet's kept strokes as a talven-replay script that
// starts with kStrokesHeading, with the pictures its lines name in a folder
// of its own beside it (see picture_folder.h).
//
// A save replaces the set whole or not at all: the pictures go into a new
// folder first and are flushed, then the script is written, streamed line
// by line, and renamed over the old one (fileio::SaveFile); only then are
// the folders of earlier saves of that name removed. Whatever stops a save -
// a kill, a full disk, another program saving the same name - the file is
// the old script with its old pictures or the new one with its new ones.
// POSIX only; no GUI header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/file_io.h"
#include "core/stroke_record.h"

inline constexpr std::string_view kStrokesHeading = "# TALVEN strokes";

// A flock() on a directory, which saves of strokes files take exclusively
// while they replace a script and remove the old pictures, and a reader
// shared from before it opens a script until it has read its pictures: no
// reader finds the script it opened without its pictures.
class TDirectoryLock {
 public:
  TDirectoryLock(const std::string& dirPath, bool shared);
  // -1 when the directory could not be opened (nothing is locked then).
  int Get() const { return fd_.Get(); }

 private:
  fileio::UniqueFd fd_;
};

// Saves `record` at `path`. Throws "ﾌｧｲﾙ <path> を作成できません" when no
// file or folder can be made there and the BMP writer's messages, with
// everything as it was before.
void SaveStrokesFile(const std::string& path, const TStrokeRecord& record);

// Test hook: called with each step of a save's commit - 0 once the
// pictures are flushed, 1 once the script replaced the old one.
extern void (*strokesSaveTestStep)(int step);

// Reads a script's lines from an open file in pieces, so that a file of any
// length costs no more than its longest line. A UTF-8 byte-order mark at
// its start is no part of the first line.
class TScriptLines {
 public:
  // Lines longer than this are refused.
  static constexpr std::size_t kMaxLine = std::size_t{1} << 20;

  explicit TScriptLines(int fd) : fd_(fd) {}
  // The next line without its line break; false at the end. Throws
  // std::length_error for a line that is too long and std::runtime_error
  // "ｽﾄﾘｰﾑからの読み込みｴﾗｰ" when the file cannot be read.
  bool Next(std::string& line);
  // Starts again from the file's start.
  void Rewind();

 private:
  int fd_;
  std::string buffer_;
  std::size_t at_ = 0;
  std::uint64_t offset_ = 0;
  bool first_ = true;
  bool ended_ = false;
};
