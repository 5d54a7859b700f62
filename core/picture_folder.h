// The folder that holds the pictures of one strokes file or event record,
// beside it: "<name>.pictures-<8 hex digits>" for the file <name> (a long
// name shortened and given a hash of the whole, so the folder's name stays
// the file's own). Every save makes a new one with mkdir(), so it is never
// another file's folder and each picture in it is one this save wrote.
//
// The saving process holds a flock() on the folder while it is in use; a
// folder of that shape for the same name that nobody holds is one an earlier
// save left (replaced since, or killed before its file was) and may go,
// with only the pictures a save writes into it. POSIX only; no GUI header.
#pragma once

#include <string>

#include "core/bitmap.h"
#include "core/file_io.h"

namespace fileio {

class TPictureFolder {
 public:
  TPictureFolder() = default;
  TPictureFolder(TPictureFolder&&) = default;
  TPictureFolder& operator=(TPictureFolder&&) = default;

  // Makes a new folder in the directory `dirPath` for the pictures of its
  // file `base`, and locks it. False (errno says why) when none can be made.
  bool Create(const std::string& dirPath, const std::string& base);
  bool Made() const { return fd_.Valid(); }
  // The folder's name in its directory.
  const std::string& Name() const { return name_; }

  // Writes `picture` as "<number>.bmp" in the folder, flushed to disk, and
  // returns its path from the directory: "<folder>/<number>.bmp". Throws
  // the BMP writer's messages.
  std::string Write(std::size_t number, const TBitmap& picture);
  // Makes the folder's entries durable.
  bool Sync();
  // Removes the folder with what this save wrote into it, and unlocks it.
  void Remove();
  // Unlocks the folder and keeps it.
  void Keep();

 private:
  std::string dirPath_;
  std::string name_;
  UniqueFd dir_;  // the directory the folder lies in
  UniqueFd fd_;   // the folder, locked
};

// The prefix of the picture folders of the file `base`: "<base>.pictures-".
std::string PictureFolderPrefix(const std::string& base);

// Removes, in the directory open at `dir`, the picture folders of `base`
// that no save holds, except `keep`, with the pictures in them. A folder
// that holds anything else is left with that.
void RemoveOldPictureFolders(int dir, const std::string& base, const std::string& keep);

}  // namespace fileio
