#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UiKind.h"

class Node;

// Settings for a node and its subtree: an opacity that multiplies down the
// tree, and whether the subtree takes pointer input (interactable) and is seen
// by hit testing at all (blocksRaycasts). A group that ignores its parent
// groups starts the product afresh.
class CanvasGroup : public Component {
public:
    static constexpr uint8_t uiKind = UiKind::Group;

    CanvasGroup() { addKindBits(uiKind); }
    float alpha() const { return m_alpha; }
    // Clamped to 0..1.
    void setAlpha(float alpha);
    bool interactable() const { return m_interactable; }
    void setInteractable(bool interactable) { m_interactable = interactable; }
    bool blocksRaycasts() const { return m_blocksRaycasts; }
    void setBlocksRaycasts(bool blocks) { m_blocksRaycasts = blocks; }
    bool ignoreParentGroups() const { return m_ignoreParentGroups; }
    void setIgnoreParentGroups(bool ignore);

    // The opacity the groups on the node and above it give it.
    static float groupAlpha(const Node* node);
    // False when a live group on the node or above it is not interactable.
    static bool isInteractable(const Node* node);
    // False when a live group on the node or above it does not block raycasts.
    static bool blocksRaycastsAt(const Node* node);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float m_alpha = 1;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};
