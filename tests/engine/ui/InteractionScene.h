#pragma once

#include "BoxNode.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiNode.h"

#include <gtest/gtest.h>

// A 1080 x 1920 screen at one pixel per canvas unit, so that a canvas point
// (x, y) is the screen pixel (x, 1920 - y). Pointer helpers take canvas points
// and queue input; step() runs frames of 1/30 s.
class InteractionScene : public ::testing::Test {
protected:
    static constexpr double frame = 1.0 / 30;
    static constexpr int touch = 0;

    void SetUp() override {
        Screen::setSize(1080, 1920);
        Screen::setDpi(160);
        canvas = Canvas::create();
    }

    // A node whose rectangle has its lower-left corner at (left, bottom) of the parent.
    RectTransform* box(const char* name, Node* parent, float left, float bottom, float width, float height) {
        return makeBox(name, parent ? parent : canvas->node(), left, bottom, width, height);
    }
    // A box that pointer hit testing sees.
    Node* target(const char* name, Node* parent, float left, float bottom, float width, float height) {
        Node* node = box(name, parent, left, bottom, width, height)->node();
        node->addComponent<Image>();
        return node;
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.tick(frame);
    }
    static float screenY(float y) { return 1920 - y; }
    void down(float x, float y, int id = touch) { EventSystem::pointerDown(id, x, screenY(y)); }
    void move(float x, float y, int id = touch) { EventSystem::pointerMove(id, x, screenY(y)); }
    void up(float x, float y, int id = touch) { EventSystem::pointerUp(id, x, screenY(y)); }
    // Press, move in `steps` frames to the end point, release: one frame each.
    void drag(Vec2 from, Vec2 to, int steps, int id = touch) {
        down(from.x, from.y, id);
        step();
        for (int i = 1; i <= steps; ++i) {
            const Vec2 at = Vec2::lerp(from, to, static_cast<float>(i) / static_cast<float>(steps));
            move(at.x, at.y, id);
            step();
        }
        up(to.x, to.y, id);
        step();
    }

    Engine engine;
    Canvas* canvas = nullptr;
};
