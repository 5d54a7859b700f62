// Reading and writing Windows BMP picture files.
//
// Pure C++: no GUI header. Every failure is an exception whose what() is the
// exact text the error box shows:
//   std::runtime_error  "ﾌｧｲﾙ <path> は開けません"       the file cannot be opened
//                       "ﾌｧｲﾙ <path> を作成できません"   the file cannot be created
//                       "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です"        the content is no valid picture
//                       "ｽﾄﾘｰﾑからの読み込みｴﾗｰ"         the content ends too early
//                       "ﾒﾓﾘが不足しています"              no memory for the picture
//                       "ｽﾄﾘｰﾑへの書き込みｴﾗｰ"           writing stops part-way
//   std::invalid_argument  a depth or palette the writer cannot produce.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bitmap.h"

// Decodes a BMP file held in memory. 0 bytes give an empty bitmap.
//
// Accepted: the 12-byte OS/2 core header (3-byte palette entries) and info
// headers of 40 bytes or more (V4, V5 and others); 1, 4, 8, 16, 24 and 32 bits
// per pixel; uncompressed, RLE8, RLE4, and bit-field masks at 16 and 32 bits
// (after a 40-byte header or inside a longer one); bottom-up and top-down rows.
//
// Every size and offset is checked against the data before anything is
// allocated. Uncompressed pixel rows must all be present (only the padding of
// the last row may be missing); a picture that ends early is a read error.
// A colour count above 2^bits uses the first 2^bits entries, but the file must
// hold the whole table it names. Pixels an RLE stream skips show palette
// entry 0, as in a picture kept at its own depth; palette indices beyond the
// colour table are black.
TBitmap DecodeBmp(const std::uint8_t* data, std::size_t size);

// The top-left corner of the picture DecodeBmp gives, at most maxWidth x
// maxHeight, under the same rules and messages. Uncompressed pictures are
// decoded only as far as the corner reaches, so memory follows the corner's
// size; an RLE picture is decoded whole, and refused as out of memory when it
// has more pixels than the corner may hold.
TBitmap DecodeBmpCorner(const std::uint8_t* data, std::size_t size, int maxWidth, int maxHeight);

// Reads the BMP file at `path`, decoded straight into the bitmap's rows. Only
// a regular file is read, and only the parts the picture uses: the header
// fields, the colour table, and the pixel data up to the last row (or the end
// of an RLE picture). Opening never waits (a named pipe is refused).
TBitmap LoadBmpFile(const std::string& path);

// As above, into `picture`: when it already has the picture's size its pixel
// store is reused, otherwise it gets a new one. If anything is wrong with the
// file, `picture` is left as it was; only an I/O error or the file shrinking
// while its pixels are being read can leave it partly overwritten.
void LoadBmpFile(const std::string& path, TBitmap& picture);

// The same for a regular file already open at `fd` (read with pread, so its
// position does not matter).
TBitmap LoadBmpFile(int fd);

// The size a BMP file open at `fd` declares, its headers and colour table
// checked as LoadBmpFile checks them (with its messages), none of its pixels
// read: what loading it would allocate. An empty file is 0 x 0.
struct TBmpSize {
  int Width = 0;
  int Height = 0;
};
TBmpSize ReadBmpSize(int fd);

// Encodes a picture as a BMP file: 14-byte file header, 40-byte info header,
// bottom-up rows padded to 4 bytes. bitsPerPixel is 32 (fourth byte 0), 24,
// or 8 (a 256-entry colour table of the picture's distinct colours; more than
// 256 colours throw std::invalid_argument). An empty bitmap gives 0 bytes.
std::vector<std::uint8_t> EncodeBmp(const TBitmap& picture, int bitsPerPixel = 32);

// Writes EncodeBmp's bytes to `path` by fileio::SaveFile: where it can, the
// new file is written beside the target, flushed and renamed over it, so a
// failure or a crash leaves the old file whole and no temporary file; where
// it cannot (directory not writable, other hard links to the file, a file
// mounted on the name), the file is written in place once the space for it
// is reserved, so a full disk leaves the old file as it was. A symbolic link
// is followed by the kernel; the file keeps its permission bits. A target
// that cannot be opened for writing is refused.
void SaveBmpFile(const std::string& path, const TBitmap& picture, int bitsPerPixel = 32);
