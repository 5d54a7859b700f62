// The Japanese UI font the windows ask for, at a height in pixels. IPA P
// Gothic stands in for it on Linux with the same metrics.
#pragma once

#include <QFont>

inline QFont JapaneseUiFont(int pixelHeight) {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                    QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")});
  font.setPixelSize(pixelHeight);
  return font;
}
