#pragma once

#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/res/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "ui/framework/EvtDispatcher.h"
#include "ui/framework/UIAlert.h"
#include "ui/framework/UIManager.h"
#include "ui/framework/UIPrefabDic.h"
#include "ui/framework/UIRoot.h"
#include "ui/framework/WaitManager.h"

#include <algorithm>
#include <gtest/gtest.h>

// The window system as start-up builds it: the real template dictionary and
// UI root from the assets, on a 1080 x 1920 screen (one pixel per canvas
// unit), with the test fixtures searched before the assets. Frames are 1/30 s.
class WindowScene : public ::testing::Test {
protected:
    static constexpr double frame = 1.0 / 30;

    void SetUp() override {
        std::vector<std::filesystem::path> roots{VELNOR_TEST_FIXTURES};
        for (const auto& root : Resources::rootsFromEnvironment())
            roots.push_back(root);
        Resources::setRoots(roots);
        Screen::setSize(1080, 1920);
        Screen::setDpi(160);
        UIManager::s_lisWindows.clear();
        UIManager::s_lisCacheWindows.clear();
        WaitManager::haveWait = false;
        UIAlert::clearWaiting();
        EvtDispatcher::m_GeneralEvtDispatcherLite = EvtDispatcherLite{};
        UIPrefabDic::Init();
        UIRoot::Init();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.tick(frame);
    }

    // A press and release at the centre of the node, one frame each.
    void tap(const Node* node) {
        const RectTransform* rect = RectTransform::of(node);
        ASSERT_TRUE(rect) << "not a UI node";
        const Vec2 centre = rect->worldRect().center();
        const Vec2 pixel = Canvas::of(node)->canvasToScreen(centre);
        EventSystem::pointerDown(0, pixel.x, pixel.y);
        step();
        EventSystem::pointerUp(0, pixel.x, pixel.y);
        step();
    }

    template <class T>
    size_t openCount() const {
        return static_cast<size_t>(
            std::ranges::count_if(UIManager::s_lisWindows, [](const Ref<UIWindow>& window) {
                return window && typeid(*window.get()) == typeid(T);
            }));
    }

    LogCapture log;
    Engine engine;
};
