// An exclusive lock for a read-modify-replace of one file, shared by every
// process that updates it the same way. POSIX only; no GUI header.
#pragma once

#include <chrono>
#include <string>

#include "core/file_io.h"

namespace fileio {

// Holds an exclusive flock() on the file a path names, the file as it is now.
//
// The lock sits on the file itself. A safe replace renames a new file over
// the path, so the locked file is then no longer the one the path names;
// whoever gets the lock therefore checks that the path still names the file
// it locked, and otherwise locks the one it names now. Each holder keeps the
// lock until after its replace, so the next holder reads the file the last
// one left. flock() rather than fcntl() locks: closing another descriptor
// of the same file (a save does) does not drop a flock().
class UpdateLock {
 public:
  // Locks `path`, creating an empty file there (through a link too) when
  // none exists, and waits at most `wait` for other holders. Without a lock
  // - no file can be opened or made there, it is no regular file, or the
  // wait ran out - Held() is false and the caller goes on unlocked.
  UpdateLock(const std::string& path, std::chrono::milliseconds wait);

  bool Held() const { return fd_.Valid(); }
  // Whether this lock made the file it holds.
  bool Created() const { return created_; }
  // Removes the file this lock made, when the path still names it (an update
  // that failed leaves no empty file behind).
  void RemoveCreated(const std::string& path);

 private:
  UniqueFd fd_;
  bool created_ = false;
};

}  // namespace fileio
