/*
 * Hands the cursor from the program's resources straight to the caller.
 */
#include "app/brush_cursor.h"

#include "resources/program_resources.h"

std::optional<QCursor> LoadBrushCursor() {
  return BrushCursor();
}
