/*
 * Chooses the settings file's path and makes the folders it needs. SettingsFilePath touches no
 * disk itself: it builds strings and asks the probes it is given, and DiskSettingsProbes supplies
 * those that open real files. MakeParentFolders serves a path whose folders may not exist yet.
 */
#include "core/settings_location.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/file_io.h"

std::string SettingsFilePath(const std::string& programDir, const std::string& xdgConfigHome,
                             const std::string& home, const SettingsProbes& probes) {
  const std::string beside = programDir + kSettingsFileName;
  if (probes.takesNewFiles(programDir) || probes.fileWritable(beside)) return beside;
  std::string configHome;
  if (!xdgConfigHome.empty() && xdgConfigHome[0] == '/') {
    configHome = xdgConfigHome;
  } else if (!home.empty()) {
    configHome = home + (home.back() == '/' ? "" : "/") + ".config";
  } else {
    return beside;
  }
  if (configHome.back() != '/') configHome += '/';
  return configHome + kSettingsFolderName + "/" + kSettingsFileName;
}

SettingsProbes DiskSettingsProbes() {
  SettingsProbes probes;
  probes.takesNewFiles = [](const std::string& dir) {
    const fileio::UniqueFd file(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (file.Valid()) return true;
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
      return ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    return errno == ENOSPC || errno == EDQUOT;
  };
  probes.fileWritable = [](const std::string& path) {
    // Without O_CREAT a missing file fails here instead of being made, and O_NONBLOCK keeps the
    // open from waiting when the path is a pipe without a reader.
    return fileio::UniqueFd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
        .Valid();
  };
  return probes;
}

bool MakeParentFolders(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;
  const std::string dir = path.substr(0, slash);
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (!MakeParentFolders(dir)) return false;
  // EEXIST counts as success: another process may have made the folder since the stat above.
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}
