/*
 * Finds where a node may show by walking from it to the root and combining the live masks on the
 * way. The point test runs in each mask's local space, so it follows rotation, while the clip
 * rectangle intersects world bounds and can be larger.
 */
#include "engine/ui/RectMask.h"

#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiVersion.h"

VELNOR_COMPONENT(RectMask);

namespace {
const RectTransform* liveMaskRect(const Node* node) {
    const RectMask* mask = findUiPart<RectMask>(*node);
    // A disabled mask gives null, so both walks pass it by.
    return mask && mask->isActiveAndEnabled() ? RectTransform::of(node) : nullptr;
}
} // namespace

bool RectMask::isVisibleThroughMasks(const Node* node, Vec2 worldPoint) {
    for (; node; node = node->parent())
        if (const RectTransform* rect = liveMaskRect(node))
            if (!rect->rect().contains(rect->worldToLocal(worldPoint)))
                return false;
    return true;
}

std::optional<Rect> RectMask::clipRect(const Node* node) {
    std::optional<Rect> clip;
    for (; node; node = node->parent())
        if (const RectTransform* rect = liveMaskRect(node))
            clip = clip ? clip->intersection(rect->worldRect()) : rect->worldRect();
    return clip;
}

void RectMask::OnEnable() {
    UiVersion::bump();
}

void RectMask::OnDisable() {
    UiVersion::bump();
}
