#include "engine/render/Camera.h"

#include "engine/core/Node.h"
#include "engine/render/ImageEffect.h"

#include <algorithm>

namespace {
std::vector<Camera*>& liveCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
} // namespace

Camera* Camera::current() {
    auto& cameras = liveCameras();
    return cameras.empty() ? nullptr : cameras.front();
}

void Camera::collectEffects(std::vector<ImageEffect*>& out) const {
    for (size_t i = 0; i < node()->componentCount(); ++i)
        if (auto* effect = dynamic_cast<ImageEffect*>(node()->component(i));
            effect && effect->isActiveAndEnabled())
            out.push_back(effect);
}

void Camera::OnEnable() {
    liveCameras().push_back(this);
}

void Camera::OnDisable() {
    std::erase(liveCameras(), this);
}
