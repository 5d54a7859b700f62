/*
 * Saving walks the record three times: once to write the pictures and learn their names, once to
 * add up the script's length, and once to write it. The last two walks share one line generator,
 * so the length announced matches the bytes written. Reading goes the other way, cutting lines out
 * of a buffer refilled piece by piece at an offset of its own.
 */
#include "core/strokes_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/picture_folder.h"
#include "core/replay_script.h"

void (*strokesSaveTestStep)(int step) = nullptr;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kReadBytes = 1 << 16;

[[noreturn]] void FailCreate(const std::string& path) {
  throw std::runtime_error("ﾌｧｲﾙ " + path + " を作成できません");
}

[[noreturn]] void FailWrite() {
  throw std::runtime_error("ｽﾄﾘｰﾑへの書き込みｴﾗｰ");
}

void TestStep(int step) {
  if (strokesSaveTestStep) strokesSaveTestStep(step);
}

// The script's lines one after another, each step's line with the picture
// names `names` gives (by picture number, from 1).
template <class Each>
void ForEachLine(const TStrokeRecord& record, const std::vector<std::string>& names, Each each) {
  each(std::string(kStrokesHeading));
  TStrokeRecord::TReader reader = record.Read();
  TStrokeRecord::TStep step;
  while (reader.Next(step)) {
    const bool picture = step.Kind == TStrokeRecord::skPicture;
    each(TStrokeRecord::Line(step, picture ? names[step.PictureNumber - 1] : std::string()));
  }
}

// Writes through a buffer of its own, so that no more than it is in memory.
class TBufferedWriter {
 public:
  explicit TBufferedWriter(int fd) : fd_(fd) { buffer_.reserve(kReadBytes * 2); }
  bool Line(const std::string& line) {
    buffer_ += line;
    buffer_ += '\n';
    return buffer_.size() < kReadBytes || Flush();
  }
  // Clears the buffer even after a failed write, so the caller has to remember the false. Nothing
  // flushes on destruction: the last partial buffer reaches the file only through an explicit
  // call.
  bool Flush() {
    const bool ok = fileio::WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }

 private:
  int fd_;
  std::string buffer_;
};

}  // namespace

// The lock belongs to the open directory, so O_CLOEXEC keeps a program started meanwhile from
// inheriting the descriptor and holding the lock on.
TDirectoryLock::TDirectoryLock(const std::string& dirPath, bool shared)
    : fd_(::open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  // A signal can interrupt the wait for the lock; only then is it tried again.
  if (fd_.Valid())
    while (::flock(fd_.Get(), shared ? LOCK_SH : LOCK_EX) != 0 && errno == EINTR) {
    }
}

void SaveStrokesFile(const std::string& path, const TStrokeRecord& record) {
  const auto [dirPath, base] = fileio::SplitPath(path);
  if (base.empty()) FailCreate(path);
  // Declared outside the try block so that the handler can still remove it.
  fileio::TPictureFolder folder;
  if (record.PictureCount() > 0 && !folder.Create(dirPath, base)) FailCreate(path);
  try {
    // The pictures first, each named by the line that draws it.
    std::vector<std::string> names;
    TStrokeRecord::TReader reader = record.Read();
    TStrokeRecord::TStep step;
    while (reader.Next(step))
      if (step.Kind == TStrokeRecord::skPicture) {
        // Numbers may come in any order: 1 and then 3 give three entries, with the second left
        // empty until picture 2 comes.
        names.resize(std::max(names.size(), step.PictureNumber));
        names[step.PictureNumber - 1] = ScriptText(folder.Write(step.PictureNumber, *step.Picture));
      }
    if (folder.Made() && !folder.Sync()) FailWrite();
    TestStep(0);
    std::uint64_t size = 0;
    // The extra 1 is the newline that TBufferedWriter adds to each line.
    ForEachLine(record, names, [&](const std::string& line) { size += line.size() + 1; });

    // Taken only now, so the slow writing of pictures holds up no reader.
    const TDirectoryLock lock(dirPath, false);
    const fileio::SaveStatus status = fileio::SaveFile(path, size, [&](int fd) {
      TBufferedWriter writer(fd);
      bool ok = true;
      // After a failure the walk goes on, but no further line is written.
      ForEachLine(record, names, [&](const std::string& line) { ok = ok && writer.Line(line); });
      return ok && writer.Flush();
    });
    if (status == fileio::SaveStatus::kCannotCreate) FailCreate(path);
    if (status == fileio::SaveStatus::kWriteFailed) FailWrite();
    TestStep(1);
    if (lock.Get() >= 0) fileio::RemoveOldPictureFolders(lock.Get(), base, folder.Name());
    // Must come last: an exception before this point makes the handler remove the new folder.
    folder.Keep();
  } catch (...) {
    folder.Remove();
    throw;
  }
}

bool TScriptLines::Next(std::string& line) {
  for (;;) {
    const std::size_t end = buffer_.find('\n', at_);
    // Once the file has ended, a rest without a newline counts as a line: "a\nb" gives "a", "b",
    // then false.
    if (end != std::string::npos || (ended_ && at_ < buffer_.size())) {
      const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
      line.assign(buffer_, at_, stop - at_);
      at_ = stop + 1;
      if (first_ && std::string_view(line).starts_with(kByteOrderMark))
        line.erase(0, kByteOrderMark.size());
      first_ = false;
      return true;
    }
    if (ended_) return false;
    if (buffer_.size() - at_ > kMaxLine) throw std::length_error("line too long");
    // Drops the lines already handed out, so only the unfinished one is carried into the next
    // piece.
    buffer_.erase(0, at_);
    at_ = 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kReadBytes);
    const ssize_t n = fileio::PreadFull(fd_, buffer_.data() + had, kReadBytes, off_t(offset_));
    if (n < 0) throw std::runtime_error("ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
    buffer_.resize(had + std::size_t(n));
    offset_ += std::uint64_t(n);
    // A short read marks the end. A file of exactly 65536 bytes therefore takes a second read,
    // which returns 0.
    ended_ = std::size_t(n) < kReadBytes;
  }
}

void TScriptLines::Rewind() {
  buffer_.clear();
  at_ = 0;
  offset_ = 0;
  first_ = true;
  // Left set, this would make Next report the end at once on the emptied buffer.
  ended_ = false;
}
