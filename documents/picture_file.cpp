/*
 * Moves pictures between files and bitmaps, choosing the BMP or the PNG path for each call. A PNG
 * is encoded completely in memory and only then handed to fileio::SaveFile; on loading, the whole
 * file is read into memory before it is decoded. libpng reports errors by a long jump, which is
 * kept inside WriteRows, and its callers see ordinary C++ exceptions instead.
 */
#include "documents/picture_file.h"

#include <png.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <new>
#include <optional>
#include <stdexcept>

#include "core/bmp_format.h"
#include "core/canvas.h"
#include "core/file_io.h"
#include "selection/clipboard_png.h"

namespace {

// The path as the bytes the file system uses; the error messages quote the same bytes.
std::string FileSystemName(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// The largest PNG file read: a picture of the most pixels a paper may hold,
// stored with no compression at 16 bits per channel and alpha, fits in it.
constexpr std::int64_t kMaxPngFileBytes = TBitmap::kMaxPixels * 8 + (std::int64_t{1} << 20);

// The io pointer is the vector that WriteRows registered with png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t count) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}

// The output is memory, so there is nothing to flush.
void NoFlush(png_structp) {}

// libpng does not allow an error handler to return, so this jumps back to the setjmp() in
// WriteRows.
void OnWriteError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

// The rows written through libpng; no C++ object with a destructor lives
// between setjmp() and a longjmp() out of libpng.
bool WriteRows(png_structp png, png_infop info, const TBitmap& picture, int pixelsPerMetre,
               std::vector<std::uint8_t>* out) {
  // Returns 0 when first called; a libpng error later arrives here a second time with 1, and the
  // function gives up.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, png_uint_32(picture.Width()), png_uint_32(picture.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Has to precede png_write_info, which writes this chunk out.
  if (pixelsPerMetre > 0)
    png_set_pHYs(png, info, png_uint_32(pixelsPerMetre), png_uint_32(pixelsPerMetre),
                 PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // The paper's pixels are 0xFFRRGGBB words: B, G, R, then the byte dropped.
  png_set_bgr(png);
  // Rows stay four bytes a pixel in memory while the file gets three. The call follows
  // png_write_info because libpng must already know the colour type to accept a filler.
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < picture.Height(); ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(picture.Row(y)));
  png_write_end(png, nullptr);
  return true;
}

// The whole of a regular file, at most `limit` bytes (more throws
// std::bad_alloc).
QByteArray ReadRegularFile(const std::string& path, std::int64_t limit) {
  struct stat st {};
  fileio::OpenStatus status{};
  const fileio::UniqueFd file = fileio::OpenRegularForReading(path, st, status);
  if (!file.Valid()) throw std::runtime_error("ﾌｧｲﾙ " + path + " は開けません");
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (st.st_size > limit) throw std::bad_alloc();
  QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
  const ssize_t got = fileio::ReadFull(file.Get(), bytes.data(), std::size_t(bytes.size()));
  if (got < 0) throw std::runtime_error("ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
  bytes.truncate(qsizetype(got));  // a file that shrank meanwhile: what it held
  return bytes;
}

// Whether the file starts with the PNG signature.
bool StartsAsPng(const std::string& path) {
  struct stat st {};
  fileio::OpenStatus status{};
  const fileio::UniqueFd file = fileio::OpenRegularForReading(path, st, status);
  if (!file.Valid()) return false;  // the BMP loader says why
  QByteArray head(8, '\0');
  // A file shorter than the eight signature bytes is no PNG and goes to the BMP loader.
  return fileio::ReadFull(file.Get(), head.data(), 8) == 8 && IsPng(head);
}

}  // namespace

// The extension wins over the filter: "a.PNG" is a PNG even with Bmp chosen, while "a" and "a.jpg"
// take the chosen format.
TPictureFormat FormatForName(const QString& path, TPictureFormat chosen) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QStringLiteral("png")) return TPictureFormat::Png;
  if (suffix == QStringLiteral("bmp")) return TPictureFormat::Bmp;
  return chosen;
}

std::vector<std::uint8_t> EncodePng(const TBitmap& picture, int pixelsPerMetre) {
  std::vector<std::uint8_t> out;
  if (picture.Empty()) return out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnWriteError, nullptr);
  if (!png) throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  // Frees the libpng structures on every way out, the throws below included. It lives here and not
  // in WriteRows, where a long jump could skip its destructor. A null info is passed on as no info
  // at all.
  struct Release {
    png_structp& png;
    png_infop& info;
    ~Release() { png_destroy_write_struct(&png, info ? &info : nullptr); }
  } release{png, info};
  if (!info) throw std::bad_alloc();
  // Whatever libpng's error was, it surfaces as std::bad_alloc, and the partly filled vector is
  // discarded.
  if (!WriteRows(png, info, picture, pixelsPerMetre, &out)) throw std::bad_alloc();
  return out;
}

void SavePictureFile(const QString& path, const TBitmap& picture, TPictureFormat format,
                     int pixelsPerMetre) {
  const std::string name = FileSystemName(path);
  if (format == TPictureFormat::Bmp) {
    // pixelsPerMetre is not used for a BMP.
    SaveBmpFile(name, picture);
    return;
  }
  // Encoded before the file is touched, so a failure here leaves an existing file alone, and the
  // size is known for SaveFile.
  const std::vector<std::uint8_t> bytes = EncodePng(picture, pixelsPerMetre);
  const fileio::SaveStatus status = fileio::SaveFile(
      name, bytes.size(), [&](int fd) { return fileio::WriteAll(fd, bytes.data(), bytes.size()); });
  if (status == fileio::SaveStatus::kCannotCreate)
    throw std::runtime_error("ﾌｧｲﾙ " + name + " を作成できません");
  if (status == fileio::SaveStatus::kWriteFailed) throw std::runtime_error("ｽﾄﾘｰﾑへの書き込みｴﾗｰ");
}

TBitmap LoadPictureFile(const QString& path, int maxWidth, int maxHeight) {
  const std::string name = FileSystemName(path);
  if (!StartsAsPng(name)) {
    TBitmap picture = LoadBmpFile(name);
    if (picture.Width() <= maxWidth && picture.Height() <= maxHeight) return picture;
    // Each side is limited separately: 3000 x 500 with limits of 1000 x 2000 becomes 1000 x 500.
    // Drawing at 0, 0 keeps the top-left part.
    TBitmap corner(std::min(picture.Width(), maxWidth), std::min(picture.Height(), maxHeight));
    TCanvas(&corner).Draw(0, 0, picture);
    return corner;
  }
  const QByteArray bytes = ReadRegularFile(name, kMaxPngFileBytes);
  // The limits go to the decoder itself, so no cropping is needed afterwards as it is for a BMP.
  std::optional<TBitmap> picture = DecodePngCorner(bytes, maxWidth, maxHeight);
  if (!picture) throw std::runtime_error("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です");
  // Moved out because returning *picture alone would copy the bitmap.
  return std::move(*picture);
}
