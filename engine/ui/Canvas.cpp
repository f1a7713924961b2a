/*
 * Fits the design column to the screen and converts between pixels and canvas units. The fit is
 * kept with the screen version it was worked out for, and the queries for scale, left edge, size
 * and conversion refresh it first, so they are right even before the next Update.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiNode.h"

VELNOR_COMPONENT(Canvas);

Canvas* Canvas::create(std::string name) {
    Node* node = UiNode::create(std::move(name), nullptr);
    return node->addComponent<Canvas>();
}

Canvas* Canvas::of(const Node* node) {
    for (; node; node = node->parent())
        if (Canvas* canvas = findUiPart<Canvas>(*node))
            return canvas;
    return nullptr;
}

Canvas::Fit Canvas::fitFor(int screenWidth, int screenHeight) {
    const float width = static_cast<float>(screenWidth);
    const float height = static_cast<float>(screenHeight);
    // Compares the two shapes without dividing. A 1080 x 2400 screen is taller than the design, so
    // it gets scale 1 and no side band.
    if (width * designHeight <= height * designWidth)
        return {width / designWidth, 0};
    const float scale = height / designHeight;
    // Half the spare width in units: a 2160 x 1920 screen has scale 1 and 1080 units to spare, so
    // the column starts at 540.
    return {scale, (width / scale - designWidth) / 2};
}

float Canvas::scaleFactor() const {
    fitToScreen();
    return m_fit.scale;
}

float Canvas::left() const {
    fitToScreen();
    return m_fit.left;
}

Vec2 Canvas::size() const {
    const float scale = scaleFactor();
    return {designWidth, static_cast<float>(Screen::height()) / scale};
}

Vec2 Canvas::screenToCanvas(Vec2 pixels) const {
    const float scale = scaleFactor();
    return {pixels.x / scale, (static_cast<float>(Screen::height()) - pixels.y) / scale};
}

Vec2 Canvas::canvasToScreen(Vec2 units) const {
    const float scale = scaleFactor();
    return {units.x * scale, static_cast<float>(Screen::height()) - units.y * scale};
}

void Canvas::fitToScreen() const {
    if (m_fittedScreenVersion == Screen::version())
        return;
    m_fittedScreenVersion = Screen::version();
    m_fit = fitFor(Screen::width(), Screen::height());
    RectTransform* rect = RectTransform::of(node());
    if (!rect)
        return;
    rect->setAnchors({0, 0}, {0, 0});
    rect->setPivot({0, 0});
    rect->setAnchoredPosition({m_fit.left, 0});
    rect->setSizeDelta({designWidth, static_cast<float>(Screen::height()) / m_fit.scale});
}

void Canvas::Awake() {
    if (!RectTransform::of(node()))
        node()->addComponent<RectTransform>();
    // Forgets any earlier fit, since fitToScreen records the version even when there is no
    // rectangle to size.
    m_fittedScreenVersion = 0;
    fitToScreen();
}

void Canvas::Update() {
    fitToScreen();
}
