// The non-blocking write loop the event record writes with: as much as the
// file takes now, what is left for later, and the errors that end it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/file_io.h"

namespace {

TEST(WriteAvailable, TakesWhatThePipeTakesNowAndSaysWhyItStopped) {
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_NONBLOCK), 0);
  fileio::UniqueFd reader(pipeFds[0]), writer(pipeFds[1]);
  const std::vector<char> data(4 << 20, 'd');
  std::size_t written = 0;

  // A full pipe: part of it now, the rest waits.
  EXPECT_EQ(fileio::WriteAvailable(writer.Get(), data.data(), data.size(), written),
            fileio::WriteNowStatus::kWouldBlock);
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, data.size());
  std::vector<char> sink(written);
  EXPECT_EQ(read(reader.Get(), sink.data(), sink.size()), ssize_t(written));

  // Room again: all of a short write.
  EXPECT_EQ(fileio::WriteAvailable(writer.Get(), data.data(), 100, written),
            fileio::WriteNowStatus::kAll);
  EXPECT_EQ(written, 100u);

  // The reader gone: an error, not a signal.
  const auto old = signal(SIGPIPE, SIG_IGN);
  reader.Reset();
  EXPECT_EQ(fileio::WriteAvailable(writer.Get(), data.data(), 100, written),
            fileio::WriteNowStatus::kFailed);
  EXPECT_EQ(errno, EPIPE);
  EXPECT_EQ(written, 0u);
  signal(SIGPIPE, old);
}

TEST(WriteAvailable, AFullDeviceFails) {
  const fileio::UniqueFd full(open("/dev/full", O_WRONLY | O_NONBLOCK));
  if (!full.Valid()) GTEST_SKIP() << "no /dev/full";
  std::size_t written = 1;
  EXPECT_EQ(fileio::WriteAvailable(full.Get(), "line\n", 5, written),
            fileio::WriteNowStatus::kFailed);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(written, 0u);
}

}  // namespace
