// Low-level file access shared by the picture and settings files: a file
// descriptor owner, read and write loops that survive signals, a
// non-blocking open of regular files for reading, and the save that replaces
// a file safely where it can and writes it in place where it cannot.
// POSIX only; no GUI header.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace fileio {

// Owns one file descriptor and closes it on destruction.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1);
  // Closes now and says whether close() succeeded.
  bool Close();

 private:
  int fd_ = -1;
};

// Reads until `size` bytes are in or the file ends; retries after signals.
// Returns the number of bytes read, or -1 on an error.
ssize_t ReadFull(int fd, void* data, std::size_t size);
// The same from `offset` on, without moving the file position.
ssize_t PreadFull(int fd, void* data, std::size_t size, off_t offset);
// Writes all `size` bytes; retries after signals and short writes. False on
// an error (errno says which) or when nothing more can be written.
bool WriteAll(int fd, const void* data, std::size_t size);

enum class WriteNowStatus { kAll, kWouldBlock, kFailed };
// Writes as much of `size` bytes as a non-blocking descriptor takes now;
// retries after signals and short writes. `written` gets the bytes written.
// kWouldBlock: the file takes no more now (the rest waits for it); kFailed:
// an error (errno says which) or nothing more can be written (ENOSPC).
WriteNowStatus WriteAvailable(int fd, const void* data, std::size_t size, std::size_t& written);

// Calls `each` with the name of every entry of the directory open at `dir`
// (through a descriptor of its own, so `dir` is left as it is). Nothing
// when it cannot be listed.
void ForEachEntry(int dir, const std::function<void(const char* name)>& each);

// The directory and the last component of a path ("." for a bare name).
std::pair<std::string, std::string> SplitPath(const std::string& path);

// Whether two statuses are of one file (device and inode).
inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

enum class OpenStatus { kOpened, kMissing, kNotRegular, kFailed };

// Opens `path` for reading without blocking in open() (a FIFO or device at
// the path cannot hang the caller) and keeps it only when it is a regular
// file. `info` receives its status. The descriptor is blocking again after
// the open.
UniqueFd OpenRegularForReading(const std::string& path, struct stat& info, OpenStatus& status);

enum class SaveStatus {
  kSaved,
  kCannotCreate,  // the file could not be created or opened
  kWriteFailed,   // writing stopped part-way, or the content does not fit
};

// Writes a file of `size` bytes through `write`, which gets a descriptor open
// for writing at offset 0, writes the content and returns false when a write
// fails.
//
// The path is opened as a plain open() opens it, so the kernel follows
// symbolic links (and refuses the ones its link protection refuses); the
// directory and name of the file it opened are learnt from the descriptor.
// A link stays a link and names the new file; a dangling one gets its target
// created. Where it can, the save is a safe replace: the content goes into an
// unnamed file in that directory, is flushed to disk, linked under a short
// temporary name and renamed over the file, so that the file is always
// either the old or the new one and a crash leaves no temporary file behind
// (see file_io.cpp for the one short window and how the next save clears
// it). The new file keeps the old one's permission bits, owner and group.
//
// Only where the safe replace is impossible for a reason that writing in
// place overcomes - the directory may not be written, the file has other
// hard links, its owner or group cannot be kept, or its name cannot be
// renamed over because a file is mounted on it (EBUSY, EXDEV) - is the
// existing file written in place. Even then the space for `size` bytes is reserved first;
// the old content is overwritten only once the new one fits, and truncated
// after it.
//
// A file system with no free block or inode (or a full quota) gives
// kWriteFailed with the old file untouched, as does any failure before the
// first byte is overwritten; a new file that gets no inode gives
// kCannotCreate, as a plain write would. A target that exists but cannot be
// opened for writing, or that is not a regular file, gives kCannotCreate and
// is left alone.
SaveStatus SaveFile(const std::string& path, std::uint64_t size,
                    const std::function<bool(int fd)>& write);

// Steps of a safe replace, for tests that stop a save at each of them.
enum class SaveStep { kTemporaryOpened, kContentFlushed, kTemporaryLinked, kReplaced };
struct SaveTestHooks {
  void (*atStep)(SaveStep) = nullptr;
  bool noUnnamedFiles = false;   // act as on a file system without O_TMPFILE
  bool noPreallocation = false;  // act as on a file system without fallocate()
};
extern SaveTestHooks saveTestHooks;

// The prefix and suffix of the temporary names a save uses; anything with
// this shape in a target's directory that no running save holds is removed.
inline constexpr char kTemporaryPrefix[] = ".talven-";
inline constexpr char kTemporarySuffix[] = ".tmp";
// Whether `name` has that shape: the prefix, 16 hex digits, the suffix.
bool IsTemporaryName(const char* name);

}  // namespace fileio
