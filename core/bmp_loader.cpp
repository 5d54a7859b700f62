// Loading BMP files: the headers are read field by field and the pixel data
// in chunks that stay in the cache, converted or decoded straight into the
// bitmap's rows. No more of the file is read than the picture needs, so a
// huge file costs no more than its picture.
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "core/bmp_format.h"
#include "core/bmp_layout.h"
#include "core/file_io.h"

namespace {

// Pixel data is read this many bytes at a time.
constexpr std::size_t kChunkBytes = 256 * 1024;

// Reads exactly `size` bytes at `offset`; a short file or an I/O error is a
// read error.
void ReadAt(int fd, std::uint8_t* buffer, std::size_t size, std::uint64_t offset) {
  if (fileio::PreadFull(fd, buffer, size, off_t(offset)) != ssize_t(size)) bmp::FailRead();
}

class FileSource : public bmp::ByteSource {
 public:
  FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  void Read(std::uint64_t offset, std::size_t n, std::uint8_t* out) const override {
    ReadAt(fd_, out, n, offset);
  }

 private:
  int fd_;
  std::uint64_t size_;
};

// Uncompressed rows: several rows per read, or pieces of one row when a
// single row is longer than a chunk.
void LoadRows(int fd, const bmp::Layout& l, std::uint64_t fileSize, std::size_t chunkBytes,
              std::uint32_t* pixels) {
  const std::size_t stride = std::size_t(l.stride);
  if (stride <= chunkBytes) {
    const int chunkRows = int(std::min<std::size_t>(chunkBytes / stride, l.height));
    std::vector<std::uint8_t> chunk(std::size_t(chunkRows) * stride);
    for (int row = 0; row < l.height; row += chunkRows) {
      const int rows = std::min(chunkRows, l.height - row);
      const std::uint64_t offset = l.pixelOffset + std::uint64_t(row) * stride;
      // The last row's padding may be missing at the end of the file.
      const std::size_t bytes =
          std::size_t(std::min<std::uint64_t>(rows * stride, fileSize - offset));
      ReadAt(fd, chunk.data(), bytes, offset);
      bmp::ConvertRows(l, chunk.data(), row, rows, pixels);
    }
    return;
  }
  // Pieces start at a multiple of 8 pixels, so at a byte at every depth.
  const int piecePixels = int(chunkBytes * 8 / std::size_t(l.bitsPerPixel)) & ~7;
  std::vector<std::uint8_t> piece(chunkBytes);
  for (int row = 0; row < l.height; ++row) {
    const int y = l.topDown ? row : l.height - 1 - row;
    const std::uint64_t rowOffset = l.pixelOffset + std::uint64_t(row) * stride;
    for (int x = 0; x < l.width; x += piecePixels) {
      const int count = std::min(piecePixels, l.width - x);
      const std::size_t bytes = (std::size_t(count) * l.bitsPerPixel + 7) / 8;
      ReadAt(fd, piece.data(), bytes, rowOffset + std::uint64_t(x) * l.bitsPerPixel / 8);
      bmp::ConvertPixels(l, piece.data(), count, pixels + std::size_t(y) * l.width + x);
    }
  }
}

// RLE data: decoded chunk by chunk until the picture ends, its last row is
// passed or the file ends; a code cut off by a chunk's end starts the next.
void LoadRle(int fd, const bmp::Layout& l, std::uint64_t fileSize, std::size_t chunkBytes,
             std::uint32_t* pixels) {
  std::uint64_t offset = l.pixelOffset;
  std::vector<std::uint8_t> chunk(
      std::size_t(std::min<std::uint64_t>(chunkBytes, fileSize - offset)));
  std::size_t kept = 0;
  bmp::RleCursor cursor;
  while (!cursor.done) {
    const std::size_t n =
        std::size_t(std::min<std::uint64_t>(chunk.size() - kept, fileSize - offset));
    ReadAt(fd, chunk.data() + kept, n, offset);
    offset += n;
    const bool last = offset == fileSize;
    const std::uint8_t* end = chunk.data() + kept + n;
    const std::uint8_t* stop = bmp::DecodeRle(l, chunk.data(), end, last, cursor, pixels);
    if (last) break;
    kept = std::size_t(end - stop);
    std::memmove(chunk.data(), stop, kept);
  }
}

}  // namespace

namespace bmp {

// The file open at `fd`, decoded into `picture`.
void LoadOpened(int fd, std::uint64_t size, TBitmap& picture, std::size_t chunkBytes) {
  if (size == 0) {
    picture = TBitmap();
    return;
  }
  bmp::Layout layout;
  bmp::ParseHeaders(FileSource(fd, size), layout);
  // The sizes are checked: from here on only an I/O error can fail.
  bmp::PreparePicture(layout, picture);
  std::uint32_t* pixels = picture.MutablePixels();
  if (layout.Rle()) {
    LoadRle(fd, layout, size, chunkBytes, pixels);
  } else {
    LoadRows(fd, layout, size, chunkBytes, pixels);
  }
}

std::uint64_t OpenedSize(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) bmp::FailRead();
  return std::uint64_t(st.st_size);
}

void LoadFile(const std::string& path, TBitmap& picture, std::size_t chunkBytes) {
  // A FIFO at the path cannot block the open; only a regular file has a
  // picture to give.
  struct stat st;
  fileio::OpenStatus status;
  const fileio::UniqueFd file = fileio::OpenRegularForReading(path, st, status);
  if (status != fileio::OpenStatus::kOpened)
    throw std::runtime_error("ﾌｧｲﾙ " + path + " は開けません");
  LoadOpened(file.Get(), std::uint64_t(st.st_size), picture, chunkBytes);
}

}  // namespace bmp

void LoadBmpFile(const std::string& path, TBitmap& picture) {
  try {
    bmp::LoadFile(path, picture, kChunkBytes);
  } catch (const std::bad_alloc&) {
    bmp::FailOutOfMemory();
  }
}

TBitmap LoadBmpFile(const std::string& path) {
  TBitmap picture;
  LoadBmpFile(path, picture);
  return picture;
}

TBitmap LoadBmpFile(int fd) {
  TBitmap picture;
  try {
    bmp::LoadOpened(fd, bmp::OpenedSize(fd), picture, kChunkBytes);
  } catch (const std::bad_alloc&) {
    bmp::FailOutOfMemory();
  }
  return picture;
}

TBmpSize ReadBmpSize(int fd) {
  const std::uint64_t size = bmp::OpenedSize(fd);
  if (size == 0) return {};
  bmp::Layout layout;
  bmp::ParseHeaders(FileSource(fd, size), layout);
  return {layout.width, layout.height};
}
