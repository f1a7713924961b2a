/*
 * Combines the settings of the canvas groups on a node and its ancestors. Opacity multiplies on
 * the way up, while the two input questions stop at the first group that says no. Changes that
 * affect opacity bump the shared UI version, and setters given the value already held leave it
 * alone.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/UiVersion.h"

#include <algorithm>

VELNOR_COMPONENT(CanvasGroup, field("alpha", &CanvasGroup::alpha, &CanvasGroup::setAlpha),
                 field("interactable", &CanvasGroup::interactable, &CanvasGroup::setInteractable),
                 field("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::setBlocksRaycasts),
                 field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups,
                       &CanvasGroup::setIgnoreParentGroups));

namespace {
// Calls `visit` for the live group of every node from the node upwards, until it returns
// false or a group that ignores its parents has been visited.
template <class Visit>
void forGroupsUp(const Node* node, Visit visit) {
    for (; node; node = node->parent()) {
        const CanvasGroup* group = findUiPart<CanvasGroup>(*node);
        // The group is visited before its ignore flag is tested, so it still counts itself. With
        // alphas 0.5, then 0.8 on an ignoring group, then 0.3 above, the result is 0.4. A disabled
        // group is passed over, its ignore flag included.
        if (group && group->isActiveAndEnabled() && (!visit(*group) || group->ignoreParentGroups()))
            return;
    }
}
} // namespace

void CanvasGroup::setAlpha(float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    UiVersion::bump();
}

void CanvasGroup::setIgnoreParentGroups(bool ignore) {
    if (ignore == m_ignoreParentGroups)
        return;
    m_ignoreParentGroups = ignore;
    UiVersion::bump();
}

float CanvasGroup::groupAlpha(const Node* node) {
    float alpha = 1;
    forGroupsUp(node, [&](const CanvasGroup& group) {
        alpha *= group.alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::isInteractable(const Node* node) {
    bool interactable = true;
    // The assigned value is both the answer and the signal to go on, so the first false ends the
    // walk.
    forGroupsUp(node, [&](const CanvasGroup& group) { return interactable = group.interactable(); });
    return interactable;
}

bool CanvasGroup::blocksRaycastsAt(const Node* node) {
    bool blocks = true;
    forGroupsUp(node, [&](const CanvasGroup& group) { return blocks = group.blocksRaycasts(); });
    return blocks;
}

void CanvasGroup::OnEnable() {
    UiVersion::bump();
}

void CanvasGroup::OnDisable() {
    UiVersion::bump();
}
