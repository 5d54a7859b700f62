// The brush cursor shown over the paper, from the program's resources.
#pragma once

#include <QCursor>
#include <optional>

// The cursor "TALVCUR" (hot spot at the brush tip), or nothing when the
// resource cannot be loaded.
std::optional<QCursor> LoadBrushCursor();
