// The message a save throws, for the tests that make saves fail. No GUI or
// test-framework header.
#pragma once

#include <stdexcept>
#include <string>

// What saver.save(path) throws as std::runtime_error, or "" when it succeeds.
template <class Saver>
std::string SaveError(const Saver& saver, const std::string& path) {
  try {
    saver.save(path);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}
