#include "app/brush_cursor.h"

std::optional<QCursor> LoadBrushCursor() { return std::nullopt; }
