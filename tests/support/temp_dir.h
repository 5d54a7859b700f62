// A fresh directory for one test, under $TMPDIR (or /tmp), removed with all
// it holds when the test ends: directories a test made unreadable or
// unwritable included. No GUI or test-framework header.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class TTempDir {
 public:
  explicit TTempDir(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + ".XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();  // no test can run without it
    path_ = pattern;
  }
  ~TTempDir() {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_directory(error)) chmod(it->path().c_str(), 0755);
    }
    std::filesystem::remove_all(path_, error);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }
  // The names of the entries of `dir` (default: this directory), sorted.
  std::vector<std::string> Names(const std::string& dir = {}) const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir.empty() ? path_ : dir, error))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};
