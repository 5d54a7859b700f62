/*
 * Converts between UTF-8 and code points, strictly when decoding and with a substitute character
 * when encoding.
 */
#include "core/utf8.h"

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    // `least` is the smallest value that needs the sequence's length; C0 80 decodes to 0, below
    // 0x80, and is refused as overlong.
    char32_t c = 0, least = 0;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07, least = 0x10000;
    } else {
      throw TUtf8Error("文字コードが UTF-8 ではありません");
    }
    // Checked before the continuation bytes are read: E3 81 at the end of the text leaves 2 bytes
    // where 3 are needed.
    if (text.size() - i <= std::size_t(extra))
      throw TUtf8Error("文字コードが UTF-8 ではありません");
    for (int k = 1; k <= extra; ++k) {
      const unsigned char b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) throw TUtf8Error("文字コードが UTF-8 ではありません");
      // Each byte adds six bits: E3 81 82 goes 3, 0xC1, 0x3042.
      c = (c << 6) | (b & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      throw TUtf8Error("文字コードが UTF-8 ではありません");
    out.push_back(c);
    i += 1 + extra;
  }
  return out;
}

std::string EncodeUtf8(char32_t c) {
  // The substitute then takes the three-byte branch and comes out as EF BF BD.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}
