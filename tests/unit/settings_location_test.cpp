// Where the settings file lies: the choice by table, with the disk's answers
// given, and the disk probes on real folders that refuse writing.
#include "core/settings_location.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

#include "tests/support/immutable.h"
#include "tests/support/temp_dir.h"

namespace {

struct LocationCase {
  const char* name;
  bool folderWritable;  // the program folder takes new files
  bool iniWritable;     // a TALVEN.ini the process may write lies beside the program
  const char* xdgConfigHome;
  const char* home;
  const char* expected;
};

TEST(SettingsLocation, BesideTheProgramWhereItCanBeWrittenElseTheConfigurationFolder) {
  const LocationCase cases[] = {
      {"writable program folder", true, false, "/x", "/home/u", "/opt/t/TALVEN.ini"},
      {"writable folder with an ini", true, true, "/x", "/home/u", "/opt/t/TALVEN.ini"},
      {"read-only folder, writable ini beside", false, true, "/x", "/home/u", "/opt/t/TALVEN.ini"},
      {"read-only folder, XDG_CONFIG_HOME set", false, false, "/x/cfg", "/home/u",
       "/x/cfg/TALVEN/TALVEN.ini"},
      {"read-only folder, XDG_CONFIG_HOME with slash", false, false, "/x/cfg/", "/home/u",
       "/x/cfg/TALVEN/TALVEN.ini"},
      {"read-only folder, XDG_CONFIG_HOME unset", false, false, "", "/home/u",
       "/home/u/.config/TALVEN/TALVEN.ini"},
      {"read-only folder, XDG_CONFIG_HOME relative (ignored)", false, false, "cfg", "/home/u",
       "/home/u/.config/TALVEN/TALVEN.ini"},
      {"read-only folder, home is /", false, false, "", "/", "/.config/TALVEN/TALVEN.ini"},
      {"read-only folder and no home", false, false, "", "", "/opt/t/TALVEN.ini"},
  };
  for (const LocationCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<std::string> asked;
    const SettingsProbes probes{[&](const std::string& dir) {
                                  asked.insert(dir);
                                  return c.folderWritable;
                                },
                                [&](const std::string& path) {
                                  asked.insert(path);
                                  return c.iniWritable;
                                }};
    EXPECT_EQ(SettingsFilePath("/opt/t/", c.xdgConfigHome, c.home, probes), c.expected);
    // Only the program's own folder is probed: the configuration folder is
    // where the file goes when the program's cannot take it, and a save there
    // that fails is reported.
    for (const std::string& path : asked) EXPECT_EQ(path.rfind("/opt/t/", 0), 0u) << path;
  }
}

// A folder or file made unwritable for this process, whatever its rights:
// root passes every permission check, so it gets the immutable attribute.
class Unwritable {
 public:
  explicit Unwritable(const std::string& path) : path_(path) {
    if (geteuid() != 0) {
      struct stat st {};
      stat(path.c_str(), &st);
      ok_ = chmod(path.c_str(), S_ISDIR(st.st_mode) ? 0555 : 0444) == 0;
    } else {
      ok_ = SetImmutable(path_, true);
    }
  }
  ~Unwritable() {
    if (geteuid() == 0) SetImmutable(path_, false);
  }
  bool ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_ = false;
};

TEST(SettingsLocation, DiskProbesSeeWhatASaveWouldFind) {
  const TTempDir temp("talven_location");
  const SettingsProbes probes = DiskSettingsProbes();
  const std::string folder = temp.PathOf("prog"), ini = temp.PathOf("prog/TALVEN.ini");
  mkdir(folder.c_str(), 0755);
  EXPECT_TRUE(probes.takesNewFiles(folder));
  EXPECT_FALSE(probes.fileWritable(ini));
  EXPECT_FALSE(probes.takesNewFiles(temp.PathOf("missing")));
  std::ofstream(ini) << "[WINDOW]\n";
  EXPECT_TRUE(probes.fileWritable(ini));
  {
    const Unwritable lockedIni(ini);
    if (!lockedIni.ok()) GTEST_SKIP() << "cannot make a file unwritable here";
    EXPECT_FALSE(probes.fileWritable(ini));
  }
  {
    const Unwritable lockedFolder(folder);
    if (!lockedFolder.ok()) GTEST_SKIP() << "cannot make a folder unwritable here";
    EXPECT_FALSE(probes.takesNewFiles(folder));
    EXPECT_TRUE(probes.fileWritable(ini));  // a portable copy in a locked folder
    EXPECT_EQ(temp.Names(folder), std::vector<std::string>{"TALVEN.ini"});
  }
  // A read-only mount, as a system folder or a read-only medium is.
  if (geteuid() == 0 && mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0) {
    const bool readOnly =
        mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    const bool folderTakes = probes.takesNewFiles(folder), iniWritable = probes.fileWritable(ini);
    umount2(folder.c_str(), MNT_DETACH);
    ASSERT_TRUE(readOnly);
    EXPECT_FALSE(folderTakes);
    EXPECT_FALSE(iniWritable);
  }
  EXPECT_EQ(temp.Names(folder),
            std::vector<std::string>{"TALVEN.ini"});  // the probes leave nothing
}

TEST(SettingsLocation, MakeParentFoldersMakesPrivateFolders) {
  const TTempDir temp("talven_location");
  const std::string path = temp.PathOf("cfg/TALVEN/TALVEN.ini");
  ASSERT_TRUE(MakeParentFolders(path));
  struct stat st {};
  ASSERT_EQ(stat(temp.PathOf("cfg/TALVEN").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_TRUE(MakeParentFolders(path));  // already there
  std::ofstream(temp.PathOf("file")) << "x";
  EXPECT_FALSE(MakeParentFolders(temp.PathOf("file/TALVEN/TALVEN.ini")));
}

}  // namespace
