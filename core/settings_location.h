// Where the settings file lies. A program folder the user may write keeps it
// beside the program file, as does a folder that holds one the user may
// write (a portable copy); an installed program, whose folder belongs to the
// system, keeps it in the user's configuration folder instead. POSIX only;
// no GUI header.
#pragma once

#include <functional>
#include <string>

inline constexpr char kSettingsFileName[] = "TALVEN.ini";
inline constexpr char kSettingsFolderName[] = "TALVEN";

// What the choice needs to know about the disk.
struct SettingsProbes {
  // Whether the directory takes a new file from this process.
  std::function<bool(const std::string& dir)> takesNewFiles;
  // Whether a file exists at the path and this process may write it.
  std::function<bool(const std::string& path)> fileWritable;
};

// The settings file for a program in `programDir` (ending with "/"):
// programDir + "TALVEN.ini" when the folder takes new files or that file can
// be written; otherwise "TALVEN/TALVEN.ini" in the configuration home, which
// is `xdgConfigHome` when that is an absolute path, else `home` + "/.config".
// Reading and writing use the same choice, so a start reads what the last
// exit wrote. With no home either, the file beside the program is all there
// is.
std::string SettingsFilePath(const std::string& programDir, const std::string& xdgConfigHome,
                             const std::string& home, const SettingsProbes& probes);

// The probes on the real disk, which judge root, a read-only mount and an
// immutable file or folder as a save would find them: takesNewFiles makes an
// unnamed file in the directory and drops it at once (where the file system
// has no unnamed files it asks faccessat() with the effective ids), and
// fileWritable opens the file for writing without changing it. A folder that
// refuses for want of space counts as taking files: the save then reports it.
SettingsProbes DiskSettingsProbes();

// Makes the missing folders of `path`'s directory, each with mode 0700 (the
// user's configuration is nobody else's). True when the directory exists.
bool MakeParentFolders(const std::string& path);
