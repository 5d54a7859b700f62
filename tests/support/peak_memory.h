// The process's resident memory from /proc/self/status, now and at its peak
// since the last reset, for tests that bound what an operation takes. The
// kernel batches its counts, so the peak may read a little below the
// resident memory taken at the reset; a growth is never below 0.
// No GUI or test-framework header.
#pragma once

#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>

namespace peakmemory {

inline std::size_t Read(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(key)) return std::stoul(line.substr(std::strlen(key))) * 1024;
  return 0;
}

// Starts a new peak at the resident memory now, and returns that.
inline std::size_t Reset() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return Read("VmRSS:");
}

// How far the peak since the reset lies above `start`.
inline std::size_t GrowthSince(std::size_t start) {
  const std::size_t peak = Read("VmHWM:");
  return peak > start ? peak - start : 0;
}

}  // namespace peakmemory
