// The sheet's picture files: BMP as before, and PNG. Save writes the format
// the name's extension names (.png or .bmp, in any case), else the one the
// save dialog's filter chose; Open tells the two apart by their content.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/bitmap.h"

enum class TPictureFormat { Bmp, Png };

// The format a file of this name is written in, given the filter chosen.
TPictureFormat FormatForName(const QString& path, TPictureFormat chosen);

// The picture as an 8-bit RGB PNG. With pixelsPerMetre above 0 it says its
// physical size (a pHYs chunk), so that other programs print it at the
// size it was drawn for.
std::vector<std::uint8_t> EncodePng(const TBitmap& picture, int pixelsPerMetre = 0);

// Writes the picture to `path` in the format, replaced safely as a BMP save
// is (see SaveBmpFile), with the same messages.
void SavePictureFile(const QString& path, const TBitmap& picture, TPictureFormat format,
                     int pixelsPerMetre = 0);

// Reads a BMP or PNG file: its top-left corner of at most maxWidth x
// maxHeight. A BMP is read with the BMP file's rules and messages. A PNG is
// read within the limits of a pasted picture: more pixels than any paper
// may hold, or a file larger than such a picture could need, is
// "ﾒﾓﾘが不足しています"; damaged data is "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です". Only a
// regular file is read ("ﾌｧｲﾙ <path> は開けません" otherwise).
TBitmap LoadPictureFile(const QString& path, int maxWidth, int maxHeight);
