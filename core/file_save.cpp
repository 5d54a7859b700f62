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
//
// The target is opened by the kernel at the user's path, links and all, and
// the directory entry to rename over is the one the opened file has: the
// kernel's own name for it, checked against the descriptor.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

#include "core/file_io.h"

namespace fileio {

SaveTestHooks saveTestHooks;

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

}  // namespace

bool IsTemporaryName(const char* name) {
  const std::size_t prefix = sizeof kTemporaryPrefix - 1, suffix = sizeof kTemporarySuffix - 1;
  if (std::strlen(name) != prefix + 16 + suffix) return false;
  if (std::strncmp(name, kTemporaryPrefix, prefix) != 0) return false;
  if (std::strcmp(name + prefix + 16, kTemporarySuffix) != 0) return false;
  for (std::size_t i = prefix; i < prefix + 16; ++i)
    if (!std::strchr("0123456789abcdef", name[i])) return false;
  return true;
}

namespace {

// Whether `fd` is still the file `name` in `dir` names.
bool NameIsFile(int dir, const std::string& name, int fd) {
  struct stat byName, byFd;
  return ::fstatat(dir, name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &byFd) == 0 && SameFile(byName, byFd);
}

// Removes the temporary files of saves that died before their rename.
void RemoveLeftovers(int dir) {
  ForEachEntry(dir, [dir](const char* name) {
    if (!IsTemporaryName(name)) return;
    UniqueFd fd(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) fd.Reset(::openat(dir, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return;  // a save is running
    if (NameIsFile(dir, name, fd.Get())) ::unlinkat(dir, name, 0);
  });
}

// The file a save writes.
struct Target {
  UniqueFd file;         // the existing file, open for writing; invalid for a new one
  struct stat info {};   // its status
  bool created = false;  // made by this save, through a dangling link
  UniqueFd dir;          // the directory to replace in; invalid when not found
  std::string base;      // the name in it
};

// The path the kernel gives the open file; realpath() where /proc is missing.
std::string OpenedPath(int fd, const std::string& path) {
  char name[PATH_MAX];
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(self.c_str(), name, sizeof name);
  if (n > 0 && std::size_t(n) < sizeof name && name[0] == '/') return std::string(name, n);
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string result = real;
  std::free(real);
  return result;
}

// Opens the file at `path` as a plain write would (creating the target of a
// dangling link) and finds the directory entry that names it. False when the
// file cannot be opened, created or is no regular file.
bool OpenTarget(const std::string& path, Target& t) {
  constexpr int kFlags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;  // a FIFO must not block
  t.file.Reset(::open(path.c_str(), kFlags));
  if (!t.file.Valid()) {
    struct stat entry;
    if (errno != ENOENT) return false;
    if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
      // A new file: replaced into the directory the path names.
      auto [dirName, base] = SplitPath(path);
      if (base.empty()) return false;
      t.dir.Reset(::open(dirName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      t.base = std::move(base);
      return t.dir.Valid();
    }
    t.file.Reset(::open(path.c_str(), kFlags | O_CREAT, 0666));
    if (!t.file.Valid()) return false;
    t.created = true;
  }
  if (::fstat(t.file.Get(), &t.info) != 0 || !S_ISREG(t.info.st_mode) || t.info.st_nlink == 0)
    return false;
  auto [dirName, base] = SplitPath(OpenedPath(t.file.Get(), path));
  t.dir.Reset(::open(dirName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  t.base = std::move(base);
  // A name that no longer leads to the opened file leaves only the write in place.
  if (t.dir.Valid() && !NameIsFile(t.dir.Get(), t.base, t.file.Get())) t.dir.Reset();
  return true;
}

// The file being written for a safe replace: unnamed, or named from the
// start where the file system has no unnamed files.
struct Temporary {
  UniqueFd fd;
  std::string name;  // empty while unnamed
};

// False when the directory takes no new file; errno says why.
bool OpenTemporary(int dir, bool unnamed, Temporary& temp) {
  if (unnamed) {
    temp.fd.Reset(::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (temp.fd.Valid()) return ::flock(temp.fd.Get(), LOCK_EX) == 0;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TemporaryName();
    temp.fd.Reset(
        ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!temp.fd.Valid()) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (::flock(temp.fd.Get(), LOCK_EX) != 0) {
      const int error = errno;
      ::unlinkat(dir, name.c_str(), 0);
      temp.fd.Reset();
      errno = error;
      return false;
    }
    // Another save's cleanup may have taken the file between create and lock.
    if (NameIsFile(dir, name, temp.fd.Get())) {
      temp.name = name;
      return true;
    }
    temp.fd.Reset();
  }
  errno = EEXIST;
  return false;
}

void Discard(int dir, Temporary& temp) {
  const int error = errno;
  if (!temp.name.empty()) ::unlinkat(dir, temp.name.c_str(), 0);
  temp.fd.Reset();
  errno = error;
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

bool OutOfSpace(int error) {
  return error == ENOSPC || error == EDQUOT;
}

// Makes sure the first `size` bytes of the file have disk space before any
// of them is overwritten. The file's size and content stay as they are.
bool Reserve(int fd, std::uint64_t size) {
  if (size == 0) return true;
  if (size > std::uint64_t(std::numeric_limits<off_t>::max())) {
    errno = EFBIG;
    return false;
  }
  if (!saveTestHooks.noPreallocation) {
    int result;
    do {
      result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size));
    } while (result != 0 && errno == EINTR);
    if (result == 0) return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
  }
  // No preallocation here: what the file grows by must fit into free blocks.
  struct stat st;
  struct statvfs fs;
  if (::fstat(fd, &st) != 0 || ::fstatvfs(fd, &fs) != 0) return false;
  const std::uint64_t held = std::uint64_t(st.st_blocks) * 512;
  const std::uint64_t block = fs.f_frsize ? fs.f_frsize : 4096;
  const std::uint64_t needed = size > held ? (size - held + block - 1) / block : 0;
  if (needed > std::uint64_t(fs.f_bavail)) {
    errno = ENOSPC;
    return false;
  }
  return true;
}

// Reserve, overwrite, truncate: a failure before the first overwritten byte
// leaves the old file as it was.
SaveStatus WriteInPlace(UniqueFd& fd, std::uint64_t size, const std::function<bool(int)>& write) {
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
    return SaveStatus::kCannotCreate;
  if (!Reserve(fd.Get(), size)) return SaveStatus::kWriteFailed;
  bool ok = write(fd.Get());
  const off_t end = ::lseek(fd.Get(), 0, SEEK_CUR);
  ok = ok && end >= 0 && ::ftruncate(fd.Get(), end) == 0 && ::fsync(fd.Get()) == 0;
  return fd.Close() && ok ? SaveStatus::kSaved : SaveStatus::kWriteFailed;
}

enum class Outcome { kDone, kInPlace, kRetryNamed };

// After a failed step of the safe replace: in place where that overcomes the
// cause (the directory or the owner refuses us, no locks, or the name cannot
// be replaced because a file is mounted on it, as containers hand in files:
// EBUSY, or EXDEV), else the end with the failure a plain write would meet:
// an existing file found no room for its content, a new one could not be
// created.
Outcome AfterFailure(const struct stat* old, SaveStatus& status) {
  if (errno == EACCES || errno == EPERM || errno == ENOLCK || errno == EBUSY || errno == EXDEV)
    return Outcome::kInPlace;
  status = old && OutOfSpace(errno) ? SaveStatus::kWriteFailed : SaveStatus::kCannotCreate;
  return Outcome::kDone;
}

// One attempt at a safe replace of `base` in `dir`.
Outcome Replace(int dir, const std::string& base, const struct stat* old, bool unnamed,
                const std::function<bool(int)>& write, SaveStatus& status) {
  Temporary temp;
  if (!OpenTemporary(dir, unnamed, temp)) return AfterFailure(old, status);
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
      return AfterFailure(old, status);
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
    return AfterFailure(old, status);
  }
  Step(SaveStep::kReplaced);
  // Make the rename itself durable; a failure here loses nothing written.
  UniqueFd sync(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (sync.Valid()) ::fsync(sync.Get());
  status = SaveStatus::kSaved;
  return Outcome::kDone;
}

SaveStatus Save(Target& t, std::uint64_t size, const std::function<bool(int)>& write) {
  if (t.dir.Valid()) RemoveLeftovers(t.dir.Get());
  // Other names of the file must keep seeing the new content.
  const bool linked = t.file.Valid() && t.info.st_nlink > 1;
  if (t.dir.Valid() && !linked) {
    SaveStatus status = SaveStatus::kCannotCreate;
    const struct stat* keep = t.file.Valid() ? &t.info : nullptr;
    const int dir = t.dir.Get();
    Outcome outcome = Replace(dir, t.base, keep, !saveTestHooks.noUnnamedFiles, write, status);
    if (outcome == Outcome::kRetryNamed) outcome = Replace(dir, t.base, keep, false, write, status);
    if (outcome == Outcome::kDone) return status;
  }
  if (!t.file.Valid()) return SaveStatus::kCannotCreate;
  return WriteInPlace(t.file, size, write);
}

}  // namespace

SaveStatus SaveFile(const std::string& path, std::uint64_t size,
                    const std::function<bool(int fd)>& write) {
  Target target;
  if (!OpenTarget(path, target)) return SaveStatus::kCannotCreate;
  const SaveStatus status = Save(target, size, write);
  // A failed save through a dangling link leaves the link dangling again.
  if (status != SaveStatus::kSaved && target.created && target.dir.Valid() && target.file.Valid() &&
      NameIsFile(target.dir.Get(), target.base, target.file.Get())) {
    ::unlinkat(target.dir.Get(), target.base.c_str(), 0);
  }
  return status;
}

}  // namespace fileio
