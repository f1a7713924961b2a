/*
 * Holds the window back in the "Start" scene until UIStart is active and shown or a UIHall window
 * exists, for three unscaled seconds at most.
 */
#include "app/FirstPicture.h"

#include "engine/core/Engine.h"
#include "screens/UIHall.h"
#include "screens/UIStart.h"
#include "ui/framework/UIManager.h"

bool firstPictureReady(const Engine& engine, std::string_view scene) {
    constexpr double kLongestWait = 3.0;
    if (scene != "Start" || engine.clock().unscaledTime >= kLongestWait)
        return true;
    const UIWindow* start = UIManager::GetWindow<UIStart>();
    return (start && start->node()->activeInHierarchy() && start->m_IsShow) || UIManager::GetWindow<UIHall>();
}
