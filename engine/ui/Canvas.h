#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/UiKind.h"

#include <cstdint>
#include <string>

class Node;
class RectTransform;

// The root of a UI tree. Its design size is 1080 x 1920 units, the phone's
// shape, fitted to the screen by one uniform scale so that the whole design
// width is visible. A screen of the phone's shape or taller is fitted by its
// width (pixels / 1080), and the height in units follows the screen's shape. A
// screen wider than the phone's shape is fitted by its height (pixels / 1920):
// the canvas is a 1080 x 1920 column centred between two side bands that no
// UI covers.
//
// World units are canvas units measured from the screen's bottom-left corner,
// y up. The canvas node's RectTransform covers the column, with its pivot at
// the column's bottom-left corner, which is `left()` units from the screen's
// left edge (0 unless the screen is wider than the phone's shape).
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

    // How a screen of this size in pixels is fitted: pixels per unit, and the
    // column's distance from the screen's left edge in units.
    struct Fit {
        float scale = 1;
        float left = 0;
    };
    static Fit fitFor(int screenWidth, int screenHeight);

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas size in units: 1080 wide, screen height / scale high.
    Vec2 size() const;
    // The column's left edge in world units.
    float left() const;
    // Screen pixels (top-left origin, y down) to world units (y up), and back.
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
    mutable Fit m_fit;
};
