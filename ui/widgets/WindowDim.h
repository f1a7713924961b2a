#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Geometry.h"

// Marks the image that dims everything beneath a modal part of a window (a
// menu's mask, a sheet's or a dialog's backdrop). A window wider than the
// app's column shows bands beside it that no window covers; the root shades
// them with the dims that are shown, so that the whole window dims alike.
class WindowDim : public Component {
public:
    // The dims shown now, one over another in the order they were shown, as
    // one colour; clear when none is.
    static Color combined();

    // The image's colour with the fading of the groups above it.
    Color drawnColor() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};
