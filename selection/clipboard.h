// The system clipboard as Copy, Cut and Paste use it: one picture in, one
// picture out, through Qt's clipboard (the X11 clipboard on a desktop, an
// in-process one on the offscreen platform).
#pragma once

#include <QImageReader>

#include "core/bitmap.h"

// Replaces the clipboard's content by a copy of the bitmap. Other programs
// can then paste it in whatever image formats Qt offers (image/png, ...).
void PutClipboardImage(const TBitmap& bitmap);

// While one exists, PutClipboardImage leaves the clipboard as it is: a
// strokes file or the playback cuts and copies on its sheet only, not on
// the user's clipboard.
class TClipboardLeftAlone {
 public:
  TClipboardLeftAlone();
  ~TClipboardLeftAlone();
  TClipboardLeftAlone(const TClipboardLeftAlone&) = delete;
  TClipboardLeftAlone& operator=(const TClipboardLeftAlone&) = delete;
};

// True when the clipboard offers a picture: Qt's own image data or any
// "image/..." format.
bool ClipboardOffersImage();

// The clipboard's picture as an opaque 32-bit bitmap: its top-left corner,
// at most maxWidth x maxHeight (a paste draws no more than the paper's size
// of it). PNG and BMP pictures and those Qt can read by corner are decoded
// no further than that corner; a picture in another format with more pixels
// than the corner may hold is refused as out of memory, so memory follows
// the paper's size. A BMP is read by the rules and with the messages of a
// BMP file. Throws std::runtime_error("未対応のｸﾘｯﾌﾟﾎﾞｰﾄﾞ ﾃﾞｰﾀです") when the
// clipboard claims a picture but yields none that can be decoded, and
// std::runtime_error("ﾒﾓﾘが不足しています") when there is no memory for it or
// it has more pixels than any paper may hold.
TBitmap ReadClipboardImage(int maxWidth, int maxHeight);

// Lifts Qt's limit on the memory of one decoded picture (128 MB) while it
// lives: the paper's own pixel limit, checked before, is the one that counts.
class TAllocationLimitLifted {
 public:
  TAllocationLimitLifted() : saved_(QImageReader::allocationLimit()) {
    QImageReader::setAllocationLimit(0);
  }
  ~TAllocationLimitLifted() { QImageReader::setAllocationLimit(saved_); }
  TAllocationLimitLifted(const TAllocationLimitLifted&) = delete;
  TAllocationLimitLifted& operator=(const TAllocationLimitLifted&) = delete;

 private:
  int saved_;
};
