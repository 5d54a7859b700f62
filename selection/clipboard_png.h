// PNG pictures from the clipboard, decoded only as far as a paste uses them.
#pragma once

#include <QByteArray>
#include <optional>

#include "core/bitmap.h"

// True when the bytes start with the PNG signature.
bool IsPng(const QByteArray& bytes);

// The picture's top-left corner, at most maxWidth x maxHeight, as opaque
// pixels; memory follows the corner's size, not the picture's. Nothing when
// the bytes hold no readable PNG. Throws std::bad_alloc for a picture with
// more pixels than a paper may hold, or when there is no memory.
std::optional<TBitmap> DecodePngCorner(const QByteArray& bytes, int maxWidth, int maxHeight);
