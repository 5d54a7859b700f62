// Hand-built BMP files for the reader and loader tests: headers, colour
// tables and whole files put together byte by byte, and a child process with
// bounded memory and time for hostile files.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/bmp_format.h"
#include "tests/support/pixels.h"

namespace bmptest {

using Bytes = std::vector<std::uint8_t>;

inline const std::string kInvalid = "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です";
inline const std::string kReadError = "ｽﾄﾘｰﾑからの読み込みｴﾗｰ";
inline const std::string kWriteError = "ｽﾄﾘｰﾑへの書き込みｴﾗｰ";
inline const std::string kOutOfMemory = "ﾒﾓﾘが不足しています";

inline constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF,
                               K = 0xFF000000;

inline void Put(Bytes& b, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

inline Bytes Words32(std::initializer_list<std::uint32_t> words) {
  Bytes b;
  for (auto w : words) Put(b, w, 4);
  return b;
}

inline Bytes Words16(std::initializer_list<std::uint16_t> words) {
  Bytes b;
  for (auto w : words) Put(b, w, 2);
  return b;
}

// A Windows info header of `size` bytes; masks, if any, go inside it at 40.
inline Bytes Info(std::int32_t w, std::int32_t h, int bits, std::uint32_t compression = 0,
                  std::uint32_t colors = 0, std::uint32_t size = 40, const Bytes& masks = {}) {
  Bytes b;
  Put(b, size, 4);
  Put(b, std::uint32_t(w), 4);
  Put(b, std::uint32_t(h), 4);
  Put(b, 1, 2);
  Put(b, bits, 2);
  Put(b, compression, 4);
  Put(b, 0, 4 * 3);  // image size, resolutions
  Put(b, colors, 4);
  Put(b, 0, 4);
  b.resize(size, 0);
  std::copy(masks.begin(), masks.end(), b.begin() + 40);
  return b;
}

inline Bytes Core(int w, int h, int bits) {
  Bytes b;
  Put(b, 12, 4);
  for (int v : {w, h, 1, bits}) Put(b, v, 2);
  return b;
}

// Colour table entries (blue, green, red[, 0]) from 0xFFRRGGBB pixels.
inline Bytes Table(std::initializer_list<std::uint32_t> colors, bool core = false) {
  Bytes b;
  for (auto c : colors) Put(b, c & 0xFFFFFF, core ? 3 : 4);
  return b;
}

inline Bytes File(const Bytes& header, const Bytes& table, const Bytes& pixels) {
  const std::uint32_t offset = 14 + header.size() + table.size();
  Bytes b = {'B', 'M'};
  Put(b, offset + pixels.size(), 4);
  Put(b, 0, 4);
  Put(b, offset, 4);
  for (const Bytes* part : {&header, &table, &pixels})
    b.insert(b.end(), part->begin(), part->end());
  return b;
}

inline Bytes Patch(Bytes b, std::size_t at, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
  return b;
}

inline Bytes Truncate(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

// Limits this process to `extraMiB` more address space than it has now and
// to `seconds` of run time; for a child that tries hostile files.
inline void BoundMemoryAndTime(std::uint64_t extraMiB, unsigned seconds) {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  const rlim_t limit = pages * std::uint64_t(sysconf(_SC_PAGESIZE)) + (rlim_t(extraMiB) << 20);
  const rlimit as{limit, limit};
  setrlimit(RLIMIT_AS, &as);
  alarm(seconds);
}

// The message Open's loader gives for the file at `path`, or "(no error)".
inline std::string LoadError(const std::string& path) {
  try {
    LoadBmpFile(path);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace bmptest
