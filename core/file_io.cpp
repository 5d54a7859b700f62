// Safe replace, in outline: the new content goes into an unnamed file
// (O_TMPFILE) in the target's directory, which the kernel frees when the
// process dies before the file has a name. Once flushed, the file is linked
// under a short name of its own (".talven-<16 hex digits>.tmp", never longer
// than 28 bytes, whatever the target's name) and renamed over the target.
// Only between that link and the rename does a kill leave a named file. The
// saving process holds an exclusive flock() on the file from before it gets
// a name, and the lock dies with the process; every save first removes the
// files of that shape in its directory that nobody holds locked. The same
// cleanup covers file systems without O_TMPFILE, where the content is
// written under such a name from the start.
#include "core/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>

namespace fileio {

SaveTestHooks saveTestHooks;

void UniqueFd::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

bool UniqueFd::Close() {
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
    if (n == 0) break;
    done += std::size_t(n);
  }
  return ssize_t(done);
}

ssize_t PreadFull(int fd, void* data, std::size_t size, off_t offset) {
  auto* p = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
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
      errno = ENOSPC;
      return false;
    }
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

UniqueFd OpenRegularForReading(const std::string& path, struct stat& info, OpenStatus& status) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.Valid()) {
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

std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(std::size_t(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return path;
    target.resize(std::size_t(n));
    const std::size_t slash = path.rfind('/');
    if (target.empty() || target[0] == '/' || slash == std::string::npos) {
      path = target;
    } else {
      path = path.substr(0, slash + 1) + target;
    }
  }
  return path;  // a loop: opening it fails
}

namespace {

void Step(SaveStep step) {
  if (saveTestHooks.atStep) saveTestHooks.atStep(step);
}

std::string TemporaryName() {
  thread_local std::mt19937_64 random{std::random_device{}() ^ (std::uint64_t(::getpid()) << 32)};
  char name[40];
  std::snprintf(name, sizeof name, "%s%016llx%s", kTemporaryPrefix,
                static_cast<unsigned long long>(random()), kTemporarySuffix);
  return name;
}

bool IsTemporaryName(const char* name) {
  const std::size_t prefix = sizeof kTemporaryPrefix - 1, suffix = sizeof kTemporarySuffix - 1;
  if (std::strlen(name) != prefix + 16 + suffix) return false;
  if (std::strncmp(name, kTemporaryPrefix, prefix) != 0) return false;
  if (std::strcmp(name + prefix + 16, kTemporarySuffix) != 0) return false;
  for (std::size_t i = prefix; i < prefix + 16; ++i)
    if (!std::strchr("0123456789abcdef", name[i])) return false;
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `fd` is still the file `name` in `dir` names.
bool NameIsFile(int dir, const std::string& name, int fd) {
  struct stat byName, byFd;
  return ::fstatat(dir, name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &byFd) == 0 && SameFile(byName, byFd);
}

// Removes the temporary files of saves that died before their rename.
void RemoveLeftovers(int dir) {
  const int listFd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* list = ::fdopendir(listFd);
  if (!list) {
    ::close(listFd);
    return;
  }
  while (const dirent* entry = ::readdir(list)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    UniqueFd fd(::openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid())
      fd.Reset(::openat(dir, entry->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;  // a save is running
    if (NameIsFile(dir, entry->d_name, fd.Get())) ::unlinkat(dir, entry->d_name, 0);
  }
  ::closedir(list);
}

// The file being written for a safe replace: unnamed, or named from the
// start where the file system has no unnamed files.
struct Temporary {
  UniqueFd fd;
  std::string name;  // empty while unnamed
};

// False when the directory takes no new file (not writable, read-only).
bool OpenTemporary(int dir, bool unnamed, Temporary& temp) {
  if (unnamed) {
    temp.fd.Reset(::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (temp.fd.Valid()) return ::flock(temp.fd.Get(), LOCK_EX) == 0;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp.name = TemporaryName();
    temp.fd.Reset(::openat(dir, temp.name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!temp.fd.Valid()) {
      if (errno == EEXIST) continue;
      return false;
    }
    // Another save's cleanup may have taken the file between create and lock.
    if (::flock(temp.fd.Get(), LOCK_EX) == 0 && NameIsFile(dir, temp.name, temp.fd.Get()))
      return true;
    temp.fd.Reset();
  }
  return false;
}

void Discard(int dir, Temporary& temp) {
  if (!temp.name.empty()) ::unlinkat(dir, temp.name.c_str(), 0);
  temp.fd.Reset();
}

// Gives an unnamed file a temporary name.
bool LinkTemporary(int dir, Temporary& temp) {
  const std::string self = "/proc/self/fd/" + std::to_string(temp.fd.Get());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TemporaryName();
    int result = ::linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW);
    if (result != 0 && errno != EEXIST)  // no /proc: needs CAP_DAC_READ_SEARCH
      result = ::linkat(temp.fd.Get(), "", dir, name.c_str(), AT_EMPTY_PATH);
    if (result == 0) {
      temp.name = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

SaveStatus WriteInPlace(UniqueFd& fd, const std::function<bool(int)>& write) {
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0 ||
      ::ftruncate(fd.Get(), 0) != 0) {
    return SaveStatus::kCannotCreate;
  }
  const bool ok = write(fd.Get()) && ::fsync(fd.Get()) == 0;
  return fd.Close() && ok ? SaveStatus::kSaved : SaveStatus::kWriteFailed;
}

enum class Outcome { kDone, kInPlace, kRetryNamed };

// One attempt at a safe replace of `base` in `dir`.
Outcome Replace(int dir, const std::string& base, const struct stat* old, bool unnamed,
                const std::function<bool(int)>& write, SaveStatus& status) {
  Temporary temp;
  if (!OpenTemporary(dir, unnamed, temp)) return Outcome::kInPlace;
  Step(SaveStep::kTemporaryOpened);
  if (old) {
    // Owner first: a change of owner may clear the set-id bits.
    struct stat st;
    const bool kept = ::fstat(temp.fd.Get(), &st) == 0 &&
                      ((st.st_uid == old->st_uid && st.st_gid == old->st_gid) ||
                       ::fchown(temp.fd.Get(), old->st_uid, old->st_gid) == 0) &&
                      ::fchmod(temp.fd.Get(), old->st_mode & 07777) == 0;
    if (!kept) {
      Discard(dir, temp);
      return Outcome::kInPlace;
    }
  }
  if (!write(temp.fd.Get()) || ::fsync(temp.fd.Get()) != 0) {
    Discard(dir, temp);
    status = SaveStatus::kWriteFailed;
    return Outcome::kDone;
  }
  Step(SaveStep::kContentFlushed);
  if (temp.name.empty() && !LinkTemporary(dir, temp)) return Outcome::kRetryNamed;
  Step(SaveStep::kTemporaryLinked);
  if (::renameat(dir, temp.name.c_str(), dir, base.c_str()) != 0) {
    Discard(dir, temp);
    status = SaveStatus::kCannotCreate;
    return Outcome::kDone;
  }
  Step(SaveStep::kReplaced);
  // Make the rename itself durable; a failure here loses nothing written.
  UniqueFd sync(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (sync.Valid()) ::fsync(sync.Get());
  status = SaveStatus::kSaved;
  return Outcome::kDone;
}

}  // namespace

SaveStatus SaveFile(const std::string& path, const std::function<bool(int fd)>& write) {
  const std::string target = FollowLinks(path);
  const std::size_t slash = target.rfind('/');
  const std::string dirName = slash == std::string::npos ? "."
                              : slash == 0               ? "/"
                                                         : target.substr(0, slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  // The existing file, opened as a plain write would open it; a file that
  // refuses that is refused here too. O_NONBLOCK: a FIFO must not block.
  UniqueFd existing(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  struct stat old {};
  if (existing.Valid()) {
    if (::fstat(existing.Get(), &old) != 0 || !S_ISREG(old.st_mode))
      return SaveStatus::kCannotCreate;
  } else if (errno != ENOENT || base.empty()) {
    return SaveStatus::kCannotCreate;
  }

  const UniqueFd dir(::open(dirName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) RemoveLeftovers(dir.Get());
  // Other names of the file must keep seeing the new content.
  const bool linked = existing.Valid() && old.st_nlink > 1;
  if (dir.Valid() && !linked) {
    SaveStatus status = SaveStatus::kCannotCreate;
    const struct stat* keep = existing.Valid() ? &old : nullptr;
    Outcome outcome = Replace(dir.Get(), base, keep, !saveTestHooks.noUnnamedFiles, write, status);
    if (outcome == Outcome::kRetryNamed)
      outcome = Replace(dir.Get(), base, keep, false, write, status);
    if (outcome == Outcome::kDone) return status;
  }
  if (!existing.Valid()) return SaveStatus::kCannotCreate;
  return WriteInPlace(existing, write);
}

}  // namespace fileio
