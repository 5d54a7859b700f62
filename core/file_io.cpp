// Descriptor handling shared by the picture and settings files and the
// event record: the descriptor owner, read and write loops that survive
// signals (blocking, and non-blocking for the record), and the
// non-blocking open of regular files for reading. The save is in
// file_save.cpp.
#include "core/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace fileio {

void UniqueFd::Reset(int fd) {
  // The old descriptor is closed before the new one is stored, so `fd` must not be the number
  // already held.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

bool UniqueFd::Close() {
  // Ownership is given up before close(), so the destructor cannot close the same number again
  // even when close() fails. An empty owner counts as success.
  const int fd = Release();
  return fd < 0 || ::close(fd) == 0;
}

ssize_t ReadFull(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // End of file is no error: the count comes back short, and the caller must compare it with
    // `size`.
    if (n == 0) break;
    done += std::size_t(n);
  }
  return ssize_t(done);
}

ssize_t PreadFull(int fd, void* data, std::size_t size, off_t offset) {
  auto* p = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    // With `offset` 100 and 30 bytes already in, the next read starts at 130.
    const ssize_t n = ::pread(fd, p + done, size - done, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += std::size_t(n);
  }
  return ssize_t(done);
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      // A write of 0 bytes sets no errno, so one is supplied for callers that read it.
      errno = ENOSPC;
      return false;
    }
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

WriteNowStatus WriteAvailable(int fd, const void* data, std::size_t size, std::size_t& written) {
  const auto* p = static_cast<const char*>(data);
  // Counted from zero as bytes go out, so it is right on every return, also when an error follows
  // a partial write.
  written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, p + written, size - written);
    if (n > 0) {
      written += std::size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return WriteNowStatus::kWouldBlock;
    } else {
      if (n == 0) errno = ENOSPC;
      return WriteNowStatus::kFailed;
    }
  }
  return WriteNowStatus::kAll;
}

void ForEachEntry(int dir, const std::function<void(const char* name)>& each) {
  // Opening "." gives a separate read position, which dup() would share, and also works when `dir`
  // was opened with O_PATH.
  const int listFd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* list = ::fdopendir(listFd);
  // On success the stream owns `listFd` and closedir() closes it; on failure it is still ours to
  // close.
  if (!list) {
    ::close(listFd);
    return;
  }
  while (const dirent* entry = ::readdir(list)) each(entry->d_name);
  ::closedir(list);
}

std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  // "/a" gives "/" and "a"; "a/b/" gives "a/b" and an empty name, which callers must expect.
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

UniqueFd OpenRegularForReading(const std::string& path, struct stat& info, OpenStatus& status) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.Valid()) {
    // A dangling symbolic link also gives ENOENT and so counts as missing.
    status = errno == ENOENT ? OpenStatus::kMissing : OpenStatus::kFailed;
    return fd;
  }
  if (::fstat(fd.Get(), &info) != 0) {
    status = OpenStatus::kFailed;
    return UniqueFd();
  }
  if (!S_ISREG(info.st_mode)) {
    status = OpenStatus::kNotRegular;
    return UniqueFd();
  }
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  status = OpenStatus::kOpened;
  return fd;
}

}  // namespace fileio
