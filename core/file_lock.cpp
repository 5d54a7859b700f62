/*
 * Takes an exclusive flock() on the file a path names, making the file when missing. The
 * constructor repeats open, lock and check until the path still leads to the locked file or the
 * deadline passes. The descriptor is stored only on success, so it doubles as the held flag, which
 * RemoveCreated checks before unlinking.
 */
#include "core/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace fileio {

namespace {

constexpr int kFlags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

// The file at `path`, made when missing; `created` says whether it was.
UniqueFd OpenOrCreate(const std::string& path, bool& created) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    UniqueFd fd(::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666));
    created = fd.Valid();
    if (created || errno != EEXIST) return fd;
    fd.Reset(::open(path.c_str(), kFlags));  // a file, or a link to one
    if (fd.Valid() || errno != ENOENT) return fd;
    // O_EXCL refuses even a dangling link, so plain O_CREAT is needed to make its target.
    fd.Reset(::open(path.c_str(), kFlags | O_CREAT, 0666));  // a dangling link
    if (fd.Valid()) {
      created = true;
      return fd;
    }
    if (errno != ENOENT) return fd;
  }
  return UniqueFd();
}

}  // namespace

UpdateLock::UpdateLock(const std::string& path, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    bool created = false;
    UniqueFd fd = OpenOrCreate(path, created);
    struct stat locked;
    if (!fd.Valid() || ::fstat(fd.Get(), &locked) != 0 || !S_ISREG(locked.st_mode)) return;
    // Polling with LOCK_NB bounds the wait; a `wait` of zero still tries once.
    while (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    struct stat now;
    if (::stat(path.c_str(), &now) == 0 && SameFile(now, locked)) {
      fd_ = std::move(fd);
      created_ = created;
      return;
    }
    // Replaced (or removed) while we waited: lock what the path names now.
    if (std::chrono::steady_clock::now() >= deadline) return;
  }
}

void UpdateLock::RemoveCreated(const std::string& path) {
  struct stat byName, byFd;
  // The size check spares a file that has gained content.
  if (created_ && fd_.Valid() && ::lstat(path.c_str(), &byName) == 0 &&
      ::fstat(fd_.Get(), &byFd) == 0 && SameFile(byName, byFd) && byFd.st_size == 0) {
    ::unlink(path.c_str());
  }
}

}  // namespace fileio
