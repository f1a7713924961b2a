#pragma once

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiNode.h"

// A UI node under `parent` whose rectangle has its lower-left corner at
// (left, bottom) of the parent's lower-left corner.
inline RectTransform* makeBox(const char* name, Node* parent, float left, float bottom, float width,
                              float height) {
    RectTransform* rect = RectTransform::of(UiNode::create(name, parent));
    rect->setAnchors({0, 0}, {0, 0});
    rect->setPivot({0, 0});
    rect->setAnchoredPosition({left, bottom});
    rect->setSizeDelta({width, height});
    return rect;
}
