/*
 * Builds the persistent UI root, stores its layers and camera in static references, and connects
 * key input to UIManager. Init has to run before windows are opened, because GetCanvas only hands
 * out what Init found.
 */
#include "ui/framework/UIRoot.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/ui/KeyInput.h"
#include "ui/framework/ResLoader.h"
#include "ui/framework/UIManager.h"

#include <string>

namespace {

// Logs a missing part and returns null, so Init goes on to find the others.
Node* findPart(const Node& root, const char* path) {
    Node* part = root.find(path);
    if (!part)
        Debug::LogError(std::string("UIRoot: the template ") + UIRoot::templatePath + " has no node \"" +
                        path + "\"");
    return part;
}

} // namespace

void UIRoot::Init() {
    Node* root = ResLoader::LoadFromAll(templatePath);
    // Without a root, no key handler is installed either.
    if (!root)
        return;
    root->dontDestroyOnLoad();
    KeyInput::setHandler(&UIManager::HandleKey);
    m_BottomCanvas = findPart(*root, "Canvas/Fit/Low");
    m_MidCanvas = findPart(*root, "Canvas/Fit/Middle");
    m_TopCanvas = findPart(*root, "Canvas/Fit/High");
    m_EffectCanvas = findPart(*root, "Canvas/Fit/Effect");
    if (Node* cameraNode = findPart(*root, "UICamera")) {
        // Templates cannot name the camera class, so the root gives its camera node the camera.
        Camera* camera = cameraNode->getComponent<Camera>();
        UICamera = camera ? camera : cameraNode->addComponent<Camera>();
    }
}

Node* UIRoot::GetCanvas(CanvasLevel level) {
    // The member names differ from the levels: Top is High, which lies beneath Effect.
    switch (level) {
    case CanvasLevel::Middle:
        return m_MidCanvas.get();
    case CanvasLevel::High:
        return m_TopCanvas.get();
    case CanvasLevel::Low:
        return m_BottomCanvas.get();
    case CanvasLevel::Effect:
        return m_EffectCanvas.get();
    }
    // Reached only by a number outside the enumeration, such as one cast from an integer.
    Debug::LogError("UIRoot: no layer for CanvasLevel " + std::to_string(static_cast<int32_t>(level)));
    return nullptr;
}
