// Reading a script line by line from a file in pieces: lines across the
// pieces, the last line without a line break, a UTF-8 byte-order mark at
// the start, a line too long to hold, and a second run from the start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/strokes_file.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> LinesOf(const std::string& content, int runs = 1) {
  const TTempDir temp("talven_lines");
  std::ofstream(temp.PathOf("s.txt"), std::ios::binary) << content;
  const fileio::UniqueFd fd(::open(temp.PathOf("s.txt").c_str(), O_RDONLY));
  TScriptLines lines(fd.Get());
  std::vector<std::string> got;
  for (int run = 0; run < runs; ++run) {
    lines.Rewind();
    std::string line;
    while (lines.Next(line)) got.push_back(line);
  }
  return got;
}

TEST(ScriptLines, GiveEveryLineAsItStands) {
  const std::string wide(100'000, 'w');  // longer than one read
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"no final line break", "a\nb", {"a", "b"}},
      {"blank lines", "\n\na\n\n", {"", "", "a", ""}},
      {"a byte-order mark",
       "\xEF\xBB\xBF# TALVEN strokes\n\xEF\xBB\xBFx\n",
       {"# TALVEN strokes", "\xEF\xBB\xBFx"}},
      {"lines across reads", "1\n" + wide + "\n2\n" + wide, {"1", wide, "2", wide}},
      {"carriage returns stay for the parser", "a\r\nb\r\n", {"a\r", "b\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LinesOf(c.content), c.lines);
  }
  std::vector<std::string> twice = {"x", "y", "x", "y"};
  EXPECT_EQ(LinesOf("\xEF\xBB\xBFx\ny\n", 2), twice) << "a second run from the start";
}

TEST(ScriptLines, ALineTooLongToHoldIsRefused) {
  const std::string content =
      "# TALVEN strokes\n" + std::string(TScriptLines::kMaxLine + 70'000, 'x');
  EXPECT_THROW(LinesOf(content), std::length_error);
  EXPECT_EQ(LinesOf(std::string(TScriptLines::kMaxLine, 'y')).size(), 1u);
}

}  // namespace
