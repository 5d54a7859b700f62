// Pictures that become the model (お手本): a BMP, PNG or JPEG file, or the
// sheet itself.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include "core/bitmap.h"

// Reads a model picture, whatever the file's extension says. A BMP is read
// as Open reads it, with Open's messages; PNG and JPEG are decoded after
// their size is checked against the paper's pixel limit, so a very large
// one is refused before any pixel is decoded. Transparent parts become
// white paper. Throws with the error box's text:
//   "ﾌｧｲﾙ <path> は開けません"    the file cannot be opened
//   "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です"     no BMP, PNG or JPEG picture
//   "ﾒﾓﾘが不足しています"          too large to hold
QImage LoadModelPicture(const QString& path);

// The part `area` of the sheet as a picture of its own (clipped to the sheet).
QImage SheetPicture(const TBitmap& sheet, const QRect& area);
