#pragma once

#include "engine/core/Object.h"
#include "ui/framework/UIWindow.h"

class Node;

// The wait overlay shown while a purchase is under way: it dims and blocks the
// screens beneath, and its icon turns 5 degrees clockwise every frame.
class UIWait : public UIWindow {
public:
    static constexpr float degreesPerFrame = -5;

    Ref<Node> icon;

    // Blocks keys as it blocks touches, Back included: the wait ends itself.
    bool OnKey(const KeyPress&) override { return true; }

protected:
    void Update() override;
};
