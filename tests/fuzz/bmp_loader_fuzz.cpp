// Feeds arbitrary bytes, as a file, to the BMP loader that File > Open runs.
// The file lives in memory (memfd) and is opened by its path like any other.
// Whatever the loader makes of it, at the program's chunk size and at a small
// one that makes codes and rows straddle the chunks, must be exactly what the
// in-memory decoder makes of the same bytes: the same picture or the same
// message.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/bmp_format.h"
#include "core/bmp_layout.h"
#include "tests/fuzz/large_rle.h"

namespace {

struct Outcome {
  std::string error;
  TBitmap picture;
};

template <class Read>
Outcome Try(Read read) {
  Outcome o;
  try {
    o.picture = read();
  } catch (const std::runtime_error& e) {
    o.error = e.what();
  }
  return o;
}

bool Same(const Outcome& a, const Outcome& b) {
  if (a.error != b.error) return false;
  const TBitmap &p = a.picture, &q = b.picture;
  if (p.Width() != q.Width() || p.Height() != q.Height()) return false;
  return p.Empty() ||
         std::memcmp(p.Pixels(), q.Pixels(), std::size_t(p.Width()) * p.Height() * 4) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (IsLargeRlePicture(data, size)) return 0;
  static const int fd = memfd_create("talven-fuzz.bmp", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ftruncate(fd, 0) != 0) std::abort();
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = pwrite(fd, data + done, size - done, off_t(done));
    if (n <= 0) std::abort();
    done += std::size_t(n);
  }

  const Outcome loaded = Try([] { return LoadBmpFile(path); });
  const Outcome decoded = Try([&] { return DecodeBmp(data, size); });
  const Outcome chunked = Try([] {
    TBitmap picture;
    bmp::LoadFile(path, picture, 260);
    return picture;
  });
  if (!Same(loaded, decoded) || !Same(loaded, chunked)) std::abort();
  return 0;
}
