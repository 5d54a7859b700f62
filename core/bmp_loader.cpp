// Loading BMP files: uncompressed pixel data is read in chunks that stay in
// the cache and converted straight into the bitmap's rows, so a picture costs
// little more than copying the file once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

#include "core/bmp_format.h"
#include "core/bmp_layout.h"

namespace {

// Enough for the headers and colour table of any ordinary file.
constexpr std::size_t kHeadBytes = 4096;
// Rows are read this many bytes at a time (at least one row).
constexpr std::size_t kChunkBytes = 256 * 1024;

class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads exactly `size` bytes at `offset`; a short file or an I/O error is a
// read error.
void ReadAt(int fd, std::uint8_t* buffer, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, buffer, size, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) bmp::FailRead();
    buffer += n;
    size -= std::size_t(n);
    offset += std::uint64_t(n);
  }
}

std::vector<std::uint8_t> ReadWhole(int fd, std::uint64_t size) {
  if (size > SIZE_MAX) bmp::FailRead();
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  ReadAt(fd, data.data(), data.size(), 0);
  return data;
}

}  // namespace

void LoadBmpFile(const std::string& path, TBitmap& picture) {
  const FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  // Only regular files: a directory or a device has no picture to give.
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
    throw std::runtime_error("ﾌｧｲﾙ " + path + " は開けません");
  const std::uint64_t size = std::uint64_t(st.st_size);

  std::vector<std::uint8_t> head(std::size_t(std::min<std::uint64_t>(size, kHeadBytes)));
  ReadAt(file.get(), head.data(), head.size(), 0);
  bmp::Layout layout;
  if (head.size() == size || !bmp::ParseHeaders(head.data(), head.size(), size, layout) ||
      layout.encoding == bmp::Encoding::kRle8 || layout.encoding == bmp::Encoding::kRle4) {
    // Small files, RLE data and outsized headers: decode from memory.
    if (head.size() != size) head = ReadWhole(file.get(), size);
    bmp::DecodeInto(head.data(), head.size(), picture);
    return;
  }

  // The sizes are checked: from here on only an I/O error can fail.
  bmp::PreparePicture(layout, picture);
  std::uint32_t* pixels = picture.MutablePixels();
  const std::size_t stride = std::size_t(layout.stride);
  const int chunkRows = int(std::clamp<std::size_t>(kChunkBytes / stride, 1, layout.height));
  std::vector<std::uint8_t> chunk(std::size_t(chunkRows) * stride);
  for (int row = 0; row < layout.height; row += chunkRows) {
    const int rows = std::min(chunkRows, layout.height - row);
    const std::uint64_t offset = layout.pixelOffset + std::uint64_t(row) * stride;
    // The last row's padding may be missing at the end of the file.
    const std::size_t bytes = std::size_t(std::min<std::uint64_t>(rows * stride, size - offset));
    ReadAt(file.get(), chunk.data(), bytes, offset);
    bmp::ConvertRows(layout, chunk.data(), row, rows, pixels);
  }
}

TBitmap LoadBmpFile(const std::string& path) {
  TBitmap picture;
  LoadBmpFile(path, picture);
  return picture;
}
