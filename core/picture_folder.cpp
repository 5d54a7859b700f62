#include "core/picture_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "core/bmp_format.h"

namespace fileio {

namespace {

constexpr char kFolderMark[] = ".pictures-";
constexpr std::size_t kDigits = 8;
// A name of at most this many bytes is its folder's stem as it is; longer
// ones are cut and given a hash of the whole, so the folder's name fits the
// file system's 255 bytes.
constexpr std::size_t kLongestStem = 200;

bool IsHex(const std::string& text) {
  for (const char c : text)
    if (!std::strchr("0123456789abcdef", c)) return false;
  return true;
}

// "<number>.bmp", number from 1 without leading zeros: the pictures a save
// writes.
bool IsPictureName(const char* name) {
  const std::size_t length = std::strlen(name);
  if (length < 5 || name[0] < '1' || name[0] > '9' || std::strcmp(name + length - 4, ".bmp") != 0)
    return false;
  for (std::size_t i = 1; i + 4 < length; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// Whether the directory open at `fd` is still the entry `name` of `dir`.
bool IsEntry(int dir, const std::string& name, int fd) {
  struct stat byName, byFd;
  return ::fstatat(dir, name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &byFd) == 0 && SameFile(byName, byFd);
}

UniqueFd OpenFolder(int dir, const std::string& name) {
  return UniqueFd(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Removes what a save writes into a folder - its pictures and the
// temporary files of their saves - and then the folder, which stays when
// anything else is in it.
void RemoveFolder(int dir, const std::string& name, int folder) {
  ForEachEntry(folder, [folder](const char* entry) {
    struct stat st;
    if ((IsPictureName(entry) || IsTemporaryName(entry)) &&
        ::fstatat(folder, entry, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(folder, entry, 0);
  });
  ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

std::string PictureFolderPrefix(const std::string& base) {
  if (base.size() <= kLongestStem) return base + kFolderMark;
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char c : base) hash = (hash ^ c) * 1099511628211ull;
  char digits[20];
  std::snprintf(digits, sizeof digits, "~%016llx", static_cast<unsigned long long>(hash));
  return base.substr(0, kLongestStem) + digits + kFolderMark;
}

bool TPictureFolder::Create(const std::string& dirPath, const std::string& base) {
  dirPath_ = dirPath;
  dir_.Reset(::open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir_.Valid()) return false;
  thread_local std::mt19937 random{std::random_device{}() ^ std::uint32_t(::getpid())};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char digits[kDigits + 1];
    std::snprintf(digits, sizeof digits, "%08x", unsigned(random()));
    const std::string name = PictureFolderPrefix(base) + digits;
    if (::mkdirat(dir_.Get(), name.c_str(), 0777) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    UniqueFd fd = OpenFolder(dir_.Get(), name);
    if (!fd.Valid()) return false;
    if (::flock(fd.Get(), LOCK_EX) != 0) {
      const int error = errno;
      ::unlinkat(dir_.Get(), name.c_str(), AT_REMOVEDIR);
      errno = error;
      return false;
    }
    // Another save's cleanup may have taken the empty folder before the lock.
    if (!IsEntry(dir_.Get(), name, fd.Get())) continue;
    name_ = name;
    fd_ = std::move(fd);
    return true;
  }
  errno = EEXIST;
  return false;
}

std::string TPictureFolder::Write(std::size_t number, const TBitmap& picture) {
  const std::string name = name_ + '/' + std::to_string(number) + ".bmp";
  SaveBmpFile(dirPath_ + '/' + name, picture);
  return name;
}

bool TPictureFolder::Sync() {
  return ::fsync(fd_.Get()) == 0;
}

void TPictureFolder::Remove() {
  if (!fd_.Valid()) return;
  const int error = errno;
  if (IsEntry(dir_.Get(), name_, fd_.Get())) RemoveFolder(dir_.Get(), name_, fd_.Get());
  fd_.Reset();
  errno = error;
}

void TPictureFolder::Keep() {
  fd_.Reset();
}

void RemoveOldPictureFolders(int dir, const std::string& base, const std::string& keep) {
  const std::string prefix = PictureFolderPrefix(base);
  ForEachEntry(dir, [&](const char* entry) {
    const std::string name = entry;
    if (name == keep || name.size() != prefix.size() + kDigits || !name.starts_with(prefix) ||
        !IsHex(name.substr(prefix.size())))
      return;
    const UniqueFd folder = OpenFolder(dir, name);
    if (!folder.Valid()) return;
    if (::flock(folder.Get(), LOCK_EX | LOCK_NB) != 0) return;  // a save is using it
    if (IsEntry(dir, name, folder.Get())) RemoveFolder(dir, name, folder.Get());
  });
}

}  // namespace fileio
