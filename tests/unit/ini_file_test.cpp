/*
 * Checks how TIniFile reads and rewrites a settings file, along with the free functions beneath it
 * that parse an integer and find or set a value in a text. The fixture tests put raw bytes into a
 * file in a temporary directory, act through TIniFile, then compare the returned value or the
 * whole file byte for byte. Line ends, blanks and key order are therefore part of what is checked.
 * The tests without the fixture call the free functions on plain strings and touch no file.
 */
#include "core/ini_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Every test gets its own fixture object and starts with no file at path_, which the tests of
// missing and fresh files rely on.
class IniFileTest : public ::testing::Test {
 protected:
  // The stream is a temporary, so it is flushed and closed when the statement ends and the next
  // read sees the full text. Opening truncates, so each call replaces the whole file; binary mode
  // keeps "\r\n" as given.
  void Put(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Directory order is unspecified. The callers expect a single entry, so the names are not
  // sorted.
  std::vector<std::string> DirectoryEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    return names;
  }

  // Must stay the first member: dir_ and path_ are initialised from it, in declaration order.
  TTempDir temp_{"talven_ini"};
  const fs::path dir_ = temp_.Path();
  const std::string path_ = temp_.PathOf("TALVEN.ini");
};

// Each value text as it would stand after "WIDTH=" in the file, and what
// ReadInteger makes of it with a default of 588.
struct IntegerCase {
  const char* text;
  int expected;
};

// Hex covers all 32 bits and wraps to negative, so "$80000000" is the smallest int, while decimal
// "2147483648" is out of range and gives the default. The smallest int is spelled -2147483647 - 1
// because the literal 2147483648 does not fit an int. No accepted row expects 588, so that result
// means the text was refused.
const IntegerCase kIntegerCases[] = {
    {"0x300", 768},
    {"0X300", 768},
    {"$300", 768},
    {"$ff", 255},
    {"+15", 15},
    {"-20", -20},
    {"0", 0},
    {"-0", 0},
    {"007", 7},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"$7FFFFFFF", 2147483647},
    {"$80000000", -2147483647 - 1},
    {"$FFFFFFFF", -1},
    {"0xffffffff", -1},
    {"$000000001", 1},  // the limit is on the value, not on the digit count
    {"   42", 42},      // blanks around a value are not part of it
    {"abc", 588},
    {"464px", 588},
    {"0x", 588},
    {"$", 588},
    {"+", 588},
    {"-", 588},
    {"-0x10", 588},
    {"-$10", 588},
    {"+$10", 588},
    {"2147483648", 588},
    {"-2147483649", 588},
    {"99999999999999999999", 588},
    {"$100000000", 588},
    {"0x100000000", 588},
    {"$12G", 588},
    {"1 2", 588},
    {"1.5", 588},
    {"1e3", 588},
    {"", 588},
};

TEST_F(IniFileTest, ReadIntegerFollowsTheIntegerSyntax) {
  for (const IntegerCase& c : kIntegerCases) {
    Put(std::string("[WINDOW]\nWIDTH=") + c.text + "\n");
    EXPECT_EQ(TIniFile(path_).ReadInteger("WINDOW", "WIDTH", 588), c.expected)
        << "value text \"" << c.text << "\"";
  }
}

// The parser alone is stricter than a read through the file, where blanks and tabs around the
// value are trimmed before parsing.
TEST(IniProfileInteger, SpacesAndPrefixPosition) {
  EXPECT_EQ(ParseProfileInteger("  -20"), -20);
  EXPECT_EQ(ParseProfileInteger(" $10"), 16);
  EXPECT_EQ(ParseProfileInteger("   "), std::nullopt);
  EXPECT_EQ(ParseProfileInteger("\t5"), std::nullopt);    // only spaces are skipped
  EXPECT_EQ(ParseProfileInteger("5 "), std::nullopt);     // nothing may follow
  EXPECT_EQ(ParseProfileInteger(" 0x10"), std::nullopt);  // "0x" only at the very start
  EXPECT_EQ(ParseProfileInteger("0x 1"), std::nullopt);
  EXPECT_EQ(ParseProfileInteger("- 5"), std::nullopt);
}

TEST_F(IniFileTest, NamesMatchWithoutCaseAndBlanksAreTrimmed) {
  Put("[window]\ntop=15\n  Left =  -20  \nWidth\t=\t0x300\t\n");
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadInteger("WINDOW", "TOP", 30), 15);
  EXPECT_EQ(ini.ReadInteger("WINDOW", "LEFT", 30), -20);
  // This passes only if the tabs are removed first, since the parser itself refuses a leading tab.
  EXPECT_EQ(ini.ReadInteger("WINDOW", "WIDTH", 588), 768);
  EXPECT_EQ(ini.ReadString("Window", "left", "x"), "-20");
}

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefault) {
  // The object is made before the file exists and must still see what is put there later, so it
  // may not keep the content it found at first.
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadInteger("WINDOW", "TOP", 30), 30);
  EXPECT_EQ(ini.ReadString("WINDOW", "TOP", "def"), "def");
  EXPECT_FALSE(fs::exists(path_)) << "reading must not create the file";

  // Near misses for TOP in [WINDOW]: the key in the sections before and after, in a comment, and
  // on a line without "=".
  Put("[OTHER]\nTOP=1\n[WINDOW]\nLEFT=2\n; TOP=3\nTOP 4\n[NEXT]\nTOP=5\n");
  EXPECT_EQ(ini.ReadInteger("WINDOW", "TOP", 30), 30);
  EXPECT_EQ(ini.ReadInteger("NOWHERE", "LEFT", 30), 30);
  EXPECT_EQ(ini.ReadInteger("WINDOW", "LEFT", 30), 2);
  // A key that is present with an empty value reads as empty text, not as the default.
  Put("[WINDOW]\nTOP=\n");
  EXPECT_EQ(ini.ReadString("WINDOW", "TOP", "def"), "");
  // Empty text is not an integer, so here the default does apply.
  EXPECT_EQ(ini.ReadInteger("WINDOW", "TOP", 30), 30);
}

TEST_F(IniFileTest, ReadsCrlfFilesAndFilesWithoutFinalLineEnd) {
  Put("[WINDOW]\r\nTOP=15\r\nLEFT=-20\r\nWIDTH=$300");
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadString("WINDOW", "TOP", ""), "15");
  EXPECT_EQ(ini.ReadInteger("WINDOW", "LEFT", 30), -20);
  EXPECT_EQ(ini.ReadInteger("WINDOW", "WIDTH", 588), 768);
}

TEST_F(IniFileTest, LongValuesAreCutAt1023Characters) {
  Put("[S]\nK=" + std::string(2000, 'v') + "\n");
  EXPECT_EQ(TIniFile(path_).ReadString("S", "K", ""), std::string(1023, 'v'));
}

TEST_F(IniFileTest, OversizedFileReadsAsDefaultsAndIsNotReplaced) {
  // The filler alone is as long as the limit, so the lines around it push the file over.
  const std::string big = "[WINDOW]\nTOP=15\n;" + std::string(kMaxProfileFileSize, 'x') + "\n";
  Put(big);
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadInteger("WINDOW", "TOP", 30), 30);
  // A write has to keep the other lines; replacing a file whose text was not taken in would lose
  // them.
  EXPECT_THROW(ini.WriteInteger("WINDOW", "TOP", 1), std::runtime_error);
  EXPECT_EQ(Contents(), big);
}

TEST_F(IniFileTest, FreshFileHoldsTheKeysInWriteOrder) {
  TIniFile ini(path_);
  ini.WriteInteger("WINDOW", "TOP", 30);
  ini.WriteInteger("WINDOW", "LEFT", 30);
  ini.WriteInteger("WINDOW", "WIDTH", 588);
  ini.WriteInteger("WINDOW", "HEIGHT", 464);
  EXPECT_EQ(Contents(), "[WINDOW]\nTOP=30\nLEFT=30\nWIDTH=588\nHEIGHT=464\n");
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"TALVEN.ini"}) << "temporary file left";
}

TEST_F(IniFileTest, WriteThenReadBack) {
  TIniFile ini(path_);
  for (int value : {0, -1, 768, 2147483647, -2147483647 - 1}) {
    ini.WriteInteger("WINDOW", "LEFT", value);
    EXPECT_EQ(ini.ReadInteger("WINDOW", "LEFT", 30), value);
  }
  ini.WriteString("WINDOW", "NAME", "  a b  ");
  EXPECT_EQ(ini.ReadString("WINDOW", "NAME", ""), "a b");
  // Blanks are stored as given and trimmed only on reading.
  EXPECT_EQ(Contents(), "[WINDOW]\nLEFT=-2147483648\nNAME=  a b  \n");
}

TEST_F(IniFileTest, WritingChangesOnlyItsOwnKey) {
  Put("; settings\n[Other]\nTOP=1\n\n[window]\ntop = 5\nleft=6 ; note\n\n[Last]\nX=y\n");
  TIniFile ini(path_);
  // The key keeps its spelling in the file, but the blanks around "=" go: "top = 5" becomes
  // "top=-7".
  ini.WriteInteger("WINDOW", "TOP", -7);
  EXPECT_EQ(Contents(),
            "; settings\n[Other]\nTOP=1\n\n[window]\ntop=-7\nleft=6 ; note\n\n[Last]\nX=y\n");
  // A new key goes after the section's last non-blank line, ahead of the blank line that separates
  // it from [Last].
  ini.WriteInteger("WINDOW", "HEIGHT", 464);
  EXPECT_EQ(Contents(),
            "; settings\n[Other]\nTOP=1\n\n[window]\ntop=-7\nleft=6 ; note\nHEIGHT=464\n\n"
            "[Last]\nX=y\n");
  ini.WriteInteger("NEW", "K", 1);
  EXPECT_EQ(Contents(),
            "; settings\n[Other]\nTOP=1\n\n[window]\ntop=-7\nleft=6 ; note\nHEIGHT=464\n\n"
            "[Last]\nX=y\n[NEW]\nK=1\n");
}

TEST_F(IniFileTest, WritingKeepsCrlfAndCompletesAnUnterminatedLastLine) {
  Put("[WINDOW]\r\nTOP=1\r\nLEFT=2");
  TIniFile ini(path_);
  // WIDTH is written first, while "LEFT=2" still has no line end; that line must get its "\r\n"
  // before the new one follows.
  ini.WriteInteger("WINDOW", "WIDTH", 588);
  ini.WriteInteger("WINDOW", "TOP", 30);
  EXPECT_EQ(Contents(), "[WINDOW]\r\nTOP=30\r\nLEFT=2\r\nWIDTH=588\r\n");
}

TEST_F(IniFileTest, WritingKeepsThePermissionsOfTheOldFile) {
  Put("[WINDOW]\nTOP=1\n");
  // Mode 0640 differs from the 0644 a new file gets under a umask of 022, so a replacement that
  // dropped the old mode would show.
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  TIniFile(path_).WriteInteger("WINDOW", "TOP", 2);
  EXPECT_EQ(fs::status(path_).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // The umask belongs to the whole process, so it is fixed for the one write that creates the file
  // (0666 without 022 is 0644) and then put back.
  const mode_t old_mask = umask(022);
  fs::remove(path_);
  TIniFile(path_).WriteInteger("WINDOW", "TOP", 3);
  umask(old_mask);
  EXPECT_EQ(fs::status(path_).permissions(), fs::perms(0644));
}

TEST_F(IniFileTest, UnwritablePathThrowsWithTheFullPath) {
  std::ofstream(dir_ / "plain_file") << "x";
  const std::string paths[] = {
      (dir_ / "no_such_dir" / "TALVEN.ini").string(),  // missing directory
      (dir_ / "plain_file" / "TALVEN.ini").string(),   // parent is a file
      dir_.string(),                                   // the path is a directory
  };
  for (const std::string& path : paths) {
    // Made outside the try block: a bad path may only fail on writing, not here.
    TIniFile ini(path);
    try {
      ini.WriteInteger("WINDOW", "TOP", 30);
      ADD_FAILURE() << "no exception for " << path;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), path + " に書き込めません");
    }
  }
  // The failed writes must leave nothing behind, nor create the missing directory.
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"plain_file"});
}

TEST(IniProfileText, RoundTripsThroughFindProfileValue) {
  const std::string inputs[] = {
      "",
      "\n",
      "[S]",
      "[s]\nk",
      "junk\n[S]\n[T]\nk=1\n",
      "[S]\r\nk=\r\n",
      "[\x0e\r\n[T]\nk=\r",  // found by the fuzzer: a lone "\r" ends the file
  };
  for (const std::string& input : inputs) {
    const std::string output = SetProfileValue(input, "S", "K", "v");
    EXPECT_EQ(FindProfileValue(output, "S", "K"), "v") << "from \"" << input << "\"";
    // Setting a key in S must leave T alone; where the input has no such key, it must still be
    // absent afterwards.
    EXPECT_EQ(FindProfileValue(output, "T", "k"), FindProfileValue(input, "T", "k"));
  }
}

}  // namespace
