#pragma once

#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "ui/framework/CanvasLevel.h"

class Node;

// The UI root, built once from the template "Prefab/UI/Common/UIRoot": one
// canvas whose node "Canvas/Fit" holds the four layers, in stacking order
// Low, Middle, High, Effect, and the camera node "UICamera". The root
// survives scene loads, and so does every window attached to it.
class UIRoot {
public:
    static constexpr const char* templatePath = "Prefab/UI/Common/UIRoot";

    static inline Ref<Node> m_TopCanvas;
    static inline Ref<Node> m_MidCanvas;
    static inline Ref<Node> m_BottomCanvas;
    static inline Ref<Node> m_EffectCanvas;
    static inline Ref<Camera> UICamera;

    // Builds the root and finds its layers and camera. A missing template or
    // node is logged; the layers it would have given stay unset.
    static void Init();
    // The layer node of the level; null for a value that names no layer.
    static Node* GetCanvas(CanvasLevel level);
};
