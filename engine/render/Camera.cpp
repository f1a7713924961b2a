/*
 * Keeps a process-wide list of enabled cameras and gathers the usable image effects from a
 * camera's node. The front of the list is the current camera, so disabling it passes the role to
 * the next one, and enabling it again puts it at the back.
 */
#include "engine/render/Camera.h"

#include "engine/core/Node.h"
#include "engine/render/ImageEffect.h"
#include "engine/res/ComponentRegistry.h"

#include <algorithm>

namespace {
std::vector<Camera*>& liveCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
} // namespace

VELNOR_ENUM_NAMES(DepthTextureMode, {"None", DepthTextureMode::None}, {"Depth", DepthTextureMode::Depth});
VELNOR_COMPONENT(Camera, field("depthTextureMode", &Camera::depthTextureMode));

const std::vector<Camera*>& Camera::live() {
    return liveCameras();
}

Camera* Camera::current() {
    auto& cameras = liveCameras();
    return cameras.empty() ? nullptr : cameras.front();
}

// Appends to the list without clearing it, so a caller reusing one must empty it first.
void Camera::collectEffects(std::vector<ImageEffect*>& out) const {
    for (size_t i = 0; i < node()->componentCount(); ++i)
        if (auto* effect = dynamic_cast<ImageEffect*>(node()->component(i));
            effect && effect->isActiveAndEnabled() && !effect->destroyPending())
            out.push_back(effect);
}

void Camera::OnEnable() {
    liveCameras().push_back(this);
}

void Camera::OnDisable() {
    std::erase(liveCameras(), this);
}
