// Several keys written as one update of the settings file, and programs
// updating the one file at the same time.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/file_lock.h"
#include "core/ini_file.h"
#include "tests/support/temp_dir.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The key each concurrent writer counts its rounds in.
std::string CountKey(int writer) {
  std::string key = "N";
  key += std::to_string(writer);
  return key;
}

TEST(IniUpdate, WriteValuesSetsEveryKeyInOneWrite) {
  const TTempDir temp("talven_update");
  const std::string path = temp.PathOf("TALVEN.ini");
  TIniFile ini(path);
  ini.WriteValues("WINDOW", {{"TOP", "30"}, {"LEFT", "30"}, {"WIDTH", "588"}, {"HEIGHT", "464"}});
  EXPECT_EQ(ReadText(path), "[WINDOW]\nTOP=30\nLEFT=30\nWIDTH=588\nHEIGHT=464\n");
  std::ofstream(path) << "[User]\nNAME=x\n[window]\r\nleft=1\r\n[Last]\n";
  ini.WriteValues("WINDOW", {{"TOP", "-5"}, {"LEFT", "7"}});
  EXPECT_EQ(ReadText(path), "[User]\nNAME=x\n[window]\r\nleft=7\r\nTOP=-5\n[Last]\n");
  EXPECT_EQ(temp.Names(), std::vector<std::string>{"TALVEN.ini"});
}

// A failed first write leaves no file behind, though the lock made one.
TEST(IniUpdate, AFailedFirstWriteLeavesNoFile) {
  const TTempDir temp("talven_update");
  const std::string path = temp.PathOf("TALVEN.ini");
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4, 4};  // a full disk after 4 bytes
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      TIniFile(path).WriteValues("WINDOW", {{"TOP", "1"}});
    } catch (const std::runtime_error& e) {
      _exit(std::string(e.what()) == path + " に書き込めません" ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(temp.Names(), std::vector<std::string>{});
}

// Writers in separate processes, many rounds at once. Each round writes a
// whole record (the four values equal) and counts its own key up. At every
// moment the file holds one whole record and the other section; at the end
// no writer's update is lost.
TEST(IniUpdate, ConcurrentWritersNeverMixOrLoseUpdates) {
  const TTempDir temp("talven_update");
  const std::string path = temp.PathOf("TALVEN.ini");
  std::ofstream(path) << "[USER]\nNAME=x\n";
  constexpr int kWriters = 6, kRounds = 25;
  pid_t children[kWriters];
  for (int w = 0; w < kWriters; ++w) {
    children[w] = fork();
    if (children[w] == 0) {
      try {
        for (int r = 1; r <= kRounds; ++r) {
          const std::string v = std::to_string(w * 1000 + r);
          TIniFile(path).WriteValues("WINDOW", {{"TOP", v},
                                                {"LEFT", v},
                                                {"WIDTH", v},
                                                {"HEIGHT", v},
                                                {CountKey(w), std::to_string(r)}});
        }
      } catch (...) {
        _exit(1);
      }
      _exit(0);
    }
  }
  // Whether a file text holds the other section and one whole record.
  const auto whole = [](const std::string& text) {
    const auto top = FindProfileValue(text, "WINDOW", "TOP");
    return FindProfileValue(text, "USER", "NAME") == "x" && top &&
           FindProfileValue(text, "WINDOW", "LEFT") == top &&
           FindProfileValue(text, "WINDOW", "WIDTH") == top &&
           FindProfileValue(text, "WINDOW", "HEIGHT") == top;
  };
  int running = kWriters, looks = 0, torn = 0;
  while (running > 0) {
    const std::string text = ReadText(path);
    if (text.find("[WINDOW]") != std::string::npos) {
      ++looks;
      if (!whole(text)) ++torn;
    }
    int status = 0;
    const pid_t done = waitpid(-1, &status, WNOHANG);
    if (done > 0) {
      --running;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
  }
  EXPECT_EQ(torn, 0) << "of " << looks << " looks";
  const std::string text = ReadText(path);
  EXPECT_TRUE(whole(text)) << text;
  for (int w = 0; w < kWriters; ++w)
    EXPECT_EQ(FindProfileValue(text, "WINDOW", CountKey(w)), std::to_string(kRounds))
        << "writer " << w << " lost an update:\n"
        << text;
  EXPECT_EQ(temp.Names(), std::vector<std::string>{"TALVEN.ini"});
}

// A writer waits for the lock another holds; one that may not wait long
// enough goes on without it.
TEST(IniUpdate, AWriterWaitsForTheLock) {
  const TTempDir temp("talven_update");
  const std::string path = temp.PathOf("TALVEN.ini");
  std::ofstream(path) << "[WINDOW]\nTOP=1\n";
  using std::chrono::milliseconds;
  std::optional<fileio::UpdateLock> held(std::in_place, path, milliseconds(0));
  ASSERT_TRUE(held->Held());
  EXPECT_FALSE(fileio::UpdateLock(path, milliseconds(50)).Held());
  std::chrono::steady_clock::duration waited{};
  bool got = false;
  std::thread writer([&] {
    const auto start = std::chrono::steady_clock::now();
    got = fileio::UpdateLock(path, milliseconds(5000)).Held();
    waited = std::chrono::steady_clock::now() - start;
  });
  std::this_thread::sleep_for(milliseconds(300));
  held.reset();
  writer.join();
  EXPECT_TRUE(got);
  EXPECT_GE(waited, milliseconds(250));
}

}  // namespace
