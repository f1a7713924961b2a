#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/UiKind.h"

#include <cstdint>
#include <string>

class Node;
class RectTransform;

// The root of a UI tree. Its design size is 1080 x 1920 units, fitted to the
// screen by one uniform scale (screen width in pixels / 1080), so the whole
// design width is visible and the height in units follows the screen's shape.
// The canvas node's RectTransform covers the canvas with its pivot at the
// bottom-left corner, which is the world origin.
class Canvas final : public Component {
public:
    static constexpr uint8_t uiKind = UiKind::Canvas;

    Canvas() { addKindBits(uiKind); }
    static constexpr float designWidth = 1080;
    static constexpr float designHeight = 1920;

    // Creates a root UI node carrying a Canvas.
    static Canvas* create(std::string name = "Canvas");
    // The canvas a node is drawn on: the nearest Canvas up from the node.
    static Canvas* of(const Node* node);

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas size in units: 1080 wide, screen height / scale high.
    Vec2 size() const;
    // Screen pixels (top-left origin, y down) to canvas units (y up), and back.
    Vec2 screenToCanvas(Vec2 pixels) const;
    Vec2 canvasToScreen(Vec2 units) const;

    // Resizes the canvas rectangle after the screen changed; cheap when it did
    // not. Queries call it, and so does every Update.
    void fitToScreen() const;

protected:
    void Awake() override;
    void Update() override;
    // A new screen size comes with a window event, which wakes the loop.
    bool needsNextFrame() const override { return false; }

private:
    mutable uint64_t m_fittedScreenVersion = 0;
    mutable float m_scale = 1;
};
