#pragma once

#include "engine/res/FieldCodec.h"

#include <cstdint>

// The layer of the UI root a window lives on. The layers stack Low, Middle,
// High, Effect from the bottom up; the values are not in stacking order.
enum class CanvasLevel : int32_t {
    Middle = 0,
    High = 1,
    Low = 2,
    Effect = 3,
};

VELNOR_ENUM_NAMES(CanvasLevel, {"Middle", CanvasLevel::Middle}, {"High", CanvasLevel::High},
                  {"Low", CanvasLevel::Low}, {"Effect", CanvasLevel::Effect});
