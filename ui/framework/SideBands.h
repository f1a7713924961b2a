#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Image;

// On the root canvas: the two bands beside the app's column in a window wider
// than the phone's shape. They show the window's background and, while a
// window dims what is beneath it, the same dimming, so that a modal part
// darkens the whole window and not only the column.
class SideBands : public Component {
public:
    Ref<Image> left;
    Ref<Image> right;

    // The bands follow the window and the dims, which change only in frames
    // that something else asks for; one more frame after a change catches a
    // dim that changed after the bands looked this frame.
    bool needsNextFrame() const override { return m_changed; }

protected:
    void LateUpdate() override;

private:
    bool m_changed = false;
};
